// The web backend: the page's canvas is the window. DOM events become the
// engine's messages (the same ones the sdl backend posts), frames go to the
// canvas (web_canvas.cpp), and every wait yields to the browser (the
// program is built with ASYNCIFY, so the game's own loop keeps its shape).
//
// A page opened with ?step=1 runs the clock one frame at a time for tests:
// the clock reads 1000 + 16 ms per presented frame, moved on (as a headless
// test moves it) when the loop next looks for messages, where it then waits
// until the page allows the next frame (oxWeb.allow(n)).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio.h"
#include "platform/window/backend.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_loop.h"
#include "platform/web/web_saves.h"
#include "platform/web/web_tables.h"

namespace platform {
// The program's host path in the page's files (also ProgramPath's answer).
std::string WebProgramPath();
}  // namespace platform

namespace platform::web {
namespace {

constexpr uint32_t kStepStartMs = 1000;  // the stepped clock at the first frame
constexpr uint32_t kStepMs = 16;         // the stepped clock's frame
constexpr double kDoubleClickMs = 500;   // the system's double-click time
constexpr double kMaxBusyMs = 50;        // longest stretch without yielding to the page

struct WebState {
    bool window = false;
    int clientW = 0, clientH = 0;      // px, the picture size (the canvas's own size)
    bool stepped = false;              // the test clock (?step=1)
    uint64_t presents = 0;             // frames presented
    uint64_t clocked = 0;              // stepped: presents the clock has moved on for
    uint64_t allowed = 0;              // stepped: frames the page let run
    double lastYield = 0;              // ms (performance.now)
    double nextFrameDue = 0;           // ms, vertical-blank pacing
    int lastButton = -1;               // for double clicks: the button,
    double lastDownAt = -1e9;          //   when it went down (ms),
    bool lastWasDouble = false;        //   and whether that was the second click
    int mouseX = 0, mouseY = 0;        // px, the pointer over the picture
    double presentMs = 0;              // ms spent presenting, all frames together
    double busyMs = 0;                 // ms the program ran between yields, all together
    void (*inLoop)() = nullptr;        // a call to run at the next pump (RunInLoop)
};
WebState WEB;

using detail::PackLParam;

// Canvas coordinates (CSS px from its corner) to picture pixels, clamped.
void ToPicture(double cx, double cy, int* px, int* py) {
    double cw = 0, ch = 0;
    emscripten_get_element_css_size("#canvas", &cw, &ch);
    double sx = cw > 0 ? WEB.clientW / cw : 1.0, sy = ch > 0 ? WEB.clientH / ch : 1.0;
    int x = static_cast<int>(cx * sx), y = static_cast<int>(cy * sy);
    *px = x < 0 ? 0 : x >= WEB.clientW ? WEB.clientW - 1 : x;
    *py = y < 0 ? 0 : y >= WEB.clientH ? WEB.clientH - 1 : y;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (std::strcmp(e->key, "F12") == 0) {
        if (down && !e->repeat) PostMessage(WM_OX_SCREENSHOT, 0, 0);
        return EM_TRUE;
    }
    if (std::strcmp(e->key, "F11") == 0) return EM_FALSE;  // the browser's own full screen
    if (down) ResumeAudio();              // pages start their audio suspended
    int vk = VirtualKey(e->key, e->code);
    if (!vk) return EM_FALSE;
    detail::PostKey(vk, down, e->altKey, e->repeat);
    return EM_TRUE;  // no scrolling on arrows, no browser menu on Alt
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    int px, py;
    ToPicture(e->targetX, e->targetY, &px, &py);
    WEB.mouseX = px;
    WEB.mouseY = py;
    const LParam pos = PackLParam(px, py);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        detail::PostMouseMove(px, py, true);
        return EM_TRUE;
    }
    if (e->button != 0 && e->button != 2) return EM_FALSE;
    const bool left = e->button == 0;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        ResumeAudio();
        // The second press of the same button within the double-click time
        // is a double click; a third starts again.
        const double now = emscripten_get_now();
        const bool dbl = !WEB.lastWasDouble && WEB.lastButton == e->button && now - WEB.lastDownAt <= kDoubleClickMs;
        WEB.lastButton = e->button;
        WEB.lastDownAt = now;
        WEB.lastWasDouble = dbl;
        PostMessage(left ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN), 0,
                    pos);
    } else {
        PostMessage(left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, pos);
    }
    return EM_TRUE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    PostMessage(WM_ACTIVATEAPP, type == EMSCRIPTEN_EVENT_FOCUS ? 1 : 0, 0);
    return EM_FALSE;
}

EM_BOOL OnContextMenu(int, const EmscriptenMouseEvent*, void*) { return EM_TRUE; }

