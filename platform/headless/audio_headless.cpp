// The headless audio output: no thread and no sound card. The output exists
// at 44100 Hz and moves only when a test mixes a number of frames.
#include <atomic>

#include "platform/audio/audio_backend.h"
#include "platform/faults.h"

namespace platform::audio {
namespace detail {
namespace {

std::atomic<bool> LOST{false};  // the output went away; cleared by closing or opening

bool Open(int* rate) {
    if (faults::Hit("sound.device")) return false;
    LOST = false;
    *rate = 44100;
    return true;
}

void Close() { LOST = false; }

}  // namespace

const AudioOps& HeadlessAudio() {
    static const AudioOps ops{Open, Close};
    return ops;
}

}  // namespace detail

std::vector<int16_t> HeadlessMix(int frames) {
    std::vector<int16_t> out(frames > 0 ? size_t(frames) * 2 : 0);
    if (!detail::LOST) detail::MixOutput(out.data(), frames);
    return out;
}

void HeadlessLoseDevice() { detail::LOST = true; }

}  // namespace platform::audio
