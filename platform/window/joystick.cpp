// The joystick read shared by the backends: checks the request, asks the
// backend for the raw state and fills the record as its flags ask, with the
// dead zone applied where wanted.
#include "platform/joystick.h"

#include <bit>
#include <cstring>

#include "platform/window/backend.h"
#include "platform/window/joystick_backend.h"

namespace platform::joystick {
namespace {

uint32_t ApplyDeadZone(uint32_t p) {
    uint32_t d = p > kCentre ? p - kCentre : kCentre - p;
    return d < kDeadZone ? kCentre : p;
}

void ClearReadings(Position* out) {
    uint32_t size = out->size, flags = out->flags;
    std::memset(out, 0, sizeof *out);
    out->size = size;
    out->flags = flags;
}

}  // namespace

uint32_t GetPosition(int id, Position* out) {
    if (!out) return JOYERR_PARMS;
    if (out->size != sizeof(Position)) return JOYERR_PARMS;  // not ours to write
    ClearReadings(out);
    if (id != 0 && id != 1) return JOYERR_PARMS;

    detail::RawState raw{};
    if (!platform::detail::Started().joystick->read(id, &raw)) return JOYERR_UNPLUGGED;

    uint32_t* fields[6] = {&out->x, &out->y, &out->z, &out->r, &out->u, &out->v};
    const uint32_t wanted[6] = {JOY_RETURNX, JOY_RETURNY, JOY_RETURNZ, JOY_RETURNR, JOY_RETURNU, JOY_RETURNV};
    for (int a = 0; a < 6; ++a) {
        if (!(out->flags & wanted[a])) continue;
        uint32_t p = raw.axes[a] > 65535 ? 65535 : raw.axes[a];
        *fields[a] = (out->flags & JOY_USEDEADZONE) ? ApplyDeadZone(p) : p;
    }
    if (out->flags & JOY_RETURNBUTTONS) {
        out->buttons = raw.buttons;
        out->buttonCount = static_cast<uint32_t>(std::popcount(raw.buttons));
    }
    return JOYERR_NOERROR;
}

uint32_t ConfigChanged() {
    platform::detail::Started().joystick->rescan();
    return JOYERR_NOERROR;
}

int LoadMappings(const std::string& hostPath) { return platform::detail::Started().joystick->loadMappings(hostPath); }

}  // namespace platform::joystick
