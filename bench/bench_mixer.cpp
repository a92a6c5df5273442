// The mixer: 32 playing 16-bit stereo buffers at different frequencies mixed
// into one second of 44.1 kHz stereo output, in the sdl callback's periods.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"

namespace audio = platform::audio;

namespace {

// Plays many looping buffers on a fresh headless device, then times only the HeadlessMix calls
// that pull sound out of them. Buffer creation, filling and Play all run before the timed loop, so
// their cost stays out of the result. The device is released before and after, so buffers from an
// earlier run are not mixed in.
void BM_Mix32BuffersOneSecond(benchmark::State& state) {
    setenv("OX_PLATFORM", "headless", 1);
    platform::Init();
    audio::ReleaseDevice();
    if (audio::CreateDevice() != audio::kOk) {
        state.SkipWithError("no headless device");
        return;
    }
    const audio::WaveFormat f{audio::kFormatPcm, 2, 22050, 22050 * 4, 4, 16, 0};
    const uint32_t frames = 22050;  // one second of data each, looping
    for (int i = 0; i < 32; ++i) {
        audio::Buffer b = 0;
        audio::CreateBuffer(f, frames * 4, &b);
        void *p1, *p2;
        uint32_t n1, n2;
        // The fill loop below writes the whole buffer through p1, so it relies on a lock from
        // offset 0 coming back in one piece.
        audio::Lock(b, 0, frames * 4, &p1, &n1, &p2, &n2);
        auto* s = static_cast<int16_t*>(p1);
        for (uint32_t k = 0; k < frames; ++k) {
            s[2 * k] = int16_t(3000 * std::sin(k * 0.01 * (i + 1)));
            s[2 * k + 1] = int16_t(3000 * std::cos(k * 0.013 * (i + 1)));
        }
        audio::Unlock(b, p1, n1, p2, n2);
        audio::SetFrequency(b, 8000 + uint32_t(i) * 2900);  // 8000 .. 97900 Hz
        audio::SetVolume(b, -int32_t(i) * 50);
        // Cycles through five positions: i = 0 gives -2000, i = 2 the centre, i = 4 gives 2000.
        audio::SetPan(b, (i % 5 - 2) * 1000);
        audio::Play(b, audio::kPlayLooping);
    }
    // 44100 / 1024 is 43 in whole numbers, so this is 44 periods, or 45056 frames.
    const int periods = 44100 / 1024 + 1;  // a little over one second
    for (auto _ : state) {
        for (int p = 0; p < periods; ++p) benchmark::DoNotOptimize(audio::HeadlessMix(1024));
    }
    // The rate is seconds of sound per second of run time; inverting it gives run time per second
    // of sound.
    state.counters["ms_per_second_of_sound"] =
        benchmark::Counter(double(state.iterations()) * periods * 1024 / 44100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    audio::ReleaseDevice();
}
BENCHMARK(BM_Mix32BuffersOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
