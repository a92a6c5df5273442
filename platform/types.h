// Basic types and the numbers the engine relies on (message numbers, result
// codes, virtual-key codes). Kept numerically identical to the Windows platform's
// so that stored values and the engine's tables mean the same thing.
#pragma once
#include <cstdint>

namespace platform {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowHandle = int;  // 0 = none, 1 = the main window (there is only one)

// Rectangles: left/top inclusive, right/bottom exclusive.
struct Rect {
    int left, top, right, bottom;
};

struct Msg {
    WindowHandle window;
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

using WindowProc = LResult (*)(WindowHandle, uint32_t, WParam, LParam);

}  // namespace platform

// Window messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;  // low word of lParam: where the pointer is
constexpr int HTCLIENT = 1;                // the pointer is over the client area
// The player asked for a screenshot (F12); the key itself never reaches the game.
constexpr uint32_t WM_OX_SCREENSHOT = 0x8001;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_HOTKEY = 0x0312;
constexpr uint32_t MM_MCINOTIFY = 0x03B9;  // 953: the sequencer's "play … notify" ended

constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 1;
constexpr uint32_t MCI_NOTIFY_SUPERSEDED = 2;
constexpr uint32_t MCI_NOTIFY_ABORTED = 4;

// Virtual-key codes the engine and the backends use.
constexpr int VK_LBUTTON = 1, VK_RBUTTON = 2;
constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18;
constexpr int VK_PAUSE = 19, VK_ESCAPE = 27, VK_SPACE = 32;
constexpr int VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36;
constexpr int VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;
constexpr int VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46;
constexpr int VK_NUMPAD0 = 96, VK_F1 = 112, VK_F10 = 121, VK_F12 = 123;
// The rest of a full keyboard: lock and system keys, the keypad operators,
// the punctuation keys (OEM codes, named for a US layout), media keys.
constexpr int VK_CANCEL = 3, VK_CLEAR = 12, VK_CAPITAL = 20, VK_CONVERT = 28, VK_NONCONVERT = 29;
constexpr int VK_SELECT = 41, VK_EXECUTE = 43, VK_HELP = 47;
constexpr int VK_LWIN = 91, VK_RWIN = 92, VK_APPS = 93, VK_SLEEP = 95;
constexpr int VK_MULTIPLY = 106, VK_ADD = 107, VK_SEPARATOR = 108, VK_SUBTRACT = 109, VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111, VK_F13 = 124, VK_F24 = 135, VK_NUMLOCK = 144, VK_SCROLL = 145;
constexpr int VK_BROWSER_BACK = 166, VK_BROWSER_FORWARD = 167, VK_BROWSER_REFRESH = 168, VK_BROWSER_STOP = 169;
constexpr int VK_BROWSER_SEARCH = 170, VK_BROWSER_FAVORITES = 171, VK_BROWSER_HOME = 172;
constexpr int VK_VOLUME_MUTE = 173, VK_VOLUME_DOWN = 174, VK_VOLUME_UP = 175;
constexpr int VK_MEDIA_NEXT_TRACK = 176, VK_MEDIA_PREV_TRACK = 177, VK_MEDIA_STOP = 178, VK_MEDIA_PLAY_PAUSE = 179;
constexpr int VK_LAUNCH_MAIL = 180, VK_LAUNCH_MEDIA_SELECT = 181, VK_LAUNCH_APP1 = 182, VK_LAUNCH_APP2 = 183;
constexpr int VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190;
constexpr int VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222;
constexpr int VK_OEM_102 = 226, VK_CRSEL = 247, VK_EXSEL = 248;

// Message-box answers.
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// Result codes (HRESULT style, 0 = success).
constexpr int32_t DD_OK = 0;
constexpr int32_t DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr int32_t DDERR_WASSTILLDRAWING = static_cast<int32_t>(0x8876021Cu);
constexpr int32_t DDERR_SURFACEBUSY = static_cast<int32_t>(0x887601CCu);
constexpr int32_t DDERR_INVALIDRECT = static_cast<int32_t>(0x88760096u);
constexpr int32_t DDERR_INVALIDMODE = static_cast<int32_t>(0x88760078u);
constexpr int32_t DDERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
