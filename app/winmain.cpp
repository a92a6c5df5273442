// Program entry and the main loop: the only place where frames start.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/draw.h"
#include "engine/effects/effects.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/platform.h"
#include "platform/sjis.h"

using ox::SHELL;

namespace {

constexpr int kShowHidden = 0;

}  // namespace

int WinMain(void* instance, void*, const char* commandLine, int showCommand) {
    (void)instance;
    char title[256];
    ox::CopyGameTitle(title, sizeof title);

    oxSystem::InitState();
    if (oxSystem::CheckInstance(title) == 0) return 0;
    platform::sjis::CopyBounded(SHELL.commandLine, sizeof SHELL.commandLine, commandLine ? commandLine : "");

    platform::SetWindowProc(WndProc);
    SHELL.windowOptions = 3;
    SHELL.fullscreen = 0;
    SHELL.clientWidth = 800;
    SHELL.clientHeight = 600;
    SHELL.confineOption = 0;

    platform::FrameMetrics m = platform::GetFrameMetrics();
    int outerW = SHELL.clientWidth + m.border + m.edge + m.dialogFrame;
    int outerH = SHELL.clientHeight + m.caption + m.edge + m.border + m.dialogFrame;
    int screenW, screenH;
    platform::GetScreenSize(&screenW, &screenH);
    int x = (screenW - outerW) / 2, y = (screenH - outerH) / 2;
    bool visible = !(SHELL.windowOptions & 4) && showCommand != kShowHidden;
    bool topmost = !(SHELL.windowOptions & 1);
    if (!platform::CreateMainWindow(title, x, y, SHELL.clientWidth, SHELL.clientHeight, visible, topmost))
        return 0;
    SHELL.hasWindow = 1;
    platform::GetClientOrigin(&SHELL.input.clientLeft, &SHELL.input.clientTop);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    oxSystem::EnableIME(0);

    GameInit();

    oxSystem::ResetFrameTimer();
    AppActivate(0);

    for (;;) {
        platform::Msg msg;
        if (platform::PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) return 0;
            platform::DispatchMessage(msg);
            continue;
        }
        if (SHELL.input.active || (SHELL.windowOptions & 2)) ox::RunFrame();
        else platform::WaitMessage();
    }
}

namespace ox {

void CopyGameTitle(char* dst, size_t size) {
    // UTF-8 (what an editor and CMake write) becomes engine text; anything
    // else is taken to be Shift-JIS already, as the prototype's title is.
    const char* title = GameTitle();
    std::string text = title ? title : "";
    if (platform::sjis::IsUtf8BeyondAscii(text)) text = platform::sjis::FromUtf8(text);
    platform::sjis::CopyBounded(dst, size, text.c_str());
}

void RunFrame() {
    FrameState& f = SHELL.frame;
    InputState& in = SHELL.input;

    // 1. Timing: the unsigned difference survives a wrap of the clock.
    uint32_t now = platform::TimeMs();
    f.delta = static_cast<float>(static_cast<uint32_t>(now - f.lastFrameTime) / 1000.0);
    f.lastFrameTime = platform::TimeMs();

    // 2. Mouse movement since the end of the previous frame.
    f.mouseMoveX = in.mouseX - f.prevMouseX;
    f.mouseMoveY = in.mouseY - f.prevMouseY;

    // 3. The application's first scene counts as a change.
    if (f.previousScene == 0 && f.scene != 0) {
        f.sceneChanged = 1;
        f.previousScene = f.scene;
    }

    // 4. A closing transition is presented by the loop itself.
    if (oxDraw::DRAW.transitionDir == 1) {
        oxDraw::Flip();
        if (oxDraw::DRAW.transitionDir == 0) f.scene = f.nextScene;
    } else {
        f.frameStartTime = platform::TimeMs();
        if (f.scene == 1) GameFrame();
    }

    // 5. Scene bookkeeping: a wipe the old scene left running gives the new
    // scene its whole clip rectangle back (a closed one stays closed).
    if (f.scene != f.previousScene) oxDraw::EndWipeForSceneChange();
    f.sceneChanged = f.scene != f.previousScene ? 1 : 0;
    f.previousScene = f.scene;

    // 6. Blink: on 1000 ms, off 200 ms.
    uint32_t clock = platform::TimeMs();
    if (clock >= f.nextBlinkToggle) {
        f.blink = !f.blink;
        f.nextBlinkToggle = clock + (f.blink ? 1000 : 200);
    }

    // 7. One-frame mouse flags end with the frame.
    f.prevMouseX = in.mouseX;
    f.prevMouseY = in.mouseY;
    in.leftClick = in.rightClick = 0;
    in.leftDoubleClick = in.rightDoubleClick = 0;

    // 8. The system cursor is hidden over the client area only.
    if (!SHELL.fullscreen && !SHELL.messageBoxOpen) {
        int cx, cy;
        platform::GetCursorPos(&cx, &cy);
        bool inside = cx >= in.clientLeft && cx < in.clientLeft + 800 && cy >= in.clientTop && cy < in.clientTop + 600;
        if (inside) {
            if (f.cursorShown == 1) {
                platform::ShowCursor(false);
                f.cursorShown = 0;
            }
        } else if (f.cursorShown == 0) {
            platform::ShowCursor(true);
            f.cursorShown = 1;
        }
    }
}

}  // namespace ox
