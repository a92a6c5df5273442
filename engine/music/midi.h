// oxMidi: one MIDI song at a time through the sequencer's command strings,
// always under the alias midi, restarted at its end while the repeat flag is set.
#pragma once
#include <cstdint>

namespace oxMidi {

// Plays name (relative to the program folder), repeating when repeat is 1.
// Returns the last command's result (0 success); MCIERR_PARAM_OVERFLOW, with
// nothing sent and the flags untouched, when folder and name do not fit the
// 256-byte command.
uint32_t Play(const char* name, int repeat);
void Stop();                            // stop and close when a song is open
void Close();                           // stop and close whatever the open flag says
void EndRepeat();                       // the current pass is the last
int IsOpen();                           // the open flag

}  // namespace oxMidi
