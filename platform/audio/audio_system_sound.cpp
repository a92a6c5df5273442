// The system sound player: one WAVE file played to its end, blocking, on an
// output of its own (the engine gives its device up meanwhile).
#include <algorithm>
#include <string>

#include "platform/audio.h"
#include "platform/audio/audio_backend.h"
#include "platform/platform.h"
#include "platform/files.h"
#include "platform/wave.h"
#include "platform/window/backend.h"

namespace platform::audio {
namespace detail {

// A failed status query counts as not playing, so an error ends the wait instead of prolonging it.
bool IsPlaying(Buffer b) {
    uint32_t status = 0;
    return GetStatus(b, &status) == kOk && (status & kStatusPlaying);
}

// Polls every 5 ms until the buffer stops or limitMs runs out; the output frame count passed
// second is not needed here.
void PlayToEndOnClock(Buffer b, uint64_t, uint64_t limitMs) {
    const uint32_t start = TimeMs();
    while (IsPlaying(b) && TimeMs() - start < limitMs) SleepMs(5);
}

// On true the caller owns *out and must release it.
bool MakeBuffer(const WaveFormat& format, const uint8_t* samples, uint32_t bytes, Buffer* out) {
    *out = 0;
    if (!IsPlayableFormat(format) || CreateBuffer(format, bytes, out) != kOk) return false;
    void *p1, *p2;
    uint32_t n1, n2;
    if (Lock(*out, 0, bytes, &p1, &n1, &p2, &n2) != kOk) {
        ReleaseBuffer(*out);
        *out = 0;
        return false;
    }
    // The lock covers the whole buffer from offset 0, so the copy relies on all of it lying in the
    // first span.
    std::copy(samples, samples + bytes, static_cast<uint8_t*>(p1));
    Unlock(*out, p1, n1, p2, n2);
    return true;
}

}  // namespace detail

bool PlaySystemSound(const std::string& enginePath) {
    wave::WaveData w;
    std::string why;
    if (!wave::ReadFile(enginePath, &w, &why, kMaxBufferBytes)) {
        ReportFileProblem(enginePath, why);
        return false;
    }
    // Only a device created here is released at the end; one that already existed is left in
    // place.
    const bool ownDevice = !HasDevice();
    if (ownDevice && CreateDevice() != kOk) return false;
    Buffer b = 0;
    bool ok = detail::MakeBuffer(w.format, w.samples.data(), uint32_t(w.samples.size()), &b);
    if (ok) {
        Play(b, 0);
        const uint64_t frames = w.samples.size() / w.format.blockAlign;
        // The 1 makes up for the division rounding down: 22050 frames at 22050 Hz on a 44100 Hz
        // output give 44101.
        const uint64_t outFrames = frames * uint64_t(OutputRate()) / w.format.samplesPerSec + 1;
        // Give up a second after its length at most.
        const uint64_t limitMs = frames * 1000 / w.format.samplesPerSec + 1000;
        platform::detail::Started().audio->playToEnd(b, outFrames, limitMs);
        ReleaseBuffer(b);
    }
    if (ownDevice) ReleaseDevice();
    return ok;
}

}  // namespace platform::audio
