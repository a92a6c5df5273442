// oxMidi: the song's open and repeat flags and the command strings that drive
// the sequencer. The window procedure calls SongEnded when a "play … notify"
// has finished and the sequencer reports the song stopped.
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"

#include <cstdio>

#include "engine/system/system.h"
#include "platform/sequencer.h"

namespace oxMidi {
namespace {

struct MidiState {
    int open;    // 1 from Play until the module closes the song
    int repeat;  // 1 restarts the song at its end
};
MidiState MIDI;

uint32_t Send(const char* command) { return platform::mci::SendString(command, nullptr, 0); }

}  // namespace

int Init() {
    MIDI.open = 0;
    MIDI.repeat = 1;
    return 1;
}

uint32_t Play(const char* name, int repeat) {
    // The program folder comes back empty when it is too long for a path:
    // then no command can hold it either.
    const char* folder = oxSystem::GetPath(0);
    char command[256];
    int n = std::snprintf(command, sizeof command, "open \"%s%s\" type sequencer alias midi", folder, name ? name : "");
    // A cut-off path would open some other file, or none: refuse instead.
    if (!*folder || n < 0 || static_cast<size_t>(n) >= sizeof command) return platform::mci::MCIERR_PARAM_OVERFLOW;
    if (MIDI.open) Stop();
    Send(command);
    Send("seek midi to start");
    uint32_t result = Send("play midi notify");
    MIDI.open = 1;
    MIDI.repeat = repeat;
    return result;
}

void Stop() {
    if (!MIDI.open) return;
    Send("stop midi");
    Send("close midi");
    MIDI.open = 0;
}

void Close() {
    Send("stop midi");
    Send("close midi");
}

void EndRepeat() { MIDI.repeat = 0; }

void SongEnded() {
    if (MIDI.repeat) {
        Send("seek midi to start");
        Send("play midi notify");
    } else {
        Stop();
    }
}

int IsOpen() { return MIDI.open; }

}  // namespace oxMidi
