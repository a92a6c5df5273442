// oxMidi: one MIDI song at a time through the sequencer's command strings.
#pragma once

namespace oxMidi {

int Init();
void SongEnded();
int IsOpen();

}  // namespace oxMidi
