// What a joystick backend reports: raw positions and buttons of one slot.
// Shared code (joystick.cpp) turns them into a position record.
#pragma once
#include <cstdint>
#include <string>

namespace platform::joystick::detail {

struct RawState {
    uint32_t axes[6];  // x, y, z, r, u, v: 0-65535, centre about 32767
    uint32_t buttons;  // bit n - 1 = button n down
};

// Fills *out for slot id (0 or 1); false when nothing is attached there or the
// device cannot be read.
bool SdlRead(int id, RawState* out);
void SdlRescan();
int SdlLoadMappings(const std::string& hostPath);

bool HeadlessRead(int id, RawState* out);
// The web build's, in place of SdlRead (the browser rescans and maps pads itself).
bool WebRead(int id, RawState* out);

}  // namespace platform::joystick::detail
