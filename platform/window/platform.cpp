// Backend choice and the shared parts of the window layer: the message queue,
// the thread's key state, cursor show counting, the clock. What differs per
// backend comes through its table; the build's own window backend is the one
// its folders define (WindowBackend).
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/window/backend.h"
#include "platform/audio/sequencer_poll.h"
#include "platform/sjis.h"

namespace platform {
namespace {

// One instance serves the whole process. queueLock is there for queue; keyDown changes as messages
// are taken off the queue, or is cleared by a reset. ops stays null until Init succeeds and
// becomes null again on Shutdown.
struct PlatformState {
    const detail::BackendOps* ops = nullptr;  // the started backend
    const detail::InstanceLockOps* instanceLock = nullptr;  // the one last asked for
    bool initialised = false;
    bool windowExists = false;
    WindowProc proc = nullptr;
    std::mutex queueLock;          // PostMessage may come from the audio thread
    std::deque<Msg> queue;
    bool keyDown[256] = {};        // thread key state, by virtual-key code
    int cursorCount = 0;           // show counter: >= 0 visible
    bool pictureRemoved = false;   // the cursor's picture was taken away (full screen)
    bool cursorClipped = false;
    Rect cursorClip{};
    bool ime = true;
    uint64_t presents = 0;
    int modeDepth = 0;             // bits of the full-screen mode in force, 0 for none
};
PlatformState PLATFORM;

// PeekMessage calls this as it hands a message out, so the key state follows what the program has
// read, not what has been posted: a key press still waiting in the queue does not show in
// IsKeyDown. A double click arrives in place of the second button-down, so it counts as a press
// too.
void UpdateKeyState(const Msg& m) {
    auto set = [](WParam vk, bool down) {
        // Codes of 256 and above are dropped, which keeps the write inside the table.
        if (vk < 256) PLATFORM.keyDown[vk] = down;
    };
    switch (m.message) {
        case WM_KEYDOWN: case WM_SYSKEYDOWN: set(m.wParam, true); break;
        case WM_KEYUP: case WM_SYSKEYUP: set(m.wParam, false); break;
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: set(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: set(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: set(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: set(VK_RBUTTON, false); break;
        default: break;
    }
}

// Has nothing to poll until AcquireInstanceLock has stored a lock table.
void PollInstanceKnocks() {
    if (PLATFORM.instanceLock) PLATFORM.instanceLock->pollKnocks();
}

}  // namespace

namespace detail {

// Gives the headless table when no backend is started, so callers get a usable reference without
// starting anything.
const BackendOps& Ops() { return PLATFORM.ops ? *PLATFORM.ops : HeadlessBackend(); }

// Starts the backend on first need, so most entry points work without an explicit Init. If Init
// fails, ops stays null: the caller gets the headless table, and the next call tries Init again.
const BackendOps& Started() {
    if (!PLATFORM.ops) Init();
    return Ops();
}

// The static start is taken on the first call, so times count from then rather than from an epoch.
double PreciseMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whole milliseconds of the same clock, wrapping as a 32-bit count does.
uint32_t MonotonicMs() { return static_cast<uint32_t>(static_cast<uint64_t>(PreciseMs())); }

}  // namespace detail

// Safe to repeat: once started it returns true at once. An unset or empty OX_PLATFORM means "sdl".
bool Init() {
    if (PLATFORM.initialised) return true;
    const char* want = std::getenv("OX_PLATFORM");
    std::string name = want && *want ? want : "sdl";
    const detail::BackendOps* ops = nullptr;
    // A build has one window backend, chosen by what it compiles; "sdl"
    // names it in every build (a page's is "web").
    if (name == "sdl" || name == detail::WindowBackend().name) {
        ops = &detail::WindowBackend();
    } else if (name == "headless") {
        ops = &detail::HeadlessBackend();
    } else {
        std::fprintf(stderr, "ox: unknown OX_PLATFORM \"%s\" (use sdl or headless)\n", name.c_str());
        return false;
    }
    // ops and initialised are set only after the backend's own init succeeds, so a failure leaves
    // the state as it was and a later call can try again.
    if (!ops->init()) return false;
    PLATFORM.ops = ops;
    PLATFORM.initialised = true;
    // The result is dropped; the call is made to fix the clock's zero point at start-up.
    detail::MonotonicMs();
    return true;
}

// The window goes before the backend that made it, and ops is cleared last because both calls go
// through it. Unlike DestroyMainWindow, this sends no WM_DESTROY to the window procedure.
void Shutdown() {
    if (!PLATFORM.initialised) return;
    if (PLATFORM.windowExists) {
        PLATFORM.ops->destroyWindow();
        PLATFORM.windowExists = false;
    }
    PLATFORM.ops->shutdown();
    PLATFORM.initialised = false;
    PLATFORM.ops = nullptr;
}

Backend CurrentBackend() { return detail::Started().kind; }
bool IsHeadless() { return CurrentBackend() == Backend::Headless; }

FrameMetrics GetFrameMetrics() { return FrameMetrics{0, 0, 0, 0}; }
void GetScreenSize(int* w, int* h) { detail::Started().getScreenSize(w, h); }

// There is one main window at a time: a second call fails until the first window is destroyed.
// windowExists is set only when the backend succeeds.
bool CreateMainWindow(const char* titleSjis, int x, int y, int cw, int ch, bool visible, bool topmost) {
    if (PLATFORM.windowExists) return false;
    if (!detail::Started().createWindow(sjis::ToUtf8(titleSjis), x, y, cw, ch, visible, topmost)) return false;
    PLATFORM.windowExists = true;
    return true;
}

int AcquireInstanceLock(const char* nameSjis) {
    // The table is kept before acquiring, so that later polling and ReleaseInstanceLock reach the
    // same lock.
    PLATFORM.instanceLock = detail::Started().instanceLock;
    return PLATFORM.instanceLock->acquire(nameSjis);
}
void ReleaseInstanceLock() {
    if (PLATFORM.instanceLock) PLATFORM.instanceLock->release();
}

bool HasMainWindow() { return PLATFORM.windowExists; }
void SetWindowProc(WindowProc proc) { PLATFORM.proc = proc; }

void DestroyMainWindow() {
    if (!PLATFORM.windowExists) return;
    detail::Started().destroyWindow();
    // Cleared before the procedure runs, so a WM_DESTROY handler that calls DestroyMainWindow
    // again returns at once instead of recursing. The message is a direct call, not a queued one.
    PLATFORM.windowExists = false;
    if (PLATFORM.proc) PLATFORM.proc(1, WM_DESTROY, 0, 0);
}

void SetWindowTitle(const char* titleSjis) { detail::Started().setTitle(sjis::ToUtf8(titleSjis)); }
void BringWindowToFront() { detail::Started().raise(); }
void MinimizeWindow() { detail::Started().minimize(); }
void SetFullscreen(bool on) { detail::Started().setFullscreen(on); }
void GetClientOrigin(int* x, int* y) { detail::Started().getClientOrigin(x, y); }

// Takes the oldest message without blocking. Only an empty queue makes it pump the backend, so
// messages already waiting are handed out before new input is gathered.
bool PeekMessage(Msg* out) {
    bool empty;
    {
        // The lock is held just for this look and released before pumping: PostMessage takes the
        // same mutex, which is not recursive, so a message posted from within the pump would
        // otherwise deadlock.
        std::lock_guard<std::mutex> g(PLATFORM.queueLock);
        empty = PLATFORM.queue.empty();
    }
    if (empty) {
        const detail::BackendOps& ops = detail::Started();
        ops.pump();
        PollInstanceKnocks();
        mci::detail::PollSong();
    }
    std::lock_guard<std::mutex> g(PLATFORM.queueLock);
    if (PLATFORM.queue.empty()) return false;
    *out = PLATFORM.queue.front();
    PLATFORM.queue.pop_front();
    UpdateKeyState(*out);
    return true;
}

// Returns when there may be something to read, and leaves any message in the queue for PeekMessage
// to take.
void WaitMessage() {
    {
        std::lock_guard<std::mutex> g(PLATFORM.queueLock);
        if (!PLATFORM.queue.empty()) return;
    }
    // A song playing in silence ends on the clock, which wakes no wait: wait
    // in short steps while one plays (the headless wait does not block).
    mci::detail::PollSong();
    const detail::BackendOps& ops = detail::Started();
    // The queue is checked before each 10 ms sleep, so a message posted meanwhile waits about one
    // step at most. Once no song runs on the clock, the loop ends and the backend's own wait takes
    // over.
    while (ops.waitBlocks && mci::detail::SongOnClock()) {
        {
            std::lock_guard<std::mutex> g(PLATFORM.queueLock);
            if (!PLATFORM.queue.empty()) return;
        }
        SleepMs(10);
        ops.pump();
        PollInstanceKnocks();
        mci::detail::PollSong();
    }
    ops.waitEvent();
}

void PostMessage(uint32_t message, WParam wParam, LParam lParam) {
    {
        std::lock_guard<std::mutex> g(PLATFORM.queueLock);
        PLATFORM.queue.push_back(Msg{1, message, wParam, lParam});
    }
    // Called after the lock's scope has closed, so a woken thread can take the queue at once. A
    // table may leave wake null, and before a backend is started the message is simply queued.
    if (PLATFORM.ops && PLATFORM.ops->wake) PLATFORM.ops->wake();
}

namespace detail {

// Builds the lParam Windows would send: repeat count 1 in the low bits, bit 29 for Alt, bit 30 for
// a key that was already down, bit 31 for a release. Alt+F4 pressed gives WM_SYSKEYDOWN with
// 0x20000001; a plain key released gives WM_KEYUP with 0xC0000001. F10 alone is a system key but
// leaves bit 29 clear.
void PostKey(int vk, bool down, bool alt, bool repeat) {
    alt = alt || vk == VK_MENU;
    const bool sys = alt || vk == VK_F10;
    const uint32_t m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LParam l = 1 | (alt ? (1 << 29) : 0) | (repeat ? (1 << 30) : 0);
    if (!down) l |= static_cast<LParam>(0xC0000000u);
    PostMessage(m, static_cast<WParam>(vk), l);
}

void PostMouseMove(int x, int y, bool overClient) {
    // Goes ahead of the move, as on Windows; when it reaches DefWindowProc, it brings back a
    // cursor picture that was taken away.
    if (overClient) PostMessage(WM_SETCURSOR, 1, PackLParam(HTCLIENT, WM_MOUSEMOVE));
    PostMessage(WM_MOUSEMOVE, 0, PackLParam(x, y));
}

}  // namespace detail

// Queued like any other message, so whatever was posted earlier is read first.
void PostQuitMessage(int code) { PostMessage(WM_QUIT, static_cast<WParam>(code), 0); }

// Runs the procedure directly on the caller's thread and returns its result, passing by the queue.
// With no procedure set, the default handling answers.
LResult SendMessage(uint32_t message, WParam wParam, LParam lParam) {
    return PLATFORM.proc ? PLATFORM.proc(1, message, wParam, lParam) : DefWindowProc(message, wParam, lParam);
}

LResult DispatchMessage(const Msg& msg) {
    // WM_QUIT is meant for the message loop, so it does not reach the window procedure.
    if (msg.message == WM_QUIT) return 0;
    return SendMessage(msg.message, msg.wParam, msg.lParam);
}

LResult DefWindowProc(uint32_t message, WParam, LParam) {
    if (PLATFORM.ops) PLATFORM.ops->defaultHandled(message);
    // The system's own handling: a close request destroys the window; the
    // pointer over the window gets the class cursor back, shown as the show
    // count says.
    if (message == WM_CLOSE) DestroyMainWindow();
    // The flag makes this happen once per removal, not on every pointer move.
    if (message == WM_SETCURSOR && PLATFORM.pictureRemoved) {
        PLATFORM.pictureRemoved = false;
        detail::Started().showCursor(PLATFORM.cursorCount >= 0);
    }
    return 0;
}

size_t QueuedMessageCount() {
    std::lock_guard<std::mutex> g(PLATFORM.queueLock);
    return PLATFORM.queue.size();
}

bool IsKeyDown(int vk) { return vk >= 0 && vk < 256 && PLATFORM.keyDown[vk]; }

namespace detail {
// Keeps the started backend, the window and its procedure. The old cursorClip rectangle can stay,
// since GetCursorClip copies it only while cursorClipped is set.
void ResetSharedState() {
    std::lock_guard<std::mutex> g(PLATFORM.queueLock);
    PLATFORM.queue.clear();
    std::memset(PLATFORM.keyDown, 0, sizeof PLATFORM.keyDown);
    PLATFORM.cursorCount = 0;
    PLATFORM.cursorClipped = false;
    PLATFORM.pictureRemoved = false;
    PLATFORM.presents = 0;
    PLATFORM.modeDepth = 0;
    PLATFORM.ime = true;
}
}  // namespace detail

int ShowCursor(bool show) {
    int before = PLATFORM.cursorCount;
    PLATFORM.cursorCount += show ? 1 : -1;
    // The backend is told only when the count crosses between -1 and 0. From 0, two hides give -1
    // and -2 with one call; two shows then give -1 and 0, and only the second makes the cursor
    // visible.
    if ((before >= 0) != (PLATFORM.cursorCount >= 0)) {
        detail::Started().showCursor(PLATFORM.cursorCount >= 0);
        // The backend has just been told the visibility, so a later WM_SETCURSOR has nothing left
        // to restore.
        PLATFORM.pictureRemoved = false;
    }
    return PLATFORM.cursorCount;
}
bool IsCursorVisible() { return PLATFORM.cursorCount >= 0; }
void GetCursorPos(int* x, int* y) { detail::Started().getCursorPos(x, y); }
bool SetCursorPos(int x, int y) { return detail::Started().setCursorPos(x, y); }

// A null rectangle lifts the clip.
void ClipCursor(const Rect* rect) {
    PLATFORM.cursorClipped = rect != nullptr;
    if (rect) PLATFORM.cursorClip = *rect;
    detail::Started().clipCursor(rect);
}

// Without a clip it returns false and leaves the caller's rectangle untouched.
bool GetCursorClip(Rect* rect) {
    if (PLATFORM.cursorClipped && rect) *rect = PLATFORM.cursorClip;
    return PLATFORM.cursorClipped;
}

void RemoveCursorPicture() {
    PLATFORM.pictureRemoved = true;
    detail::Started().removeCursorPicture();
}

int MessageBox(const char* textSjis, const char* titleSjis, BoxKind kind, bool yesNo) {
    return detail::Started().messageBox(sjis::ToUtf8(textSjis), sjis::ToUtf8(titleSjis), kind, yesNo, textSjis,
                                    titleSjis);
}

void Beep() { detail::Started().beep(); }

void EnableIME(bool on) {
    PLATFORM.ime = on;
    detail::Started().enableIME(on);
}
bool IsIMEEnabled() { return PLATFORM.ime; }

uint32_t TimeMs() { return detail::Started().timeMs(); }

// OX_DEPTH is read on each call. Depth 15 gives 5-5-5 masks but still reports 16 bits, the pixel's
// storage size; unset, unknown or non-numeric values give 16-bit 5-6-5.
DesktopFormat GetDesktopFormat() {
    const char* d = std::getenv("OX_DEPTH");
    int depth = d && *d ? std::atoi(d) : 16;
    switch (depth) {
        case 15: return DesktopFormat{16, 0x7C00, 0x03E0, 0x001F};
        case 24: return DesktopFormat{24, 0xFF0000, 0x00FF00, 0x0000FF};
        case 32: return DesktopFormat{32, 0xFF0000, 0x00FF00, 0x0000FF};
        default: return DesktopFormat{16, 0xF800, 0x07E0, 0x001F};
    }
}

bool SetDisplayMode(int w, int h, int bpp) {
    if (!detail::Started().setDisplayMode(w, h, bpp)) return false;
    // A refused mode leaves the recorded depth as it was.
    PLATFORM.modeDepth = bpp;
    return true;
}
void RestoreDisplayMode() {
    detail::Started().restoreDisplayMode();
    PLATFORM.modeDepth = 0;
}
int DisplayDepth() { return PLATFORM.modeDepth != 0 ? PLATFORM.modeDepth : GetDesktopFormat().bitsPerPixel; }

int32_t PresentFrame(const Surface& surface, const Rect& source) {
    // Counted before the backend is asked, so a present that fails counts too.
    ++PLATFORM.presents;
    return detail::Started().present(surface, source);
}

void WaitForVerticalBlank() { detail::Started().waitVBlank(); }
uint64_t PresentCount() { return PLATFORM.presents; }

}  // namespace platform
