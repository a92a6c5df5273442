// What a backend's joysticks report: raw positions and buttons of one slot.
// Shared code (joystick.cpp) turns them into a position record; the backend
// table points at the backend's JoystickOps.
#pragma once
#include <cstdint>
#include <string>

namespace platform::joystick::detail {

struct RawState {
    uint32_t axes[6];  // x, y, z, r, u, v: 0-65535, centre about 32767
    uint32_t buttons;  // bit n - 1 = button n down
};

struct JoystickOps {
    // Fills *out for slot id (0 or 1); false when nothing is attached there or
    // the device cannot be read.
    bool (*read)(int id, RawState* out);
    void (*rescan)();  // forgets the devices so the next read finds them again
    // Adds the controller mappings of a file; how many (0 for none or no file).
    int (*loadMappings)(const std::string& hostPath);
};

}  // namespace platform::joystick::detail
