// The WAVE reader over arbitrary bytes: it must fail cleanly or hand back a
// record and samples that lie inside the input; whatever it accepts as
// playable is mixed for a moment on the headless output.
#include <cstdint>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/wave.h"

namespace audio = platform::audio;
namespace wave = platform::wave;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("OX_PLATFORM", "headless", 1);
    platform::Init();
    return audio::CreateDevice() == audio::kOk ? 0 : 1;
}

namespace {

void Play(const wave::WaveData& w) {
    if (!audio::IsPlayableFormat(w.format) || w.samples.empty()) return;
    audio::Buffer b = 0;
    if (audio::CreateBuffer(w.format, uint32_t(w.samples.size()), &b) != audio::kOk) return;
    void *p1, *p2;
    uint32_t n1, n2;
    if (audio::Lock(b, 0, uint32_t(w.samples.size()), &p1, &n1, &p2, &n2) == audio::kOk) {
        __builtin_memcpy(p1, w.samples.data(), n1);
        audio::Unlock(b, p1, n1, p2, n2);
    }
    audio::SetFrequency(b, 100000);
    audio::Play(b, audio::kPlayLooping);
    audio::HeadlessMix(64);
    audio::ReleaseBuffer(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wave::WaveData w;
    if (wave::Read(wave::MemorySource(data, size), &w)) {
        if (w.samples.size() > size || w.record.size() != 18u + w.format.extraSize) __builtin_trap();
        if (w.format.channels == 0 || w.format.blockAlign == 0) __builtin_trap();
        // Whatever could be converted to what a buffer plays has been.
        if (wave::ConversionOf(w.record).kind != wave::Conversion::None) __builtin_trap();
        Play(w);
    } else if (!w.samples.empty() || !w.record.empty()) {
        __builtin_trap();  // a failure leaves nothing behind
    }
    if (wave::ReadCanonical(data, size, &w)) {
        if (w.samples.size() + 44 > size) __builtin_trap();
        Play(w);
    }
    return 0;
}
