// Placeholder until the joystick module lands.
#include "engine/input/joystick.h"
namespace oxJoystick {
void Init() {}
}
