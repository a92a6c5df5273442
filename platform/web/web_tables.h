// The web backend's sibling tables, which its backend table points at, and
// the calls its parts make of each other.
#pragma once
#include "platform/audio/audio_backend.h"
#include "platform/window/joystick_backend.h"

namespace platform::web {

extern const audio::detail::AudioOps AUDIO_OUTPUT;
extern const joystick::detail::JoystickOps JOYSTICKS;

// Starts an audio context the browser holds suspended until the page is used.
void ResumeAudio();

}  // namespace platform::web

namespace platform::joystick::detail {
// The gamepads the browser reports (it rescans and maps pads itself).
bool WebRead(int id, RawState* out);
}  // namespace platform::joystick::detail
