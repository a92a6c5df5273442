// The web build's synthesizer: none yet. FluidSynth is not built for the
// page, so every song fails to open with a reason the game can show, and
// the rest of the sequencer (its clock, its errors) works as on the desktop.
#include <cstdio>

#include "platform/common/midi_synth.h"

namespace platform::mci::detail {
namespace {
struct NoSynth {
    bool testCandidates = false;          // SetSoundFontCandidatesForTest in force
    std::vector<std::string> candidates;  // its list
    bool told = false;                    // the console has been told once
};
NoSynth SYN;
}  // namespace

std::vector<std::string> SoundFontCandidates() {
    if (SYN.testCandidates) return SYN.candidates;
    return {"/ox/sounds/TimGM6mb.sf2"};
}
void SetSoundFontCandidatesForTest(const std::vector<std::string>& paths) {
    SYN.testCandidates = true;
    SYN.candidates = paths;
}
void UseSystemSoundFonts() {
    SYN.testCandidates = false;
    SYN.candidates.clear();
}

bool PrepareSynth(int, std::string* why) {
    *why = "this web build has no MIDI synthesizer (FluidSynth is not built for the page yet)";
    if (!SYN.told) std::fprintf(stderr, "ox: %s\n", why->c_str());
    SYN.told = true;
    return false;
}
bool HasSynth() { return false; }
bool StartPlayer(const std::string&, int) { return false; }
int StopPlayer() { return 0; }
bool RenderAdd(int16_t*, int) { return false; }
int TotalTicks() { return 0; }

}  // namespace platform::mci::detail
