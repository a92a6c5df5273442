// Echo effects as far as playback needs them.
#pragma once

namespace oxSound {

// Starts the echo of obj from an in-turn play with index -2 (playKind 0
// one-shot, 1 looping), before that play sounds. Echoes are not built yet:
// this does nothing, and the play that follows sounds once.
void StartEcho(int obj, int playKind);

}  // namespace oxSound
