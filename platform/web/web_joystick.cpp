// Web joysticks: the browser's Gamepad API, the first two pads in the
// engine's two slots. Axes -1..1 become 0-65535; buttons pressed set bits.
#include <emscripten.h>

#include "platform/common/joystick_backend.h"

namespace platform::joystick::detail {
namespace {

// Fills axes[6] and *buttons of pad `id`; 0 when no pad is there.
EM_JS(int, ReadPad, (int id, uint32_t* axes, uint32_t* buttons), {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const p = pads[id];
    if (!p || !p.connected) return 0;
    for (let a = 0; a < 6; ++a) {
        const v = a < p.axes.length ? p.axes[a] : 0;
        const c = Math.max(-1, Math.min(1, v));
        HEAPU32[(axes >> 2) + a] = Math.round((c + 1) * 32767.5);
    }
    let bits = 0;
    for (let b = 0; b < Math.min(32, p.buttons.length); ++b)
        if (p.buttons[b].pressed) bits |= (1 << b);
    HEAPU32[buttons >> 2] = bits >>> 0;
    return 1;
});

}  // namespace

bool WebRead(int id, RawState* out) {
    if (id != 0 && id != 1) return false;
    return ReadPad(id, out->axes, &out->buttons) != 0;
}

}  // namespace platform::joystick::detail
