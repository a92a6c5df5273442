/*
 * Brings a synthesizer's float output into the 16-bit mix and decides which SoundFont files may be
 * tried. The limiter carries its gain from one call to the next, so Reset must set the rate's
 * release factor before the first Add. The candidate list is rebuilt on each request, from the
 * environment and the built-in paths, unless a test list is in force.
 */
#include "platform/audio/midi_mix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/midi_synth.h"

namespace platform::mci::detail {
namespace {

struct CandidateList {
    bool forTest = false;             // SetSoundFontCandidatesForTest in force
    std::vector<std::string> paths;   // its list
};
CandidateList CANDIDATES;

constexpr float kCeiling = 29000.0f;     // the limiter's output never exceeds it
constexpr double kReleaseSeconds = 0.2;  // the limiter's gain recovers with this time constant

int16_t Saturate(int v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

}  // namespace

void PeakLimiter::Reset(int rate) {
    gain = 1.0f;
    // At 44100 Hz this is exp(-1/8820), so about 37% of a dip is left after 0.2 seconds. The rate
    // must be above 0.
    release = static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * rate)));
}

void PeakLimiter::Add(int16_t* out, const float* in, int frames) {
    float g = gain;
    for (int i = 0; i < frames; ++i) {
        const float l = in[2 * i] * 32767.0f, r = in[2 * i + 1] * 32767.0f;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        g = 1.0f - (1.0f - g) * release;
        // Recovery comes first, so this cut has the last word on the frame: a peak of 58000 gives
        // a gain of 0.5 at once.
        if (peak * g > kCeiling) g = kCeiling / peak;
        // The ceiling bounds only the music; its sum with what out already holds can still pass 16
        // bits.
        out[2 * i] = Saturate(out[2 * i] + static_cast<int>(std::lrint(l * g)));
        out[2 * i + 1] = Saturate(out[2 * i + 1] + static_cast<int>(std::lrint(r * g)));
    }
    gain = g;
}

std::vector<std::string> SoundFontCandidates() {
    if (CANDIDATES.forTest) return CANDIDATES.paths;
    std::vector<std::string> list;
    // A variable set to an empty string counts as unset.
    if (const char* env = std::getenv("OX_SOUNDFONT"); env && *env) list.push_back(env);
    for (std::string& p : BuiltInSoundFonts()) list.push_back(std::move(p));
    return list;
}

void SetSoundFontCandidatesForTest(const std::vector<std::string>& paths) {
    CANDIDATES.forTest = true;
    CANDIDATES.paths = paths;
}

void UseSystemSoundFonts() {
    CANDIDATES.forTest = false;
    CANDIDATES.paths.clear();
}

bool StillCandidate(const std::string& loaded, const std::vector<std::string>& candidates) {
    return std::find(candidates.begin(), candidates.end(), loaded) != candidates.end();
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes, while a directory or
    // missing path does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string NoSoundFontWhy(const std::vector<std::string>& tried) {
    std::string list;
    for (const std::string& c : tried) list += (list.empty() ? "" : ", ") + c;
    return "no General MIDI SoundFont found (set OX_SOUNDFONT; looked for " +
           (list.empty() ? std::string("nothing") : list) + ")";
}

}  // namespace platform::mci::detail
