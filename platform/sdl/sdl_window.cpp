// The real backend: an SDL2 window, its events turned into the engine's
// messages, the cursor, message boxes, and presenting through the window
// surface (the cheapest path on software-rendered displays).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/backend.h"
#include "platform/surface.h"

namespace platform::sdl {
namespace {

struct SdlState {
    SDL_Window* window = nullptr;
    Uint32 wakeEvent = 0;          // user event that ends a wait
    bool fullscreen = false;
    bool focused = false;
    int clientW = 0, clientH = 0;  // px, the picture size
    SDL_Surface* wrap = nullptr;   // the back buffer seen as an SDL surface
    const void* wrapPixels = nullptr;
    PixelFormat wrapFormat{};      // the surface layout the wrapper was made for
    double nextFrameDue = 0;       // ms, pacing when the display does not
};
SdlState S;

LParam Pack(int lo, int hi) { return static_cast<LParam>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | (lo & 0xFFFF)); }

int VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_KP_0: return VK_NUMPAD0;
        default: return 0;
    }
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            PostMessage(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: PostMessage(WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    S.focused = true;
                    SDL_DisableScreenSaver();  // no screen saver while we have the focus
                    PostMessage(WM_ACTIVATEAPP, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    S.focused = false;
                    SDL_EnableScreenSaver();
                    PostMessage(WM_ACTIVATEAPP, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MOVED: PostMessage(WM_MOVE, 0, Pack(e.window.data1, e.window.data2)); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: case SDL_KEYUP: {
            int vk = VirtualKey(e.key.keysym.sym);
            if (!vk) break;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
            bool sys = alt || vk == VK_F10;  // F10 and Alt combinations are system keys
            bool down = e.type == SDL_KEYDOWN;
            uint32_t m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            LParam l = 1 | (alt ? (1 << 29) : 0) | (e.key.repeat ? (1 << 30) : 0);
            if (!down) l |= static_cast<LParam>(0xC0000000u);
            PostMessage(m, static_cast<WParam>(vk), l);
            break;
        }
        case SDL_MOUSEMOTION:
            PostMessage(WM_MOUSEMOVE, 0, Pack(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            bool dbl = down && e.button.clicks >= 2 && (e.button.clicks % 2) == 0;
            LParam pos = Pack(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT)
                PostMessage(!down ? WM_LBUTTONUP : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0, pos);
            else if (e.button.button == SDL_BUTTON_RIGHT)
                PostMessage(!down ? WM_RBUTTONUP : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, 0, pos);
            break;
        }
        default: break;
    }
}

bool Init() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "ox: cannot open a display: %s\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Without a display SDL quietly picks an off-screen driver; a person who
    // started the game must be told instead. Asking for one by name is fine.
    if (!(asked && *asked) && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        std::fprintf(stderr, "ox: cannot open a display (no DISPLAY or WAYLAND_DISPLAY; set SDL_VIDEODRIVER to force one)\n");
        SDL_Quit();
        return false;
    }
    S.wakeEvent = SDL_RegisterEvents(1);
    return true;
}

void Shutdown() {
    if (S.wrap) SDL_FreeSurface(S.wrap);
    S.wrap = nullptr;
    SDL_Quit();
}

bool CreateWindow(const std::string& title, int x, int y, int w, int h, bool visible, bool topmost) {
    Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    S.window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (!S.window) {
        std::fprintf(stderr, "ox: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    S.clientW = w;
    S.clientH = h;
    return true;
}

void DestroyWindow() {
    if (S.window) SDL_DestroyWindow(S.window);
    S.window = nullptr;
}

void SetTitle(const std::string& t) {
    if (S.window) SDL_SetWindowTitle(S.window, t.c_str());
}
void Raise() {
    if (!S.window) return;
    SDL_RestoreWindow(S.window);
    SDL_RaiseWindow(S.window);
}
void Minimize() {
    if (S.window) SDL_MinimizeWindow(S.window);
}
void SetFullscreen(bool on) {
    S.fullscreen = on;
    if (S.window) SDL_SetWindowFullscreen(S.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
void ScreenSize(int* w, int* h) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
        *w = m.w;
        *h = m.h;
    } else {
        *w = 1024;
        *h = 768;
    }
}
void ClientOrigin(int* x, int* y) {
    *x = *y = 0;
    if (S.window) SDL_GetWindowPosition(S.window, x, y);
}

void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

void WaitEvent() {
    SDL_Event e;
    if (SDL_WaitEvent(&e)) Translate(e);
    Pump();
}

void Wake() {
    SDL_Event e{};
    e.type = S.wakeEvent;
    SDL_PushEvent(&e);
}

void CursorPos(int* x, int* y) { SDL_GetGlobalMouseState(x, y); }
bool SetCursor(int x, int y) { return SDL_WarpMouseGlobal(x, y) == 0; }
void ShowCur(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
void Clip(const Rect* r) {
    if (!S.window) return;
    if (!r) {
        SDL_SetWindowMouseRect(S.window, nullptr);
        return;
    }
    int wx, wy;
    SDL_GetWindowPosition(S.window, &wx, &wy);
    SDL_Rect rect{r->left - wx, r->top - wy, r->right - r->left, r->bottom - r->top};
    SDL_SetWindowMouseRect(S.window, &rect);
}
void NoPicture() { SDL_ShowCursor(SDL_DISABLE); }

int Box(const std::string& text, const std::string& title, BoxKind kind, bool yesNo, const std::string&,
        const std::string&) {
    SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
    SDL_MessageBoxButtonData yn[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
                                     {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"}};
    SDL_MessageBoxData data{};
    data.flags = kind == BoxKind::Information ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
    data.window = S.window;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yn : ok;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        // No box could be shown (no display server for dialogs): say it on
        // standard error and take the safe answer.
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
        return yesNo ? IDNO : IDOK;
    }
    return pressed;
}

void DoBeep() {
    if (isatty(2)) {
        ssize_t r = write(2, "\a", 1);
        (void)r;
    }
}

void Ime(bool on) {
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

uint32_t Time() { return detail::MonotonicMs(); }

int32_t Present(const Surface& s, const Rect& r) {
    if (!S.window) return DDERR_SURFACELOST;
    SDL_Surface* win = SDL_GetWindowSurface(S.window);
    if (!win) return DDERR_SURFACELOST;
    // A new surface may reuse the old one's memory and size with another
    // pixel format or row pitch: the wrapper is kept only for the same layout.
    if (!S.wrap || S.wrapPixels != s.pixels || S.wrap->w != s.width || S.wrap->h != s.height ||
        S.wrap->pitch != s.pitch || !SameFormat(S.wrapFormat, s.format)) {
        if (S.wrap) SDL_FreeSurface(S.wrap);
        Uint32 fmt = SDL_MasksToPixelFormatEnum(s.format.bitsPerPixel, s.format.rMask, s.format.gMask,
                                                s.format.bMask, 0);
        S.wrap = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels, s.width, s.height, s.format.bitsPerPixel, s.pitch, fmt);
        S.wrapPixels = s.pixels;
        S.wrapFormat = s.format;
        if (!S.wrap) return E_FAIL;
        SDL_SetSurfaceBlendMode(S.wrap, SDL_BLENDMODE_NONE);
    }
    SDL_Rect src{r.left, r.top, r.right - r.left, r.bottom - r.top};
    int rc;
    if (win->w == src.w && win->h == src.h) {
        rc = SDL_BlitSurface(S.wrap, &src, win, nullptr);
    } else {
        // Full screen on a larger display: scale, keeping the aspect ratio.
        double k = std::min(static_cast<double>(win->w) / src.w, static_cast<double>(win->h) / src.h);
        SDL_Rect dst{0, 0, static_cast<int>(src.w * k), static_cast<int>(src.h * k)};
        dst.x = (win->w - dst.w) / 2;
        dst.y = (win->h - dst.h) / 2;
        SDL_FillRect(win, nullptr, 0);
        rc = SDL_BlitScaled(S.wrap, &src, win, &dst);
    }
    if (rc != 0) return E_FAIL;
    return SDL_UpdateWindowSurface(S.window) == 0 ? 0 : E_FAIL;
}

void VBlank() {
    // The window surface is not synchronised with the display, so pace
    // frames to about 60 per second instead of spinning a core.
    double now = detail::MonotonicMs();
    if (S.nextFrameDue > now && S.nextFrameDue - now < 50) {
        SDL_Delay(static_cast<Uint32>(S.nextFrameDue - now));
        now = S.nextFrameDue;
    }
    S.nextFrameDue = now + 1000.0 / 60.0;
}

bool DisplayMode(int, int, int bpp) { return bpp == 16 || bpp == 32; }
void RestoreMode() { SetFullscreen(false); }

const detail::BackendOps OPS{
    "sdl", Init, Shutdown, CreateWindow, DestroyWindow, SetTitle, Raise, Minimize, SetFullscreen, ScreenSize,
    ClientOrigin, Pump, WaitEvent, Wake, CursorPos, SetCursor, ShowCur, Clip, NoPicture, Box, DoBeep, Ime,
    Time, Present, VBlank, DisplayMode, RestoreMode};

}  // namespace
}  // namespace platform::sdl

namespace platform::detail {
const BackendOps& SdlBackend() { return sdl::OPS; }
}  // namespace platform::detail