EM_JS(int, PageAsksForSteps, (), { return new URLSearchParams(location.search).get('step') === '1' ? 1 : 0; });
// The program's path in the page's files as the page names it
// (Module.thisProgram); its length, the text cut to fit out[size].
EM_JS(int, PageProgram, (char* out, int size), {
    const p = typeof Module.thisProgram === 'string' ? Module.thisProgram : '';
    stringToUTF8(p, out, size);
    return lengthBytesUTF8(p);
});
EM_JS(int, PageHasFocus, (), { return document.hasFocus() ? 1 : 0; });
EM_JS(void, PageTitle, (const char* t), { document.title = UTF8ToString(t); });
EM_JS(void, ShowOverlay, (const char* text, const char* title), {
    // A box over the page that never blocks it; the engine has its answer
    // already (see Box).
    const box = document.createElement('div');
    box.className = 'ox-box';
    box.setAttribute('role', 'alertdialog');
    const h = document.createElement('b');
    h.textContent = UTF8ToString(title);
    const p = document.createElement('p');
    p.textContent = UTF8ToString(text);
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.onclick = () => box.remove();
    box.append(h, p, ok);
    document.body.appendChild(box);
});
EM_JS(void, CursorVisible, (int on), { document.getElementById('canvas').style.cursor = on ? 'default' : 'none'; });

// Lets the page run: its events, timers and audio.
void Yield(uint32_t ms) {
    WEB.busyMs += emscripten_get_now() - WEB.lastYield;
    emscripten_sleep(ms);
    WEB.lastYield = emscripten_get_now();
}

// The listeners on the canvas element itself (again whenever the element
// is replaced).
void ListenToCanvas() {
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    EM_ASM({ document.getElementById('canvas').addEventListener('contextmenu', e => e.preventDefault()); });
}

// The game's folder in the page's files, where the page put its assets.
std::string ProgramDir() {
    const std::string path = WebProgramPath();
    return path.substr(0, path.find_last_of('/'));
}

bool Init() {
    WEB = WebState{};
    WEB.stepped = PageAsksForSteps() != 0;
    WEB.lastYield = emscripten_get_now();
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(win, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(win, nullptr, EM_TRUE, OnKey);
    emscripten_set_mouseup_callback(win, nullptr, EM_TRUE, OnMouse);
    emscripten_set_focus_callback(win, nullptr, EM_TRUE, OnFocus);
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, OnFocus);
    ListenToCanvas();
    RestoreSaves(ProgramDir());
    return true;
}

void Shutdown() {}

bool CreateWindow(const std::string& title, int, int, int w, int h, bool, bool) {
    WEB.window = true;
    WEB.clientW = w;
    WEB.clientH = h;
    CanvasOpen(w, h, ListenToCanvas);
    PageTitle(title.c_str());
    // A page that has the focus (or a stepped test page) is active from the
    // start, as a new window that takes the focus is.
    if (WEB.stepped || PageHasFocus()) PostMessage(WM_ACTIVATEAPP, 1, 0);
    return true;
}

void DestroyWindow() { WEB.window = false; }
void SetTitle(const std::string& t) { PageTitle(t.c_str()); }
void Raise() {}
void Minimize() {}
void SetFullscreen(bool on) {
    if (on) emscripten_request_fullscreen("#canvas", EM_FALSE);
    else emscripten_exit_fullscreen();
}
void ScreenSize(int* w, int* h) {
    *w = EM_ASM_INT({ return screen.width; });
    *h = EM_ASM_INT({ return screen.height; });
}
void ClientOrigin(int* x, int* y) { *x = *y = 0; }

void Pump() {
    KeepSaves(ProgramDir());
    if (void (*call)() = WEB.inLoop) {
        WEB.inLoop = nullptr;
        call();
    }
    // The test clock holds the loop after each present until the page lets
    // the next frame run; keys sent meanwhile are seen by that frame.
    if (WEB.stepped) {
        WEB.clocked = WEB.presents;
        while (WEB.allowed < WEB.presents) Yield(1);
    }
    // A game that never waits still lets the page breathe.
    if (emscripten_get_now() - WEB.lastYield > kMaxBusyMs) Yield(0);
}

void WaitEvent() {
    while (QueuedMessageCount() == 0) Yield(10);
}

void Wake() {}  // one thread: a message posted is seen by the next wait step

void CursorPos(int* x, int* y) {
    *x = WEB.mouseX;
    *y = WEB.mouseY;
}
bool SetCursor(int, int) { return false; }  // a page cannot move the pointer
void ShowCur(bool visible) { CursorVisible(visible); }
void Clip(const Rect*) {}
void NoPicture() { CursorVisible(0); }

