// The echo start, called by playback for an in-turn play with index -2.
#pragma once

namespace oxSound {

// Starts the echo of obj before the in-turn play that sounds it first
// (playKind 0 one-shot, 1 looping): frequency, pan and volume of every mix
// back to their start values, the echo counter at 1, the pan sweep's
// direction chosen at random.
void StartEcho(int obj, int playKind);

}  // namespace oxSound
