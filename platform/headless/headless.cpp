// The scriptable backend: no window, no sound card. The caller drives the
// clock, the input, the message-box answers and the cursor, and reads back
// the presented frames.
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/window/backend.h"
#include "platform/headless.h"

namespace platform::headless {
namespace {

struct HeadlessState {
    uint32_t now = 0;                  // ms
    uint32_t autoAdvance = 0;          // ms added per clock read
    std::function<void()> pumpHook;
    bool inHook = false;
    std::deque<int> answers;
    std::vector<BoxRecord> boxes;
    int beeps = 0;
    int cursorX = 0, cursorY = 0;      // screen px
    int clientLeft = 0, clientTop = 0; // screen px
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
};
HeadlessState H;

void Post(uint32_t m, WParam w, LParam l) { PostMessage(m, w, l); }
using detail::PackLParam;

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
bool CreateWindow(const std::string&, int x, int y, int w, int h, bool, bool) {
    H.clientLeft = x;
    H.clientTop = y;
    H.clientW = w;
    H.clientH = h;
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
    *x = H.clientLeft;
    *y = H.clientTop;
}
void Pump() {
    if (H.pumpHook && !H.inHook) {
        H.inHook = true;
        auto hook = H.pumpHook;  // the hook may replace itself
        hook();
        H.inHook = false;
    }
}
void WaitEvent() { Pump(); }
void CursorPos(int* x, int* y) {
    *x = H.cursorX;
    *y = H.cursorY;
}
bool SetCursor(int x, int y) {
    H.cursorX = x;
    H.cursorY = y;
    return true;
}
void ShowCur(bool) {}
void Clip(const Rect*) {}
void NoPicture() {}
int Box(const std::string& textUtf8, const std::string& titleUtf8, BoxKind kind, bool yesNo,
        const std::string& textSjis, const std::string& titleSjis) {
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
    H.boxes.push_back(BoxRecord{textSjis, titleSjis, yesNo, static_cast<int>(kind)});
    int answer = yesNo ? IDNO : IDOK;
    if (!H.answers.empty()) {
        answer = H.answers.front();
        H.answers.pop_front();
    }
    return answer;
}
void DoBeep() { ++H.beeps; }
void Ime(bool) {}
uint32_t Time() {
    uint32_t t = H.now;
    H.now += H.autoAdvance;
    return t;
}
int32_t Present(const Surface& s, const Rect& r) {
    // Keep the pixels as they are; conversion waits until a test asks.
    H.lastSurface.width = s.width;
    H.lastSurface.height = s.height;
    H.lastSurface.pitch = s.pitch;
    H.lastSurface.format = s.format;
    H.lastSurface.storage.assign(s.pixels, s.pixels + static_cast<size_t>(s.pitch) * s.height);
    H.lastSurface.pixels = H.lastSurface.storage.data();
    H.lastSource = r;
    H.haveFrame = true;
    H.frameDirty = true;
    if (H.keepFrames) H.frames.push_back(Convert(H.lastSurface, r));
    return 0;
}
void VBlank() {}
bool DisplayMode(int, int, int bpp) { return bpp == 16 || bpp == 32; }
void RestoreMode() {}

const detail::BackendOps OPS{
    "headless", Init,  Shutdown, CreateWindow, DestroyWindow, SetTitle, Raise,  Minimize, SetFullscreen,
    ScreenSize, ClientOrigin, Pump, WaitEvent, nullptr, CursorPos, SetCursor, ShowCur, Clip, NoPicture,
    Box, DoBeep, Ime, Time, Present, VBlank, DisplayMode, RestoreMode};

}  // namespace

void Reset() {
    H.now = 0;
    H.autoAdvance = 0;
    H.pumpHook = nullptr;
    H.answers.clear();
    H.boxes.clear();
    H.beeps = 0;
    H.cursorX = H.cursorY = 0;
    H.clientLeft = H.clientTop = 0;
    H.clientW = H.clientH = 0;
    H.haveFrame = false;
    H.frame = Frame{};
    H.frames.clear();
    H.keepFrames = false;
    detail::ResetSharedState();
}

void SetTime(uint32_t ms) { H.now = ms; }
void AdvanceTime(uint32_t ms) { H.now += ms; }
void SetAutoAdvance(uint32_t ms) { H.autoAdvance = ms; }
void SetPumpHook(std::function<void()> hook) { H.pumpHook = std::move(hook); }

void KeyDown(int vk) { Post(WM_KEYDOWN, static_cast<WParam>(vk), 1); }
void KeyUp(int vk) { Post(WM_KEYUP, static_cast<WParam>(vk), static_cast<LParam>(0xC0000001u)); }
void SysKeyDown(int vk) { Post(WM_SYSKEYDOWN, static_cast<WParam>(vk), 1 | (1 << 29)); }
void MouseMove(int x, int y) {
    detail::PostMouseMove(x, y, x >= 0 && y >= 0 && x < H.clientW && y < H.clientH);
}
void MouseButton(int button, bool down, bool dbl) {
    LParam pos = 0;
    uint32_t m;
    if (button == 1) m = !down ? WM_LBUTTONUP : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    else m = !down ? WM_RBUTTONUP : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    Post(m, 0, pos);
}
void Activate(bool active) { Post(WM_ACTIVATEAPP, active ? 1 : 0, 0); }
void MoveWindow(int left, int top) {
    H.clientLeft = left;
    H.clientTop = top;
    Post(WM_MOVE, 0, PackLParam(left, top));
}
void CloseButton() { Post(WM_CLOSE, 0, 0); }

void QueueBoxAnswer(int answer) { H.answers.push_back(answer); }
const std::vector<BoxRecord>& Boxes() { return H.boxes; }
void ClearBoxes() { H.boxes.clear(); }
int BeepCount() { return H.beeps; }
void SetCursorScreenPos(int x, int y) {
    H.cursorX = x;
    H.cursorY = y;
}

const Frame& LastFrame() {
    if (H.haveFrame && H.frameDirty) {
        H.frame = Convert(H.lastSurface, H.lastSource);
        H.frameDirty = false;
    }
    return H.frame;
}
void KeepFrames(bool on) { H.keepFrames = on; }
const std::vector<Frame>& Frames() { return H.frames; }

}  // namespace platform::headless

namespace platform::detail {

const BackendOps& HeadlessBackend() { return headless::OPS; }

}  // namespace platform::detail