int Box(const std::string& text, const std::string& title, BoxKind, bool yesNo, const std::string&,
        const std::string&) {
    // Never blocks the page: the text is shown over it and written to the
    // console, and the safe answer taken.
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    ShowOverlay(text.c_str(), title.c_str());
    return yesNo ? IDNO : IDOK;
}

void DoBeep() { audio::PlayBeep(); }
void Ime(bool) {}

uint32_t Time() {
    if (WEB.stepped) return kStepStartMs + static_cast<uint32_t>(WEB.clocked) * kStepMs;
    return static_cast<uint32_t>(emscripten_get_now());
}

int32_t Present(const Surface& s, const Rect& r) {
    if (!WEB.window) return DDERR_SURFACELOST;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return E_FAIL;
    const double start = emscripten_get_now();
    WEB.clientW = w;
    WEB.clientH = h;
    CanvasShow(s, r);
    ++WEB.presents;
    WEB.presentMs += emscripten_get_now() - start;
    return 0;
}

void VBlank() {
    if (WEB.stepped) return;
    // The page's refresh is not ours to wait for under ASYNCIFY: sleep to
    // the next 60 Hz tick, which also hands the page its time.
    const double period = 1000.0 / 60.0;
    double now = emscripten_get_now();
    if (WEB.nextFrameDue <= now || WEB.nextFrameDue - now > 2 * period) {
        WEB.nextFrameDue = now + period;
        Yield(0);
        return;
    }
    Yield(static_cast<uint32_t>(WEB.nextFrameDue - now));
    WEB.nextFrameDue += period;
}

bool DisplayMode(int, int, int bpp) { return bpp == 16 || bpp == 32; }
void RestoreMode() { SetFullscreen(false); }

void NotDefaultHandled(uint32_t) {}

const detail::BackendOps OPS{
    .name = "web",
    .kind = Backend::Web,
    .init = Init,
    .shutdown = Shutdown,
    .createWindow = CreateWindow,
    .destroyWindow = DestroyWindow,
    .setTitle = SetTitle,
    .raise = Raise,
    .minimize = Minimize,
    .setFullscreen = SetFullscreen,
    .getScreenSize = ScreenSize,
    .getClientOrigin = ClientOrigin,
    .pump = Pump,
    .waitEvent = WaitEvent,
    .wake = Wake,
    .getCursorPos = CursorPos,
    .setCursorPos = SetCursor,
    .showCursor = ShowCur,
    .clipCursor = Clip,
    .removeCursorPicture = NoPicture,
    .messageBox = Box,
    .beep = DoBeep,
    .enableIME = Ime,
    .timeMs = Time,
    .present = Present,
    .waitVBlank = VBlank,
    .setDisplayMode = DisplayMode,
    .restoreDisplayMode = RestoreMode,
    .waitBlocks = true,
    .defaultHandled = NotDefaultHandled,
    .audio = &AUDIO_OUTPUT,
    .joystick = &JOYSTICKS,
    .instanceLock = &detail::PROCESS_LOCK,  // a page is a program of its own
};

}  // namespace
}  // namespace platform::web

// The page's handles on the running game (called from index.html and tests).
extern "C" {
EMSCRIPTEN_KEEPALIVE void ox_web_allow(double frames) { platform::web::WEB.allowed = static_cast<uint64_t>(frames); }
EMSCRIPTEN_KEEPALIVE double ox_web_presents() { return static_cast<double>(platform::web::WEB.presents); }
EMSCRIPTEN_KEEPALIVE double ox_web_present_ms() { return platform::web::WEB.presentMs; }
EMSCRIPTEN_KEEPALIVE double ox_web_busy_ms() { return platform::web::WEB.busyMs; }
EMSCRIPTEN_KEEPALIVE const uint32_t* ox_web_frame() { return platform::web::CanvasLastFrameRgb(); }
EMSCRIPTEN_KEEPALIVE int ox_web_frame_width() { return platform::web::WEB.clientW; }
EMSCRIPTEN_KEEPALIVE int ox_web_frame_height() { return platform::web::WEB.clientH; }
}

namespace platform {

void web::RunInLoop(void (*call)()) { web::WEB.inLoop = call; }

std::string WebProgramPath() {
    // The page names "/ox/<game>/<game>" (ox_add_game's page does); a page
    // that names nothing usable gets the falling-block game's folder.
    char buf[512];
    const int n = web::PageProgram(buf, sizeof buf);
    const std::string p = n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf) : std::string();
    const size_t slash = p.find_last_of('/');
    const bool usable = p.rfind("/ox/", 0) == 0 && slash > 4 && slash + 1 < p.size() && p.find("/..") == std::string::npos;
    return usable ? p : std::string("/ox/blocks/blocks");
}

}  // namespace platform

namespace platform::detail {
const BackendOps& WindowBackend() { return web::OPS; }
}  // namespace platform::detail
