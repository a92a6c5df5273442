// The system beep: a short tone mixed into the open output like any sound,
// so that it is heard wherever the game's sound is (a terminal's bell is not
// there when the game was started from a desktop).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio.h"
#include "platform/audio/audio_backend.h"

namespace platform::audio {
namespace {

constexpr double kToneHz = 880;
constexpr double kLengthS = 0.15;
constexpr double kAttackS = 0.005;  // no click at the start
constexpr double kPeak = 0.35;      // of full scale: about -9 dBFS

Buffer BEEP = 0;  // the last beep's buffer (gone with the device)

}  // namespace

std::vector<int16_t> BeepSamples(int rate) {
    const int n = static_cast<int>(rate * kLengthS);
    std::vector<int16_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Rises over the attack, then dies away to silence at the end.
        const double envelope = std::min(1.0, t / kAttackS) * (1.0 - t / kLengthS) * (1.0 - t / kLengthS);
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(32767 * kPeak * envelope * std::sin(2 * std::numbers::pi * kToneHz * t)));
    }
    return out;
}

bool PlayBeep() {
    const int rate = OutputRate();
    if (rate <= 0) return false;
    ReleaseBuffer(BEEP);  // handles are never reused: a stale one is ignored
    BEEP = 0;
    const std::vector<int16_t> tone = BeepSamples(rate);
    const uint32_t bytes = static_cast<uint32_t>(tone.size() * sizeof(int16_t));
    const WaveFormat mono16{kFormatPcm, 1, static_cast<uint32_t>(rate), static_cast<uint32_t>(rate) * 2, 2, 16, 0};
    Buffer b = 0;
    if (!detail::MakeBuffer(mono16, reinterpret_cast<const uint8_t*>(tone.data()), bytes, &b)) return false;
    if (Play(b, 0) != kOk) {
        ReleaseBuffer(b);
        return false;
    }
    BEEP = b;
    return true;
}

}  // namespace platform::audio
