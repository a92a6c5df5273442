// The headless backend's sibling tables, which its backend table points at.
#pragma once
#include "platform/audio/audio_backend.h"
#include "platform/window/backend.h"
#include "platform/window/joystick_backend.h"

namespace platform::headless {

extern const audio::detail::AudioOps AUDIO_OUTPUT;
extern const joystick::detail::JoystickOps JOYSTICKS;

}  // namespace platform::headless
