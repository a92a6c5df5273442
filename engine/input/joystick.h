// oxJoystick: joysticks 0 and 1 read on demand.
#pragma once

namespace oxJoystick {

void Init();

}  // namespace oxJoystick
