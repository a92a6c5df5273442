// What every synthesizer behind the sequencer shares, so a song sounds the
// same through each: its gain, its chunk, the pedals lifted at a stop, the
// peak limiter its output goes through into the mix, and the reason given
// when no SoundFont loads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::mci::detail {

constexpr int kSynthChunk = 256;  // frames rendered between two looks at the player
constexpr int kSustainPedal = 64, kSostenutoPedal = 66;  // controller numbers
// FluidSynth's default gain (0.2) leaves a General MIDI song at moderate
// velocity some 15 dB under a full-volume sound effect; at 1.0 such a song
// peaks 4 to 12 dB below full scale. Dense loud chords then go past it, so
// the music's own limiter holds them under the ceiling instead of the
// mixer clipping them.
constexpr double kSynthGain = 1.0;

// Adds rendered stereo frames (full scale ±1) into 16-bit output through a
// peak limiter: the gain drops at once to what keeps a frame under the
// ceiling (about -1 dBFS) and recovers smoothly, both channels alike, so loud
// chords are turned down rather than cut off.
struct PeakLimiter {
    float gain = 1.0f;     // the limiter's gain now, 0..1
    float release = 0.0f;  // per frame: how much of the gain's dip is left

    // Full gain, recovering at the release time constant for `rate` Hz.
    void Reset(int rate);
    // Adds `frames` interleaved stereo frames of `in` into out, saturating.
    void Add(int16_t* out, const float* in, int frames);
};

// Adds `frames` stereo frames of a synthesizer into out, kSynthChunk frames at
// a time through the limiter: render(n) returns n interleaved frames (full
// scale +-1) it has just written, and songEnded() is asked after each chunk;
// true the first time it says so (the caller stops its player then, and the
// tail still sounds out through the release).
template <class Render, class SongEnded>
bool RenderChunks(int16_t* out, int frames, PeakLimiter& limiter, Render&& render, SongEnded&& songEnded) {
    bool ended = false;
    for (int done = 0; done < frames;) {
        const int n = frames - done < kSynthChunk ? frames - done : kSynthChunk;
        limiter.Add(out + done * 2, render(n), n);
        done += n;
        if (songEnded()) ended = true;
    }
    return ended;
}

// The SoundFonts this synthesizer looks for after $OX_SOUNDFONT, in order
// (each synthesizer's file gives its own).
std::vector<std::string> BuiltInSoundFonts();
// Whether the synthesizer running on `loaded` still serves: the list of
// candidates holds it. (SoundFontCandidates and the test override of the
// list are shared, in midi_mix.cpp.)
bool StillCandidate(const std::string& loaded, const std::vector<std::string>& candidates);

// The first candidate that is a regular file and that load(path) takes as a
// SoundFont, or "" when none is.
bool IsRegularFile(const std::string& path);
template <class Load>
std::string LoadFirstSoundFont(const std::vector<std::string>& candidates, Load&& load) {
    for (const std::string& c : candidates)
        if (IsRegularFile(c) && load(c)) return c;
    return std::string();
}

// "no General MIDI SoundFont found (…)" naming the candidates tried.
std::string NoSoundFontWhy(const std::vector<std::string>& tried);

}  // namespace platform::mci::detail
