// Placeholder until the MIDI module lands.
#include "engine/music/midi.h"
namespace oxMidi {
int Init() { return 1; }
void SongEnded() {}
int IsOpen() { return 0; }
}  // namespace oxMidi
