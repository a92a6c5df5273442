// The Windows build has no synthesizer yet: FluidSynth is not cross-built for
// it. A song then opens as on a desktop without a SoundFont: the sequencer
// reports why and the game plays on without music.
#include "platform/audio/midi_mix.h"
#include "platform/audio/midi_synth.h"

namespace platform::mci::detail {

// No SoundFont is looked for beside a synthesizer that is not there.
std::vector<std::string> BuiltInSoundFonts() { return {}; }

bool PrepareSynth(int, std::string* why) {
    *why = "music is not played in the Windows build: it has no synthesizer";
    return false;
}

bool HasSynth() { return false; }
bool StartPlayer(const std::string&, int, uint64_t) { return false; }
int StopPlayer() { return 0; }
bool RenderAdd(int16_t*, int) { return false; }
int TotalTicks() { return 0; }

}  // namespace platform::mci::detail
