// Windows' MIDI output as the Windows build's synthesizer: the song's channel
// messages go to a MIDI device (the MIDI mapper) at the times the engine's
// own sample clock reaches them. Kept apart from <windows.h>.
#pragma once
#include <cstdint>
#include <string>

namespace platform::windows {

// A MIDI output: open, send one short message (status | data1 << 8 |
// data2 << 16, as midiOutShortMsg takes it), close.
struct MidiOut {
    bool (*open)(std::string* why);  // false with why set when there is no device
    void (*send)(uint32_t message);
    void (*close)();
};
// The MIDI mapper through midiOutOpen.
extern const MidiOut MAPPER_OUT;
// Tests: play through `out` (a recording stand-in) in place of the mapper;
// nullptr goes back to the mapper. Closes the device in use first.
void SetMidiOutForTest(const MidiOut* out);

}  // namespace platform::windows
