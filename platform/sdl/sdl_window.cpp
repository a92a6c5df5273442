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

#include "platform/audio.h"
#include "platform/desktop/instance_lock.h"
#include "platform/window/backend.h"
#include "platform/window/present_scale.h"
#include "platform/window/scaling.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_tables.h"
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
    ScaleMode scaleMode = ScaleMode::Whole;  // OX_SCALE: whole factors or fit
    Viewport view{0, 0, 0, 0, 0, 0};         // the picture's place in the window surface, px
    double pixelsPerPoint = 1.0;             // window surface px per window (event) unit
};
SdlState WINDOW;

using detail::PackLParam;

// Follows the window's size (and its pixel density): where the picture sits
// in the window surface, and how event coordinates relate to its pixels.
void Layout() {
    if (!WINDOW.window) return;
    int pw = WINDOW.clientW, ph = WINDOW.clientH, ww = 0, wh = 0;
    SDL_GetWindowSize(WINDOW.window, &ww, &wh);
    SDL_Surface* win = SDL_GetWindowSurface(WINDOW.window);
    const int sw = win ? win->w : ww, sh = win ? win->h : wh;
    WINDOW.pixelsPerPoint = ww > 0 ? static_cast<double>(sw) / ww : 1.0;
    WINDOW.view = PlacePicture(sw, sh, pw, ph, WINDOW.scaleMode);
}

// Window coordinates of an event (points) to picture pixels, clamped to it.
void ToPicture(int wx, int wy, int* px, int* py) {
    WindowToPicture(WINDOW.view, static_cast<int>(wx * WINDOW.pixelsPerPoint), static_cast<int>(wy * WINDOW.pixelsPerPoint), px, py);
}
// Picture pixels to window coordinates (points).
void ToWindow(int px, int py, int* wx, int* wy) {
    PictureToWindow(WINDOW.view, px, py, wx, wy);
    *wx = static_cast<int>(*wx / WINDOW.pixelsPerPoint + 0.5);
    *wy = static_cast<int>(*wy / WINDOW.pixelsPerPoint + 0.5);
}

void SetFullscreen(bool on);
void ToggleFullscreen() { SetFullscreen(!WINDOW.fullscreen); }

