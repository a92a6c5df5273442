// Start-up defaults of the engine state and the small shell services.
#include <cstdlib>
#include <cstring>

#include "engine/core/shell_state.h"
#include "engine/input/input.h"
#include "engine/input/input_internal.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/platform.h"
#include "platform/sjis.h"

using ox::SHELL;

namespace oxSystem {

void InitState() {
    uint32_t now = platform::TimeMs();
    // Everything starts at 0 except the few defaults listed below.
    SHELL.frame = ox::FrameState{};
    SHELL.input = ox::InputState{};
    SHELL.frame.lastFrameTime = now;
    SHELL.frame.blink = 1;
    SHELL.frame.nextBlinkToggle = now + 1000;
    SHELL.frame.cursorShown = 1;
    SHELL.hasWindow = 0;
    SHELL.mutexHeld = 0;
    SHELL.fullscreen = 1;  // WinMain clears it before creating the window
    SHELL.windowOptions = 0;
    SHELL.confineOption = 0;
    SHELL.cursorConfined = 0;
    SHELL.messageBoxOpen = 0;
    SHELL.quitting = 0;
    SHELL.errorFlag = 0;
    oxInput::ResetWaitKeys();
}

int CheckInstance(const char* title) {
    // The lock is named after the title followed by ":OxMutex".
    char name[256];
    platform::sjis::CopyBounded(name, sizeof name - 8, title ? title : "");
    std::strcat(name, ":OxMutex");
    std::memcpy(SHELL.mutexName, name, sizeof name);
    if (platform::AcquireInstanceLock(SHELL.mutexName) == 0) return 0;
    SHELL.mutexHeld = 1;
    return 1;
}

void ResetFrameTimer() {
    SHELL.frame.delta = 0.0f;
    SHELL.frame.lastFrameTime = platform::TimeMs();
}

void EnableIME(int flag) {
    SHELL.imeEnabled = flag;
    platform::EnableIME(flag != 0);
}

const char* GetCommandLine() { return SHELL.commandLine; }

void SetActive(int flag) { SHELL.input.active = flag; }

}  // namespace oxSystem
