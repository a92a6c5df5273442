// Backend choice and the shared parts of the window layer: the message queue,
// the thread's key state, cursor show counting, the clock.
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/window/backend.h"
#include "platform/audio/sequencer_poll.h"
#include "platform/headless.h"
#include "platform/sjis.h"

namespace platform {
namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kWebBuild = true;
#else
constexpr bool kWebBuild = false;
#endif

struct PlatformState {
    const detail::BackendOps* ops = nullptr;
    Backend backend = Backend::Sdl;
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
    std::vector<uint32_t> defaultHandled;  // headless only: what DefWindowProc saw
};
PlatformState P;

void UpdateKeyState(const Msg& m) {
    auto set = [](WParam vk, bool down) {
        if (vk < 256) P.keyDown[vk] = down;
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

}  // namespace

namespace detail {

const BackendOps& Ops() {
    if (!P.ops) Init();
    return P.ops ? *P.ops : HeadlessBackend();
}

double PreciseMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whole milliseconds of the same clock, wrapping as a 32-bit count does.
uint32_t MonotonicMs() { return static_cast<uint32_t>(static_cast<uint64_t>(PreciseMs())); }

}  // namespace detail

bool Init() {
    if (P.initialised) return true;
    const char* want = std::getenv("OX_PLATFORM");
    std::string name = want && *want ? want : "sdl";
    const detail::BackendOps* ops = nullptr;
    if (name == "sdl" || (kWebBuild && name == "web")) {
#ifdef __EMSCRIPTEN__
        // A page has one window backend, chosen when it was built.
        ops = &detail::WebBackend();
        P.backend = Backend::Web;
#else
        ops = &detail::SdlBackend();
        P.backend = Backend::Sdl;
#endif
    } else if (name == "headless") {
        ops = &detail::HeadlessBackend();
        P.backend = Backend::Headless;
    } else {
        std::fprintf(stderr, "ox: unknown OX_PLATFORM \"%s\" (use sdl or headless)\n", name.c_str());
        return false;
    }
    if (!ops->init()) return false;
    P.ops = ops;
    P.initialised = true;
    detail::MonotonicMs();
    return true;
}

void Shutdown() {
    if (!P.initialised) return;
    if (P.windowExists) {
        P.ops->destroyWindow();
        P.windowExists = false;
    }
    P.ops->shutdown();
    P.initialised = false;
    P.ops = nullptr;
}

Backend CurrentBackend() {
    detail::Ops();
    return P.backend;
}
bool IsHeadless() { return CurrentBackend() == Backend::Headless; }

FrameMetrics GetFrameMetrics() { return FrameMetrics{0, 0, 0, 0}; }
void GetScreenSize(int* w, int* h) { detail::Ops().getScreenSize(w, h); }

bool CreateMainWindow(const char* titleSjis, int x, int y, int cw, int ch, bool visible, bool topmost) {
    if (P.windowExists) return false;
    if (!detail::Ops().createWindow(sjis::ToUtf8(titleSjis), x, y, cw, ch, visible, topmost)) return false;
    P.windowExists = true;
    return true;
}

bool HasMainWindow() { return P.windowExists; }
void SetWindowProc(WindowProc proc) { P.proc = proc; }

void DestroyMainWindow() {
    if (!P.windowExists) return;
    detail::Ops().destroyWindow();
    P.windowExists = false;
    if (P.proc) P.proc(1, WM_DESTROY, 0, 0);
}

void SetWindowTitle(const char* titleSjis) { detail::Ops().setTitle(sjis::ToUtf8(titleSjis)); }
void BringWindowToFront() { detail::Ops().raise(); }
void MinimizeWindow() { detail::Ops().minimize(); }
void SetFullscreen(bool on) { detail::Ops().setFullscreen(on); }
void GetClientOrigin(int* x, int* y) { detail::Ops().getClientOrigin(x, y); }

bool PeekMessage(Msg* out) {
    bool empty;
    {
        std::lock_guard<std::mutex> g(P.queueLock);
        empty = P.queue.empty();
    }
    if (empty) {
        detail::Ops().pump();
        detail::PollInstanceKnocks();
        mci::detail::PollSong();
    }
    std::lock_guard<std::mutex> g(P.queueLock);
    if (P.queue.empty()) return false;
    *out = P.queue.front();
    P.queue.pop_front();
    UpdateKeyState(*out);
    return true;
}

void WaitMessage() {
    {
        std::lock_guard<std::mutex> g(P.queueLock);
        if (!P.queue.empty()) return;
    }
    // A song playing in silence ends on the clock, which wakes no wait: wait
    // in short steps while one plays (the headless wait does not block).
    mci::detail::PollSong();
    while (P.backend != Backend::Headless && mci::detail::SongOnClock()) {
        {
            std::lock_guard<std::mutex> g(P.queueLock);
            if (!P.queue.empty()) return;
        }
        SleepMs(10);
        detail::Ops().pump();
        detail::PollInstanceKnocks();
        mci::detail::PollSong();
    }
    detail::Ops().waitEvent();
}

void PostMessage(uint32_t message, WParam wParam, LParam lParam) {
    {
        std::lock_guard<std::mutex> g(P.queueLock);
        P.queue.push_back(Msg{1, message, wParam, lParam});
    }
    if (P.ops && P.ops->wake) P.ops->wake();
}

namespace detail {

void PostKey(int vk, bool down, bool alt, bool repeat) {
    alt = alt || vk == VK_MENU;
    const bool sys = alt || vk == VK_F10;
    const uint32_t m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LParam l = 1 | (alt ? (1 << 29) : 0) | (repeat ? (1 << 30) : 0);
    if (!down) l |= static_cast<LParam>(0xC0000000u);
    PostMessage(m, static_cast<WParam>(vk), l);
}

void PostMouseMove(int x, int y, bool overClient) {
    if (overClient) PostMessage(WM_SETCURSOR, 1, PackLParam(HTCLIENT, WM_MOUSEMOVE));
    PostMessage(WM_MOUSEMOVE, 0, PackLParam(x, y));
}

}  // namespace detail

void PostQuitMessage(int code) { PostMessage(WM_QUIT, static_cast<WParam>(code), 0); }

LResult SendMessage(uint32_t message, WParam wParam, LParam lParam) {
    return P.proc ? P.proc(1, message, wParam, lParam) : DefWindowProc(message, wParam, lParam);
}

LResult DispatchMessage(const Msg& msg) {
    if (msg.message == WM_QUIT) return 0;
    return SendMessage(msg.message, msg.wParam, msg.lParam);
}

LResult DefWindowProc(uint32_t message, WParam, LParam) {
    // Kept for tests; bounded, so a long scripted run does not grow it.
    if (P.backend == Backend::Headless && P.defaultHandled.size() < 65536) P.defaultHandled.push_back(message);
    // The system's own handling: a close request destroys the window; the
    // pointer over the window gets the class cursor back, shown as the show
    // count says.
    if (message == WM_CLOSE) DestroyMainWindow();
    if (message == WM_SETCURSOR && P.pictureRemoved) {
        P.pictureRemoved = false;
        detail::Ops().showCursor(P.cursorCount >= 0);
    }
    return 0;
}

size_t QueuedMessageCount() {
    std::lock_guard<std::mutex> g(P.queueLock);
    return P.queue.size();
}

bool IsKeyDown(int vk) { return vk >= 0 && vk < 256 && P.keyDown[vk]; }

namespace detail {
void ResetSharedState() {
    std::lock_guard<std::mutex> g(P.queueLock);
    P.queue.clear();
    std::memset(P.keyDown, 0, sizeof P.keyDown);
    P.cursorCount = 0;
    P.cursorClipped = false;
    P.pictureRemoved = false;
    P.presents = 0;
    P.modeDepth = 0;
    P.ime = true;
    P.defaultHandled.clear();
}
}  // namespace detail

namespace headless {
const std::vector<uint32_t>& DefaultHandled() { return P.defaultHandled; }
void ClearDefaultHandled() { P.defaultHandled.clear(); }
}  // namespace headless

int ShowCursor(bool show) {
    int before = P.cursorCount;
    P.cursorCount += show ? 1 : -1;
    if ((before >= 0) != (P.cursorCount >= 0)) {
        detail::Ops().showCursor(P.cursorCount >= 0);
        P.pictureRemoved = false;
    }
    return P.cursorCount;
}
bool IsCursorVisible() { return P.cursorCount >= 0; }
void GetCursorPos(int* x, int* y) { detail::Ops().getCursorPos(x, y); }
bool SetCursorPos(int x, int y) { return detail::Ops().setCursorPos(x, y); }

void ClipCursor(const Rect* rect) {
    P.cursorClipped = rect != nullptr;
    if (rect) P.cursorClip = *rect;
    detail::Ops().clipCursor(rect);
}

bool GetCursorClip(Rect* rect) {
    if (P.cursorClipped && rect) *rect = P.cursorClip;
    return P.cursorClipped;
}

void RemoveCursorPicture() {
    P.pictureRemoved = true;
    detail::Ops().removeCursorPicture();
}

int MessageBox(const char* textSjis, const char* titleSjis, BoxKind kind, bool yesNo) {
    return detail::Ops().messageBox(sjis::ToUtf8(textSjis), sjis::ToUtf8(titleSjis), kind, yesNo, textSjis,
                                    titleSjis);
}

void Beep() { detail::Ops().beep(); }

void EnableIME(bool on) {
    P.ime = on;
    detail::Ops().enableIME(on);
}
bool IsIMEEnabled() { return P.ime; }

uint32_t TimeMs() { return detail::Ops().timeMs(); }
#ifdef __EMSCRIPTEN__
// A page must not be held: the wait hands the browser its time. A program
// linked without ASYNCIFY (the test suites under node) has no page to hand
// it to and waits in place.
void SleepMs(uint32_t ms) {
    if (emscripten_has_asyncify())
        emscripten_sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
#else
void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
#endif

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
    if (!detail::Ops().setDisplayMode(w, h, bpp)) return false;
    P.modeDepth = bpp;
    return true;
}
void RestoreDisplayMode() {
    detail::Ops().restoreDisplayMode();
    P.modeDepth = 0;
}
int DisplayDepth() { return P.modeDepth != 0 ? P.modeDepth : GetDesktopFormat().bitsPerPixel; }

int32_t PresentFrame(const Surface& surface, const Rect& source) {
    ++P.presents;
    return detail::Ops().present(surface, source);
}

void WaitForVerticalBlank() { detail::Ops().waitVBlank(); }
uint64_t PresentCount() { return P.presents; }

}  // namespace platform
