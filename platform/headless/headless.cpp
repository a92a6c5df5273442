// The scriptable backend: no window, no sound card. The caller drives the
// clock, the input, the message-box answers and the cursor, and reads back
// the presented frames.
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/headless.h"
#include "platform/headless/headless_tables.h"
#include "platform/pixels/blit_kernels.h"

namespace platform::headless {
namespace {

// Stands in for a real window system: the backend functions read and write one shared record
// instead of calling the system. Scripted input goes to the platform's message queue through Post,
// while the clock, cursor, window position and box answers sit in that record until a backend call
// asks for them. Present stores the raw picture there, and LastFrame turns it into RGB when a test
// reads it. Reset returns the controls to their start values between runs.
struct HeadlessState {
    uint32_t now = 0;                  // ms
    uint32_t autoAdvance = 0;          // ms added per clock read
    std::function<void()> pumpHook;
    // Set while the hook runs, so a hook that pumps messages itself does not start a second,
    // nested hook.
    bool inHook = false;
    std::deque<int> answers;
    std::vector<BoxRecord> boxes;
    int beeps = 0;
    int cursorX = 0, cursorY = 0;      // screen px
    int clientLeft = 0, clientTop = 0; // screen px
    // Bounds for MouseMove's inside test; both stay 0 until CreateWindow, so until then every
    // position counts as outside.
    int clientW = 0, clientH = 0;      // px, the window's client size
    // The last present, kept raw and converted on demand so that presenting
    // costs one copy.
    Surface lastSurface;
    Rect lastSource{};
    bool haveFrame = false;
    mutable bool frameDirty = false;
    mutable Frame frame;
    bool keepFrames = false;
    std::vector<Frame> frames;
    std::vector<uint32_t> defaultHandled;  // what DefWindowProc saw
};
HeadlessState HEADLESS;

void Post(uint32_t m, WParam w, LParam l) { PostMessage(m, w, l); }
using detail::PackLParam;

// The right and bottom edges are exclusive: a rectangle from (10, 20) to (330, 260) gives 320 x
// 240, 76800 pixels. An empty one gives a frame without pixels and skips the conversion.
Frame Convert(const Surface& s, const Rect& r) {
    Frame f;
    f.width = r.right - r.left;
    f.height = r.bottom - r.top;
    f.rgb.resize(static_cast<size_t>(f.width) * f.height);
    if (f.width > 0 && f.height > 0) detail::SurfaceToRgb(s, r, f.rgb.data());
    return f;
}

// ---- backend table ----
bool Init() { return true; }
void Shutdown() {}
// The position is taken as the client area's own origin, with no allowance for a border or title
// bar.
bool CreateWindow(const std::string&, int x, int y, int w, int h, bool, bool) {
    HEADLESS.clientLeft = x;
    HEADLESS.clientTop = y;
    HEADLESS.clientW = w;
    HEADLESS.clientH = h;
    return true;
}
void DestroyWindow() {}
void SetTitle(const std::string&) {}
void Raise() {}
void Minimize() {}
void SetFullscreen(bool) {}
void ScreenSize(int* w, int* h) {
    *w = 1920;
    *h = 1080;
}
void ClientOrigin(int* x, int* y) {
    *x = HEADLESS.clientLeft;
    *y = HEADLESS.clientTop;
}
void Pump() {
    if (HEADLESS.pumpHook && !HEADLESS.inHook) {
        HEADLESS.inHook = true;
        // Calling the stored function directly would let SetPumpHook or Reset destroy it while it
        // is still running.
        auto hook = HEADLESS.pumpHook;  // the hook may replace itself
        hook();
        HEADLESS.inHook = false;
    }
}
// Returns after at most one hook call, whether or not a message arrived.
void WaitEvent() { Pump(); }
void CursorPos(int* x, int* y) {
    *x = HEADLESS.cursorX;
    *y = HEADLESS.cursorY;
}
bool SetCursor(int x, int y) {
    HEADLESS.cursorX = x;
    HEADLESS.cursorY = y;
    return true;
}
void ShowCur(bool) {}
void Clip(const Rect*) {}
void NoPicture() {}
int Box(const std::string& textUtf8, const std::string& titleUtf8, BoxKind kind, bool yesNo,
        const std::string& textSjis, const std::string& titleSjis) {
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
    HEADLESS.boxes.push_back(BoxRecord{textSjis, titleSjis, yesNo, static_cast<int>(kind)});
    // A queued answer replaces this default for either kind of box and is not checked against its
    // buttons. With only IDYES queued, an OK box shown first uses it up, and a Yes/No box after it
    // gets IDNO.
    int answer = yesNo ? IDNO : IDOK;
    if (!HEADLESS.answers.empty()) {
        answer = HEADLESS.answers.front();
        HEADLESS.answers.pop_front();
    }
    return answer;
}
void DoBeep() { ++HEADLESS.beeps; }
void Ime(bool) {}
uint32_t Time() {
    // The read returns the time before the step: from 100 with a step of 5, successive reads give
    // 100, 105, 110.
    uint32_t t = HEADLESS.now;
    HEADLESS.now += HEADLESS.autoAdvance;
    return t;
}
int32_t Present(const Surface& s, const Rect& r) {
    // Keep the pixels as they are; conversion waits until a test asks.
    HEADLESS.lastSurface.width = s.width;
    HEADLESS.lastSurface.height = s.height;
    HEADLESS.lastSurface.pitch = s.pitch;
    HEADLESS.lastSurface.format = s.format;
    // The whole surface is copied, not just the presented rectangle, so the rectangle's
    // coordinates still fit when Convert runs later.
    const size_t bytes = static_cast<size_t>(s.pitch) * s.height;
    HEADLESS.lastSurface.storage.resize(bytes);
    blit::CopyBytes(HEADLESS.lastSurface.storage.data(), s.pixels, bytes);
    // Set after the resize, which can move the storage. It must point at the copy, since the
    // caller may draw on its own surface before the frame is read.
    HEADLESS.lastSurface.pixels = HEADLESS.lastSurface.storage.data();
    HEADLESS.lastSource = r;
    HEADLESS.haveFrame = true;
    HEADLESS.frameDirty = true;
    // Converted at once because the next present overwrites lastSurface.
    if (HEADLESS.keepFrames) HEADLESS.frames.push_back(Convert(HEADLESS.lastSurface, r));
    return 0;
}
void VBlank() {}
// Only the colour depth decides; any size is accepted and nothing is stored.
bool DisplayMode(int, int, int bpp) { return bpp == 16 || bpp == 32; }
void RestoreMode() {}
// Kept for tests; bounded, so a long scripted run does not grow it.
void DefaultHandledBy(uint32_t message) {
    if (HEADLESS.defaultHandled.size() < 65536) HEADLESS.defaultHandled.push_back(message);
}

const detail::BackendOps OPS{
    .name = "headless",
    .kind = Backend::Headless,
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
    .wake = nullptr,  // the wait never blocks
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
    .waitBlocks = false,
    .defaultHandled = DefaultHandledBy,
    .audio = &AUDIO_OUTPUT,
    .joystick = &JOYSTICKS,
    .instanceLock = &detail::PROCESS_LOCK,  // per process: tests run many copies at once
};

}  // namespace

void Reset() {
    HEADLESS.now = 0;
    HEADLESS.autoAdvance = 0;
    HEADLESS.pumpHook = nullptr;
    HEADLESS.answers.clear();
    HEADLESS.boxes.clear();
    HEADLESS.beeps = 0;
    HEADLESS.cursorX = HEADLESS.cursorY = 0;
    HEADLESS.clientLeft = HEADLESS.clientTop = 0;
    HEADLESS.clientW = HEADLESS.clientH = 0;
    // This alone hides the old picture: lastSurface and frameDirty keep their values, but
    // LastFrame converts nothing until the next present.
    HEADLESS.haveFrame = false;
    HEADLESS.frame = Frame{};
    HEADLESS.frames.clear();
    HEADLESS.keepFrames = false;
    HEADLESS.defaultHandled.clear();
    detail::ResetSharedState();
}

void SetTime(uint32_t ms) { HEADLESS.now = ms; }
void AdvanceTime(uint32_t ms) { HEADLESS.now += ms; }
void SetAutoAdvance(uint32_t ms) { HEADLESS.autoAdvance = ms; }
void SetPumpHook(std::function<void()> hook) { HEADLESS.pumpHook = std::move(hook); }

// A repeat count of 1 with the previous-state bit clear: a first press, not an auto-repeat.
void KeyDown(int vk) { Post(WM_KEYDOWN, static_cast<WParam>(vk), 1); }
// Bits 31 and 30 mark a release of a key that was down; the low 1 is the repeat count.
void KeyUp(int vk) { Post(WM_KEYUP, static_cast<WParam>(vk), static_cast<LParam>(0xC0000001u)); }
// Bit 29 says that Alt is held.
void SysKeyDown(int vk) { Post(WM_SYSKEYDOWN, static_cast<WParam>(vk), 1 | (1 << 29)); }
void MouseMove(int x, int y) {
    // In a 640 x 480 window x = 639 is inside and x = 640 outside. The position CursorPos reports
    // does not change; SetCursorScreenPos sets that.
    detail::PostMouseMove(x, y, x >= 0 && y >= 0 && x < HEADLESS.clientW && y < HEADLESS.clientH);
}
void MouseButton(int button, bool down, bool dbl) {
    // Clicks carry position 0, 0, whatever the last MouseMove was.
    LParam pos = 0;
    uint32_t m;
    // A release ignores the double-click flag, and any button other than 1 counts as the right
    // one.
    if (button == 1) m = !down ? WM_LBUTTONUP : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    else m = !down ? WM_RBUTTONUP : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    Post(m, 0, pos);
}
void Activate(bool active) { Post(WM_ACTIVATEAPP, active ? 1 : 0, 0); }
void MoveWindow(int left, int top) {
    // Stored before the message is posted, so ClientOrigin already agrees when WM_MOVE is handled.
    HEADLESS.clientLeft = left;
    HEADLESS.clientTop = top;
    Post(WM_MOVE, 0, PackLParam(left, top));
}
void CloseButton() { Post(WM_CLOSE, 0, 0); }

void QueueBoxAnswer(int answer) { HEADLESS.answers.push_back(answer); }
const std::vector<BoxRecord>& Boxes() { return HEADLESS.boxes; }
void ClearBoxes() { HEADLESS.boxes.clear(); }
int BeepCount() { return HEADLESS.beeps; }
void SetCursorScreenPos(int x, int y) {
    HEADLESS.cursorX = x;
    HEADLESS.cursorY = y;
}

// The reference is to one shared frame, which a later call overwrites after a new present; copy it
// to compare two pictures. Before the first present it is 0 x 0.
const Frame& LastFrame() {
    if (HEADLESS.haveFrame && HEADLESS.frameDirty) {
        HEADLESS.frame = Convert(HEADLESS.lastSurface, HEADLESS.lastSource);
        HEADLESS.frameDirty = false;
    }
    return HEADLESS.frame;
}
// Turning this off keeps the frames collected so far; Reset drops them.
void KeepFrames(bool on) { HEADLESS.keepFrames = on; }
const std::vector<Frame>& Frames() { return HEADLESS.frames; }

// Whichever backend runs: the lock test knocks on the sdl backend's.
int RaiseRequests() { return detail::Ops().instanceLock->raiseRequests(); }

const std::vector<uint32_t>& DefaultHandled() { return HEADLESS.defaultHandled; }
void ClearDefaultHandled() { HEADLESS.defaultHandled.clear(); }

}  // namespace platform::headless

namespace platform::detail {

const BackendOps& HeadlessBackend() { return headless::OPS; }

}  // namespace platform::detail
