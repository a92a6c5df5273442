// The MIDI mapper: Windows' default MIDI output, through midiOutOpen.
#include <windows.h>
#include <mmsystem.h>

#include "platform/windows/midi_out.h"

namespace platform::windows {
namespace {

// Keeps one shared handle to the default MIDI output, where null means closed: Open returns early
// when it is set, and Send and Close do nothing when it is null.
HMIDIOUT MAPPER = nullptr;

bool Open(std::string* why) {
    if (MAPPER) return true;
    const MMRESULT r = midiOutOpen(&MAPPER, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    if (r == MMSYSERR_NOERROR) return true;
    MAPPER = nullptr;
    // Starts empty so that a failed text lookup leaves "failed" in the message.
    char text[MAXERRORLENGTH] = "";
    midiOutGetErrorTextA(r, text, sizeof text);
    *why = std::string("no MIDI output (midiOutOpen on the MIDI mapper: ") + (text[0] ? text : "failed") + ")";
    return false;
}

void Send(uint32_t message) {
    if (MAPPER) midiOutShortMsg(MAPPER, message);
}

void Close() {
    if (!MAPPER) return;
    // Turns off notes still sounding while the handle is valid.
    midiOutReset(MAPPER);
    midiOutClose(MAPPER);
    MAPPER = nullptr;
}

}  // namespace

const MidiOut MAPPER_OUT{.open = Open, .send = Send, .close = Close};

}  // namespace platform::windows
