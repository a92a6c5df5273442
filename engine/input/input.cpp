// Keyboard and mouse helpers over the shell's input state.
#include "engine/input/input.h"
#include "engine/input/input_internal.h"

#include <cstdarg>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/draw/draw_state.h"
#include "engine/system/system.h"
#include "platform/platform.h"

using ox::SHELL;

namespace {

// The WaitKeys detector: idle, armed, triggered; kept between calls.
struct WaitKeysState {
    int stage;    // 0 idle, 1 armed, 2 triggered
    int current;  // code that triggered
};
WaitKeysState WAITKEYS{};

// Key and button codes share one number range, so this decides which pair of input fields WaitKeys
// compares a code with.
bool IsButton(int code) { return code == 1 || code == 2; }

}  // namespace

namespace oxInput {

void KeyDown(int code) {
    ox::InputState& in = SHELL.input;
    // The scroller takes the key for itself: pressedKey and lastKey stay as they were, so WaitKeys
    // does not notice it.
    if (oxDraw::DRAW.scrollerMode) {
        in.scrollerKey = code;
    } else {
        in.pressedKey = code;
        in.lastKey = code;
    }
    if (code == VK_ESCAPE) oxSystem::Quit();
}

// The caller keeps *state between calls. Starting at 0, three calls with the key down and two with
// it up give 1, 3, 3, 2, 0.
void KeyState(int key, int* state) {
    if (platform::IsKeyDown(key)) *state = *state == 0 ? 1 : 3;
    else *state = (*state == 1 || *state == 3) ? 2 : 0;
    // Nothing reads as pressed while a fade runs, the scroller is on, or
    // input is captured.
    if (oxDraw::DRAW.transitionStep != 0 || oxDraw::DRAW.scrollerMode || SHELL.input.capture) *state = 0;
}

// Does not block: call it repeatedly until it returns nonzero. Without the closing 0 the loop
// would read past the arguments.
int WaitKeys(int code, ...) {
    ox::InputState& in = SHELL.input;
    std::vector<int> codes;
    va_list args;
    va_start(args, code);
    for (int c = code; c != 0; c = va_arg(args, int)) codes.push_back(c);
    va_end(args);

    if (WAITKEYS.stage == 0 && in.pressedKey == 0 && in.buttonState == 0) WAITKEYS.stage = 1;
    if (WAITKEYS.stage == 1) {
        for (int c : codes) {
            if (c == in.lastKey || c == in.lastButton) {
                WAITKEYS.current = c;
                WAITKEYS.stage = 2;
                break;
            }
        }
    }
    if (WAITKEYS.stage == 2) {
        int c = WAITKEYS.current;
        bool button = IsButton(c);
        // A different key or button since the trigger sends the detector back to idle, yet the
        // code is still returned if its kind is already up.
        if ((!button && c != in.lastKey) || (button && c != in.lastButton)) WAITKEYS.stage = 0;
        if ((!button && in.pressedKey == 0) || (button && in.buttonState == 0)) {
            WAITKEYS.stage = 0;
            // Forgetting both codes keeps this same press from triggering again once the detector
            // rearms.
            in.lastKey = 0;
            in.lastButton = 0;
            return c;
        }
    }
    return 0;
}

void ResetWaitKeys() { WAITKEYS = WaitKeysState{}; }

void BeginCapture() { SHELL.input.capture = 1; }

void EndCapture() {
    SHELL.input.capture = 0;
    // lastKey is left alone here; only the held code is dropped.
    SHELL.input.pressedKey = 0;
}

void SetAltMode(int mode) { SHELL.input.altMode = mode; }

void WatchKey(int code) {
    SHELL.input.watchedKey = code;
    SHELL.input.watchCount = 0;
}

int GetWatchCount() { return SHELL.input.watchCount; }

}  // namespace oxInput
