// Web joysticks: the browser's Gamepad API in the engine's two slots. A slot
// keeps its pad until that pad is unplugged; a new pad takes the first free
// slot, in the browser's own order, as on the desktop. Axes -1..1 become
// 0-65535 (a reading that is not a number stays at the centre); buttons
// pressed set bits.
#include <emscripten.h>

#include "platform/web/web_tables.h"

namespace platform::joystick::detail {
namespace {

// Fills axes[6] and *buttons of slot `slot`; 0 when no pad is there. The
// slots live beside the page's pads: the pad object a slot took (the
// browser keeps one per connection) and its index.
EM_JS(int, ReadPad, (int slot, uint32_t* axes, uint32_t* buttons), {
    const nav = globalThis.navigator;
    const list = nav && nav.getGamepads ? Array.from(nav.getGamepads()) : [];
    const pads = list.filter((p) => p && p.connected);
    const slots = Module.oxPadSlots || (Module.oxPadSlots = [null, null]);
    const same = (a, b) => a.index === b.index && a.id === b.id;
    for (let s = 0; s < 2; ++s)
        if (slots[s] && !pads.some((p) => same(p, slots[s]))) slots[s] = null;
    for (const p of pads) {
        if (slots.some((t) => t && same(t, p))) continue;
        const free = slots.indexOf(null);
        if (free < 0) break;
        slots[free] = {index: p.index, id: p.id};
    }
    const taken = slots[slot];
    const p = taken && pads.find((q) => same(q, taken));
    if (!p) return 0;
    for (let a = 0; a < 6; ++a) {
        const v = a < p.axes.length ? Number(p.axes[a]) : 0;
        const c = Number.isFinite(v) ? Math.max(-1, Math.min(1, v)) : 0;
        HEAPU32[(axes >> 2) + a] = Math.round((c + 1) * 32767.5);
    }
    let bits = 0;
    for (let b = 0; b < Math.min(32, p.buttons.length); ++b)
        if (p.buttons[b] && p.buttons[b].pressed) bits |= (1 << b);
    HEAPU32[buttons >> 2] = bits >>> 0;
    return 1;
});

void NoRescan() {}
int NoMappings(const std::string&) { return 0; }

}  // namespace

bool WebRead(int id, RawState* out) {
    if (id != 0 && id != 1) return false;
    return ReadPad(id, out->axes, &out->buttons) != 0;
}

}  // namespace platform::joystick::detail

namespace platform::web {
const joystick::detail::JoystickOps JOYSTICKS{
    .read = joystick::detail::WebRead,
    .rescan = joystick::detail::NoRescan,
    .loadMappings = joystick::detail::NoMappings,
};
}  // namespace platform::web
