// The joystick module's records, which the tests read (not part of the
// game's interface).
#pragma once

namespace oxJoystick {

// One joystick's time-based values.
struct JoystickState {
    float analogX, analogY;  // -100 … 100, driven by Analog
    float axisRate;          // units per second the analog values move
    float holds[4];          // buttons 1-4: 0 … 100, driven by ButtonHold(s)
    float buttonRate;        // units per second the hold values grow
    int edges[4];            // buttons 1-4: edge state code
};

// The module's records (read by the tests).
const JoystickState& State(int j);

}  // namespace oxJoystick
