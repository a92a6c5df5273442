// The operating-system stand-in the shell uses: backend choice, the one main
// window and its message queue, the thread's key state, the cursor, message
// boxes, the beep, the input-method switch, the single-instance lock, the
// millisecond clock and presenting a frame. Backends (sdl, headless) supply
// only what touches the outside world; the queue and key state are shared.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

struct Surface;

enum class Backend { Sdl, Headless, Web };  // Web: the page build's only window backend

// Chooses the backend from OX_PLATFORM (sdl|headless, default sdl). Returns
// false after one line on standard error when the name is unknown or the sdl
// backend cannot open a display. Idempotent.
bool Init();
// Shuts the backend down (closes the window, SDL_Quit). Safe to call twice.
void Shutdown();
Backend CurrentBackend();
bool IsHeadless();

// ---- main window ----------------------------------------------------------
// Frame metrics that the shell adds to the client size; our windows have
// decorations drawn by the window manager, so these are 0 except where a
// backend knows better.
struct FrameMetrics {
    int border, edge, dialogFrame, caption;  // widths / heights in pixels
};
FrameMetrics GetFrameMetrics();
void GetScreenSize(int* width, int* height);

// Creates the main window (handle 1). titleSjis is a Shift-JIS string.
// Returns false when the window cannot be created.
bool CreateMainWindow(const char* titleSjis, int x, int y, int clientWidth, int clientHeight,
                      bool visible, bool topmost);
bool HasMainWindow();
void SetWindowProc(WindowProc proc);
// Destroys the main window; WM_DESTROY is sent to the window procedure.
void DestroyMainWindow();
void SetWindowTitle(const char* titleSjis);
void BringWindowToFront();
void MinimizeWindow();
// Full-screen presentation on/off (sdl: borderless desktop full screen, scaled).
void SetFullscreen(bool on);
// Client-area top-left corner in screen coordinates.
void GetClientOrigin(int* x, int* y);

// ---- messages -------------------------------------------------------------
// Takes one message without waiting (pumping backend events first). Updates
// the thread's key state from key messages as they leave the queue.
bool PeekMessage(Msg* out);
// Blocks until a message is queued (headless: runs the pump hook once).
void WaitMessage();
void PostMessage(uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int code);
// Calls the window procedure directly (message boxes' loops, Dispatch).
LResult SendMessage(uint32_t message, WParam wParam, LParam lParam);
LResult DispatchMessage(const Msg& msg);
// What the system does with a message the engine passes on.
LResult DefWindowProc(uint32_t message, WParam wParam, LParam lParam);
size_t QueuedMessageCount();

// The thread's key state: true while a key-down for vk has been taken from the
// queue and its key-up not yet (also VK_LBUTTON / VK_RBUTTON).
bool IsKeyDown(int vk);

// ---- cursor -----------------------------------------------------------------
// Show/hide counter semantics: returns the new display count (>= 0 visible).
int ShowCursor(bool show);
bool IsCursorVisible();
void GetCursorPos(int* x, int* y);  // screen coordinates
bool SetCursorPos(int x, int y);    // screen coordinates
void ClipCursor(const Rect* rect);  // nullptr frees
bool GetCursorClip(Rect* rect);     // false when not confined
void RemoveCursorPicture();         // WM_SETCURSOR in full screen: no picture

// ---- boxes, beep, IME ---------------------------------------------------------
enum class BoxKind { Information, Warning, Question };
// Shows a modal box; returns IDOK, IDYES or IDNO. Text and title are Shift-JIS.
// yesNo selects the Yes/No buttons. Headless: text to stderr, answer scripted.
int MessageBox(const char* textSjis, const char* titleSjis, BoxKind kind, bool yesNo);
void Beep();
void EnableIME(bool on);
bool IsIMEEnabled();

// ---- single instance ----------------------------------------------------------
// Takes the lock named after name (Shift-JIS). Returns 1 when this is the only
// instance; 0 when another copy holds it (that copy has been asked to raise
// its window).
int AcquireInstanceLock(const char* nameSjis);
void ReleaseInstanceLock();

// ---- clock ---------------------------------------------------------------------
// Milliseconds since program start, unsigned 32-bit (headless: set by the caller).
uint32_t TimeMs();
void SleepMs(uint32_t ms);

// ---- display -----------------------------------------------------------------
// The desktop's pixel layout: OX_DEPTH = 16 (5-6-5, default), 15 (5-5-5,
// reported as 16 bits), 24 or 32.
struct DesktopFormat {
    int bitsPerPixel;  // 16, 24 or 32 (15 is reported as 16)
    uint32_t rMask, gMask, bMask;
};
DesktopFormat GetDesktopFormat();
// Full-screen display modes: 16 and 32 bits are accepted, others refused.
// The mode accepted stays in force until RestoreDisplayMode.
bool SetDisplayMode(int width, int height, int bpp);
void RestoreDisplayMode();
// Bits per pixel of the display as it is now: the depth of the full-screen
// mode in force, else the desktop's.
int DisplayDepth();
// Shows the frame: the source rectangle of surface goes to the client area.
// Returns 0 or an error code.
int32_t PresentFrame(const Surface& surface, const Rect& source);
// Waits for the start of the vertical blank; where the display does not pace
// presents, sleeps so that frames come at about 60 per second.
void WaitForVerticalBlank();
uint64_t PresentCount();

}  // namespace platform
