// Headless joysticks: what the test says the two devices report.
#include "platform/headless/headless_tables.h"
#include "platform/joystick.h"

namespace platform::joystick {
namespace {

struct HeadlessPad {
    bool attached;     // plugged in
    uint32_t axes[6];  // 0-65535
    uint32_t buttons;  // bit n - 1 = button n
};
// Zeroed at start, so axes read 0 rather than kCentre until Plug or Reset has run.
HeadlessPad PADS[2];

HeadlessPad* Slot(int id) { return id == 0 || id == 1 ? &PADS[id] : nullptr; }

}  // namespace

namespace headless {

void Reset() {
    for (int id = 0; id < 2; ++id) Plug(id, false);
}

// Plugging in or out also centres the axes and releases the buttons, so a test sets those after
// this call, not before.
void Plug(int id, bool attached) {
    HeadlessPad* p = Slot(id);
    if (!p) return;
    p->attached = attached;
    for (uint32_t& a : p->axes) a = kCentre;
    p->buttons = 0;
}

void SetAxes(int id, uint32_t x, uint32_t y) {
    if (HeadlessPad* p = Slot(id)) {
        p->axes[0] = x;
        p->axes[1] = y;
    }
}

// Replaces the whole mask rather than adding to it: buttons 1 and 3 held together are 1 + 4 = 5.
void SetButtons(int id, uint32_t buttons) {
    if (HeadlessPad* p = Slot(id)) p->buttons = buttons;
}

}  // namespace headless

namespace {

// False for an unknown id or an unplugged pad, with *out left untouched.
bool ReadPad(int id, detail::RawState* out) {
    HeadlessPad* p = Slot(id);
    if (!p || !p->attached) return false;
    for (int a = 0; a < 6; ++a) out->axes[a] = p->axes[a];
    out->buttons = p->buttons;
    return true;
}
void NoRescan() {}
int NoMappings(const std::string&) { return 0; }

}  // namespace
}  // namespace platform::joystick

namespace platform::headless {
const joystick::detail::JoystickOps JOYSTICKS{
    .read = joystick::ReadPad,
    .rescan = joystick::NoRescan,
    .loadMappings = joystick::NoMappings,
};
}  // namespace platform::headless
