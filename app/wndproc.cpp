// The main window's procedure: window messages become the input state.
#include <cstring>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/input/input.h"
#include "engine/input/input_internal.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/platform.h"
#include "platform/sequencer.h"

using ox::SHELL;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// Hot-key identifiers WM_HOTKEY may carry (nothing here registers them; a
// host that does posts one of these) and the key codes they press.
constexpr WParam kHotKeySnapshot = 0xBF01;  // presses VK_SNAPSHOT
constexpr WParam kHotKeyExtra = 0xBF02;     // presses kExtraHotKeyCode
// Past the 256 virtual keys, so that no key of the keyboard reads as it.
constexpr int kExtraHotKeyCode = 257;

// The cast to uint32_t keeps the low half from being sign-extended, so the result lies between 0
// and 65535: 0x00640032 gives 50 here and 100 from High16.
int Low16(LParam l) { return static_cast<int>(static_cast<uint32_t>(l) & 0xFFFF); }
int High16(LParam l) { return static_cast<int>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }

// The client-area position is signed: a window moved off the left edge of
// the screen has a negative left.
int Signed16(int v) { return v > 32768 ? v - 65536 : v; }

}  // namespace

// A case that ends in break still passes its message to DefWindowProc after recording it; a case
// that returns keeps it from the default handling. While in.capture is set, presses go to the
// capture fields alone, so the game's own flags do not react to them.
LResult WndProc(platform::WindowHandle, uint32_t message, WParam wParam, LParam lParam) {
    ox::InputState& in = SHELL.input;
    switch (message) {
        case WM_MOUSEMOVE:
            in.mouseX = Low16(lParam);
            in.mouseY = High16(lParam);
            break;
        case WM_LBUTTONDOWN:
            if (in.capture) {
                in.captureLeft = 1;
            } else {
                // leftClick lasts until RunFrame clears it at the end of the frame, while leftHeld
                // lasts until the release.
                in.leftHeld = in.leftClick = in.leftLatch = 1;
                in.buttonState = 1;
                in.lastButton = 1;
            }
            break;
        case WM_LBUTTONUP:
            in.leftHeld = 0;
            // buttonState names the button pressed last, so a release clears it only if it is
            // still that button. Left down, right down, left up leaves 2; the right release then
            // gives 0.
            if (in.buttonState == 1) in.buttonState = 0;
            in.captureLeft = 0;
            break;
        case WM_LBUTTONDBLCLK:
            // Only the one-frame double-click flag is set here, not leftHeld or leftClick.
            if (!in.capture) in.leftDoubleClick = 1;
            return 0;
        case WM_RBUTTONDOWN:
            if (!in.capture) {
                in.rightHeld = in.rightClick = in.rightLatch = 1;
                in.buttonState = 2;
                in.lastButton = 2;
            }
            break;
        case WM_RBUTTONUP:
            in.rightHeld = 0;
            if (in.buttonState == 2) in.buttonState = 0;
            break;
        case WM_RBUTTONDBLCLK:
            if (!in.capture) in.rightDoubleClick = 1;
            if (SHELL.confineOption) {
                if (SHELL.cursorConfined) oxSystem::FreeCursor();
                else oxSystem::ConfineCursor();
            }
            return 0;
        case WM_KEYDOWN:
            if (in.capture) in.captureKey = static_cast<int>(wParam);
            else oxInput::KeyDown(static_cast<int>(wParam));
            break;
        case WM_SYSKEYDOWN:
            // altMode 0 drops every system key before the default handling sees it; 2 drops only
            // the Alt key itself and lets its combinations through.
            if (in.altMode == 0) return 0;
            if (in.altMode == 2 && wParam == static_cast<WParam>(VK_MENU)) return 0;
            if (in.capture) in.captureKey = static_cast<int>(wParam);
            else oxInput::KeyDown(static_cast<int>(wParam));
            break;
        case WM_KEYUP: {
            int code = static_cast<int>(wParam);
            // Each slot is emptied only by the release of the key it holds, so letting go of an
            // older key does not cancel a newer one.
            if (code == in.pressedKey) in.pressedKey = 0;
            if (code == in.scrollerKey) in.scrollerKey = 0;
            if (code == in.captureKey) in.captureKey = 0;
            // Acting on the release makes one press count once, however long auto-repeat sends
            // WM_KEYDOWN; the same holds for watchCount.
            if (code == VK_SHIFT) in.shiftToggle = !in.shiftToggle;
            if (code == in.watchedKey) ++in.watchCount;
            break;
        }
        case WM_HOTKEY:
            if (!in.capture) {
                if (wParam == kHotKeySnapshot) oxInput::KeyDown(VK_SNAPSHOT);
                else if (wParam == kHotKeyExtra) oxInput::KeyDown(kExtraHotKeyCode);
            }
            return 0;
        case WM_MOVE: {
            // A left edge at -10 arrives as 0xFFF6, 65526, and Signed16 turns it back into -10.
            in.clientLeft = Signed16(Low16(lParam));
            in.clientTop = Signed16(High16(lParam));
            // The present rectangle is in screen coordinates, so it must follow the client origin,
            // or frames would land where the window used to be.
            oxDraw::DRAW.presentDest = platform::Rect{in.clientLeft, in.clientTop,
                                                      in.clientLeft + oxDraw::DRAW.screenWidth,
                                                      in.clientTop + oxDraw::DRAW.screenHeight};
            if (SHELL.confineOption) oxSystem::ConfineCursor();
            break;
        }
        case WM_ACTIVATEAPP:
            if (wParam == 0) {
                oxSystem::SetActive(0);
                // cursorShown is the flag RunFrame also tests, which keeps the ShowCursor calls of
                // both places paired.
                if (SHELL.frame.cursorShown == 0) {
                    platform::ShowCursor(true);
                    SHELL.frame.cursorShown = 1;
                }
                if (SHELL.confineOption) oxSystem::FreeCursor();
            } else {
                oxSystem::SetActive(1);
                // The timer is reset before AppActivate(1), so the game's handler runs with the
                // new timing.
                oxSystem::ResetFrameTimer();
                if (SHELL.confineOption) oxSystem::ConfineCursor();
                AppActivate(1);
            }
            return 0;
        case WM_SETCURSOR:
            // Returning 1 stops the default handling from putting the cursor picture back. In a
            // window, RunFrame does the hiding instead.
            if (SHELL.fullscreen && !SHELL.messageBoxOpen) {
                platform::RemoveCursorPicture();
                return 1;
            }
            break;
        case WM_OX_SCREENSHOT:
            ox::TakeScreenshot();
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of wParam itself, so they are masked off before the
            // comparison.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
            break;
        case WM_CLOSE:
            if (in.closeState == 0) in.closeState = 1;
            // Quit runs while the window still exists; the WM_DESTROY that follows posts the quit
            // message that ends WinMain's loop.
            if (in.closeState < 2) oxSystem::Quit();
            platform::DestroyMainWindow();
            return 0;
        case WM_DESTROY:
            SHELL.hasWindow = 0;
            platform::PostQuitMessage(0);
            return 0;
        case MM_MCINOTIFY:
            if (wParam == MCI_NOTIFY_SUCCESSFUL && oxMidi::IsOpen()) {
                // The device is asked for its mode because a notification may come when another
                // song is already playing: "playing" does not match, "stopped" does. The zeroed
                // buffer makes a query that writes nothing fail the test too.
                char mode[32] = {};
                platform::mci::SendString("status midi mode", mode, sizeof mode);
                if (mode[0] == 's' && mode[1] == 't') oxMidi::SongEnded();
            }
            break;
        default:
            break;
    }
    return platform::DefWindowProc(message, wParam, lParam);
}
