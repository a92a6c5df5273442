// The table a backend fills in: only what touches the outside world. The
// message queue, key state, cursor bookkeeping and clock live in shared code.
// A backend plugs in here and nowhere else: its table names every slot
// (designated initialisers, in declaration order), and the sibling tables
// below (sound output, joysticks, instance lock) hang from it, so the shared
// layer never asks which backend or platform it runs on.
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/surface.h"

namespace platform::audio::detail {
struct AudioOps;  // audio/audio_backend.h
}
namespace platform::joystick::detail {
struct JoystickOps;  // window/joystick_backend.h
}

namespace platform::detail {

// The single-instance lock as one backend keeps it.
struct InstanceLockOps {
    // 1 when this is the first copy; 0 when another copy holds the lock (it
    // is asked to raise its window).
    int (*acquire)(const char* nameSjis);
    void (*release)();
    // Raises the window when a second copy has knocked on the lock.
    void (*pollKnocks)();
    int (*raiseRequests)();  // knocks received so far (tests of the lock)
};
// Always had, as where each copy is a program of its own (a page, a test).
extern const InstanceLockOps PROCESS_LOCK;

struct BackendOps {
    const char* name;  // as OX_PLATFORM names it
    Backend kind;
    bool (*init)();  // false after one line on stderr  // false after one line on stderr
    void (*shutdown)();
    bool (*createWindow)(const std::string& titleUtf8, int x, int y, int w, int h, bool visible, bool topmost);
    void (*destroyWindow)();
    void (*setTitle)(const std::string& titleUtf8);
    void (*raise)();
    void (*minimize)();
    void (*setFullscreen)(bool on);
    void (*getScreenSize)(int* w, int* h);
    void (*getClientOrigin)(int* x, int* y);
    // Turns outside events into messages (PostMessage); wait blocks for one.
    void (*pump)();
    void (*waitEvent)();
    void (*wake)();  // makes waitEvent return (from any thread)
    void (*getCursorPos)(int* x, int* y);
    bool (*setCursorPos)(int x, int y);
    void (*showCursor)(bool visible);
    void (*clipCursor)(const Rect* rect);
    void (*removeCursorPicture)();
    int (*messageBox)(const std::string& textUtf8, const std::string& titleUtf8, BoxKind kind, bool yesNo,
                      const std::string& textSjis, const std::string& titleSjis);
    void (*beep)();
    void (*enableIME)(bool on);
    uint32_t (*timeMs)();
    int32_t (*present)(const Surface& surface, const Rect& source);
    void (*waitVBlank)();
    bool (*setDisplayMode)(int w, int h, int bpp);
    void (*restoreDisplayMode)();
    // False when waitEvent returns at once (a scripted run): the message wait
    // then does not step on the clock for a song playing in silence.
    bool waitBlocks;
    // Told of each message the window procedure passes to DefWindowProc.
    void (*defaultHandled)(uint32_t message);
    const audio::detail::AudioOps* audio;
    const joystick::detail::JoystickOps* joystick;
    const InstanceLockOps* instanceLock;
};

// The build's window backend (sdl natively, web in a page): which one is
// chosen by the folder the build compiles.
const BackendOps& WindowBackend();
const BackendOps& HeadlessBackend();
// The started backend; the headless table (which touches nothing outside)
// before Init and after Shutdown.
const BackendOps& Ops();
// The started backend, starting the one OX_PLATFORM names when the program
// has not called Init (a library caller may go straight to a joystick read).
const BackendOps& Started();

// Empties the queue and clears key state and cursor counting (headless reset).
void ResetSharedState();
// Milliseconds since the first call (program start, in practice).
uint32_t MonotonicMs();
// The same clock in fractions of a millisecond (for pacing frames).
double PreciseMs();
// Raw pixels of a surface as 0x00RRGGBB (for presenting and captures).
void SurfaceToRgb(const Surface& surface, const Rect& source, uint32_t* out);

// Two 16-bit halves as a message's lParam, lo in the low word.
inline LParam PackLParam(int lo, int hi) {
    return static_cast<LParam>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}
// Posts a key going down or up as the window sees it: Alt combinations and
// F10 are system keys; the lParam carries a repeat count of 1, Alt, the
// repeat and the key-up bits.
void PostKey(int vk, bool down, bool alt, bool repeat);
// Posts a mouse move to picture pixel (x, y). Over the client area the
// cursor's shape is asked for first, so the window can take the picture
// away in full screen.
void PostMouseMove(int x, int y, bool overClient);

}  // namespace platform::detail
