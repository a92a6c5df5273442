// The calls of oxMidi that screen set-up and the window procedure make
// (not part of the game's interface).
#pragma once

namespace oxMidi {

int Init();                             // open flag 0, repeat flag 1; returns 1
void SongEnded();                       // the song reached its end: restart or close

}  // namespace oxMidi
