// The headless audio output: no thread and no sound card. The output exists
// at 44100 Hz and moves only when a test mixes a number of frames.
#include <algorithm>
#include <atomic>

#include "platform/audio/audio_backend.h"
#include "platform/faults.h"
#include "platform/headless/headless_tables.h"

namespace platform::audio {
namespace detail {
namespace {

std::atomic<bool> LOST{false};  // the output went away; cleared by closing or opening
std::vector<int16_t> LAST_SYSTEM_SOUND;  // what the last system sound mixed

bool Open(int* rate) {
    if (faults::Hit("sound.device")) return false;
    LOST = false;
    *rate = 44100;
    return true;
}

void Close() { LOST = false; }

// No clock to wait on: the mix runs for the sound's length at once.
void PlayToEnd(Buffer b, uint64_t outFrames, uint64_t) {
    LAST_SYSTEM_SOUND.clear();
    for (uint64_t done = 0; done < outFrames && IsPlaying(b);) {
        int n = int(std::min<uint64_t>(outFrames - done, 4096));
        std::vector<int16_t> part = HeadlessMix(n);
        LAST_SYSTEM_SOUND.insert(LAST_SYSTEM_SOUND.end(), part.begin(), part.end());
        done += uint64_t(n);
    }
}

}  // namespace
}  // namespace detail

std::vector<int16_t> HeadlessMix(int frames) {
    std::vector<int16_t> out(frames > 0 ? size_t(frames) * 2 : 0);
    if (!detail::LOST) detail::MixOutput(out.data(), frames);
    return out;
}

void HeadlessLoseDevice() { detail::LOST = true; }

const std::vector<int16_t>& HeadlessSystemSound() { return detail::LAST_SYSTEM_SOUND; }

}  // namespace platform::audio

namespace platform::headless {
const audio::detail::AudioOps AUDIO_OUTPUT{
    .open = audio::detail::Open,
    .close = audio::detail::Close,
    .playToEnd = audio::detail::PlayToEnd,
};
}  // namespace platform::headless
