// The sequencer's synthesizer: one FluidSynth instance with the system's
// General MIDI SoundFont, kept for the life of the process, and the player of
// the open song. The sequencer calls these with the device lock held, except
// PrepareSynth, which loads outside it so the mixer never waits on a load.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::mci::detail {

// The SoundFonts looked for, in order: $OX_SOUNDFONT, then the system's.
std::vector<std::string> SoundFontCandidates();
// Tests: look only at these (an empty list finds nothing); UseSystemSoundFonts
// goes back to the normal order.
void SetSoundFontCandidatesForTest(const std::vector<std::string>& paths);
void UseSystemSoundFonts();

// Makes sure a synthesizer runs at `rate` Hz with a SoundFont loaded. Returns
// false with *why set when no SoundFont can be loaded.
bool PrepareSynth(int rate, std::string* why);
bool HasSynth();

// A new player for the standard MIDI file in `song`, playing from `fromTick`;
// songTicks is the song's length as the file check read it (a synthesizer
// whose own count cannot be trusted ends the song there). False when the
// player cannot be made.
bool StartPlayer(const std::string& song, int fromTick, uint64_t songTicks);
// Stops and frees the player and releases every sounding note; returns the
// tick it had reached (0 without a player).
int StopPlayer();
// Adds `frames` stereo frames of the synthesizer's output into out,
// saturating. Returns true when the player reached the song's last event
// during this call (the player is then stopped and the notes released).
bool RenderAdd(int16_t* out, int frames);
// Ticks of the song's last event (0 until the player has read the file).
int TotalTicks();

}  // namespace platform::mci::detail