// Window coordinates inside the window (not a captured drag outside it).
bool OverClient(int x, int y) {
    int w = 0, h = 0;
    if (WINDOW.window) SDL_GetWindowSize(WINDOW.window, &w, &h);
    return x >= 0 && y >= 0 && x < w && y < h;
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
                    WINDOW.focused = true;
                    SDL_DisableScreenSaver();  // no screen saver while we have the focus
                    PostMessage(WM_ACTIVATEAPP, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    WINDOW.focused = false;
                    SDL_EnableScreenSaver();
                    PostMessage(WM_ACTIVATEAPP, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MOVED: PostMessage(WM_MOVE, 0, PackLParam(e.window.data1, e.window.data2)); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: Layout(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: case SDL_KEYUP: {
            // The player's own keys: full screen and back, a screenshot.
            // They never reach the game.
            const SDL_Keycode sym = e.key.keysym.sym;
            const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
            if (altEnter || sym == SDLK_F11) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) ToggleFullscreen();
                break;
            }
            if (sym == SDLK_F12) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) PostMessage(WM_OX_SCREENSHOT, 0, 0);
                break;
            }
            int vk = VirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
            if (!vk) break;
            detail::PostKey(vk, e.type == SDL_KEYDOWN, (e.key.keysym.mod & KMOD_ALT) != 0, e.key.repeat != 0);
            break;
        }
        case SDL_MOUSEMOTION: {
            int px, py;
            ToPicture(e.motion.x, e.motion.y, &px, &py);
            detail::PostMouseMove(px, py, OverClient(e.motion.x, e.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            bool dbl = down && e.button.clicks >= 2 && (e.button.clicks % 2) == 0;
            int px, py;
            ToPicture(e.button.x, e.button.y, &px, &py);
            LParam pos = PackLParam(px, py);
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
    WINDOW.wakeEvent = SDL_RegisterEvents(1);
    return true;
}

void Shutdown() {
    if (WINDOW.wrap) SDL_FreeSurface(WINDOW.wrap);
    WINDOW.wrap = nullptr;
    SDL_Quit();
}

bool CreateWindow(const std::string& title, int x, int y, int w, int h, bool visible, bool topmost) {
    // The window can be made larger than the picture (OX_SCALE starts it so);
    // the picture is shown scaled in it.
    Uint32 flags = (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    int factor = 1;
    ParseScale(std::getenv("OX_SCALE"), &factor, &WINDOW.scaleMode);
    // A larger window keeps the centre the engine chose for the picture.
    x = std::max(0, x - w * (factor - 1) / 2);
    y = std::max(0, y - h * (factor - 1) / 2);
    WINDOW.window = SDL_CreateWindow(title.c_str(), x, y, w * factor, h * factor, flags);
    if (!WINDOW.window) {
        std::fprintf(stderr, "ox: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(WINDOW.window, 1, 1);
    WINDOW.clientW = w;
    WINDOW.clientH = h;
    Layout();
    return true;
}

void DestroyWindow() {
    if (WINDOW.window) SDL_DestroyWindow(WINDOW.window);
    WINDOW.window = nullptr;
}

void SetTitle(const std::string& t) {
    if (WINDOW.window) SDL_SetWindowTitle(WINDOW.window, t.c_str());
}
void Raise() {
    if (!WINDOW.window) return;
    SDL_RestoreWindow(WINDOW.window);
    SDL_RaiseWindow(WINDOW.window);
}
void Minimize() {
    if (WINDOW.window) SDL_MinimizeWindow(WINDOW.window);
}
void SetFullscreen(bool on) {
    WINDOW.fullscreen = on;
    if (WINDOW.window) SDL_SetWindowFullscreen(WINDOW.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Layout();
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
    if (WINDOW.window) SDL_GetWindowPosition(WINDOW.window, x, y);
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
    e.type = WINDOW.wakeEvent;
    SDL_PushEvent(&e);
}

// The engine sees the picture as the client area at the window's position:
// screen coordinates it reads and sets are that origin plus picture pixels.
void CursorPos(int* x, int* y) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    if (!WINDOW.window) {
        *x = gx, *y = gy;
        return;
    }
    SDL_GetWindowPosition(WINDOW.window, &wx, &wy);
    int px, py;
    ToPicture(gx - wx, gy - wy, &px, &py);
    *x = wx + px;
    *y = wy + py;
}
bool SetCursor(int x, int y) {
    if (!WINDOW.window) return SDL_WarpMouseGlobal(x, y) == 0;
    int wx = 0, wy = 0, lx, ly;
    SDL_GetWindowPosition(WINDOW.window, &wx, &wy);
    ToWindow(x - wx, y - wy, &lx, &ly);
    SDL_WarpMouseInWindow(WINDOW.window, lx, ly);
    return true;
}
void ShowCur(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
void Clip(const Rect* r) {
    if (!WINDOW.window) return;
    if (!r) {
        SDL_SetWindowMouseRect(WINDOW.window, nullptr);
        return;
    }
    int wx, wy, x1, y1, x2, y2;
    SDL_GetWindowPosition(WINDOW.window, &wx, &wy);
    ToWindow(r->left - wx, r->top - wy, &x1, &y1);
    ToWindow(r->right - wx, r->bottom - wy, &x2, &y2);
    SDL_Rect rect{x1, y1, std::max(x2 - x1, 1), std::max(y2 - y1, 1)};
    SDL_SetWindowMouseRect(WINDOW.window, &rect);
}
void NoPicture() { SDL_ShowCursor(SDL_DISABLE); }

int Box(const std::string& text, const std::string& title, BoxKind kind, bool yesNo, const std::string&,
        const std::string&) {
    SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
    SDL_MessageBoxButtonData yn[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
                                     {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"}};
    SDL_MessageBoxData data{};
    data.flags = kind == BoxKind::Information ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
    data.window = WINDOW.window;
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
    // Through the game's own output when it is open; a terminal's bell is
    // the last resort (and heard only in a terminal).
    if (audio::PlayBeep()) return;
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
    if (!WINDOW.window) return DDERR_SURFACELOST;
    SDL_Surface* win = SDL_GetWindowSurface(WINDOW.window);
    if (!win) return DDERR_SURFACELOST;
    // A new surface may reuse the old one's memory and size with another
    // pixel format or row pitch: the wrapper is kept only for the same layout.
    if (!WINDOW.wrap || WINDOW.wrapPixels != s.pixels || WINDOW.wrap->w != s.width || WINDOW.wrap->h != s.height ||
        WINDOW.wrap->pitch != s.pitch || !SameFormat(WINDOW.wrapFormat, s.format)) {
        if (WINDOW.wrap) SDL_FreeSurface(WINDOW.wrap);
        Uint32 fmt = SDL_MasksToPixelFormatEnum(s.format.bitsPerPixel, s.format.rMask, s.format.gMask,
                                                s.format.bMask, 0);
        WINDOW.wrap = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels, s.width, s.height, s.format.bitsPerPixel, s.pitch, fmt);
        WINDOW.wrapPixels = s.pixels;
        WINDOW.wrapFormat = s.format;
        if (!WINDOW.wrap) return E_FAIL;
        SDL_SetSurfaceBlendMode(WINDOW.wrap, SDL_BLENDMODE_NONE);
    }
    SDL_Rect src{r.left, r.top, r.right - r.left, r.bottom - r.top};
    if (WINDOW.view.w == 0 || WINDOW.view.pictureW != src.w || WINDOW.view.pictureH != src.h) {
        WINDOW.view = PlacePicture(win->w, win->h, src.w, src.h, WINDOW.scaleMode);
    }
    if (WINDOW.view.x + WINDOW.view.w > win->w || WINDOW.view.y + WINDOW.view.h > win->h) Layout();
    int rc;
    const Viewport& v = WINDOW.view;
    if (v.w == src.w && v.h == src.h && v.x == 0 && v.y == 0 && win->w == src.w && win->h == src.h) {
        rc = SDL_BlitSurface(WINDOW.wrap, &src, win, nullptr);
    } else if (win->format->BytesPerPixel == 4 && win->format->Rmask == 0xFF0000 && win->format->Gmask == 0xFF00 &&
               win->format->Bmask == 0xFF) {
        // Scaled, or unscaled with bars: our own nearest-pixel scaler.
        if (SDL_MUSTLOCK(win)) SDL_LockSurface(win);
        detail::ScaleToXrgb(s, r, v, static_cast<uint8_t*>(win->pixels), win->w, win->h, win->pitch);
        if (SDL_MUSTLOCK(win)) SDL_UnlockSurface(win);
        rc = 0;
    } else {
        SDL_Rect dst{v.x, v.y, v.w, v.h};
        SDL_FillRect(win, nullptr, 0);
        rc = SDL_BlitScaled(WINDOW.wrap, &src, win, &dst);
    }
    if (rc != 0) return E_FAIL;
    return SDL_UpdateWindowSurface(WINDOW.window) == 0 ? 0 : E_FAIL;
}

// The display's refresh period, asked of SDL (60 Hz when it does not say).
double RefreshPeriodMs() {
    SDL_DisplayMode m;
    const int display = WINDOW.window ? SDL_GetWindowDisplayIndex(WINDOW.window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &m) == 0 && m.refresh_rate > 0)
        return 1000.0 / m.refresh_rate;
    return 1000.0 / 60.0;
}

void VBlank() {
    // The window surface is not synchronised with the display: presents are
    // paced to its refresh instead. Sleep until shortly before the frame is
    // due (a sleep may overrun by a millisecond or two), then spin the rest.
    const double period = RefreshPeriodMs();
    double now = detail::PreciseMs();
    if (WINDOW.nextFrameDue <= now || WINDOW.nextFrameDue - now > 2 * period) {
        // Late (or the clock jumped): start the rhythm again from now.
        WINDOW.nextFrameDue = now + period;
        return;
    }
    if (WINDOW.nextFrameDue - now > 2.0) SDL_Delay(static_cast<Uint32>(WINDOW.nextFrameDue - now - 2.0));
    while ((now = detail::PreciseMs()) < WINDOW.nextFrameDue) {
    }
    WINDOW.nextFrameDue += period;
}

bool DisplayMode(int, int, int bpp) { return bpp == 16 || bpp == 32; }
void RestoreMode() { SetFullscreen(false); }

void NotDefaultHandled(uint32_t) {}

const detail::BackendOps OPS{
    .name = "sdl",
    .kind = Backend::Sdl,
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
    .instanceLock = &desktop::INSTANCE_LOCK,
};

}  // namespace
}  // namespace platform::sdl

namespace platform::detail {
const BackendOps& WindowBackend() { return sdl::OPS; }
}  // namespace platform::detail
