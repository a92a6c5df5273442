// The back-buffer filters and the glow on an 800 x 600 5-6-5 screen of
// random pixels, side by side with memcpy of the bytes each one changes, and
// with the literal reference rules to show what the fast forms gain.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"
#include "engine/effects/filter_kernels.h"
#include "engine/effects/filter_state.h"
#include "tests/support/harness.h"

namespace {

// Setup starts the engine once, and Run then times one effect at a time, handing it the sprite's
// number. The filters work in place on the back buffer, so each iteration starts from what the
// previous one left. The reference rules reach the same pixels through BackBufferEffect or
// LockedObjectEffect and take their counters and random state from FILTERS. Results are given as
// bytes per second, to be read against BM_Memcpy at the same pixel count.
constexpr int W = 800, H = 600;

// The fixed seed gives the same picture on every run of one build, so timings can be compared
// between runs.
void Randomise(platform::Surface* s, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pixel(0, 0xFFFF);
    for (int y = 0; y < s->height; ++y) {
        // The pitch counts bytes and may exceed two bytes per pixel, so the row offset is added
        // before the cast to 16-bit pixels.
        auto* row = reinterpret_cast<uint16_t*>(s->pixels + y * s->pitch);
        for (int x = 0; x < s->width; ++x) row[x] = static_cast<uint16_t>(pixel(rng));
    }
}

// The engine on the headless backend with an 800 x 600 screen of random
// pixels and a 64 x 64 white sprite; the sprite's number (0 without a screen).
int Setup() {
    // The initialiser runs once, on the first call. A failure is remembered as well: the 0 stays,
    // and every later Run skips.
    static const int sprite = [] {
        oxtest::ResetHeadless();
        if (oxtest::StartEngine(W, H, 1) != 1) return 0;
        Randomise(oxDraw::DRAW.back, 7);
        const int n = oxDraw::CreateObject(64, 64, 0);
        if (!n) return 0;
        platform::Surface* s = oxDraw::DRAW.objects[n].surface;
        // Bytes of 0xFF make pixels of 0xFFFF, white in 5-6-5. Just the 128 bytes of pixels in
        // each row are written, not the padding up to the pitch.
        for (int y = 0; y < 64; ++y) std::memset(s->pixels + y * s->pitch, 0xFF, 64 * 2);
        return n;
    }();
    return sprite;
}

// The caller states how many pixels the effect covers; nothing is measured. A full screen counts
// as 480000 pixels, or 960000 bytes per iteration. Setup comes before the loop, so starting the
// engine isn't timed.
template <class Fn>
void Run(benchmark::State& state, int64_t pixels, Fn effect) {
    const int n = Setup();
    if (!n) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(effect(n));
    state.SetBytesProcessed(state.iterations() * pixels * 2);
}

// memcpy of the given number of pixels (2 bytes each), the yardstick.
void BM_Memcpy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 2;
    // Filling both buffers touches their memory before the clock starts, so first-use page faults
    // stay out of the timing.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // Exposes the target buffer to the compiler; together with ClobberMemory this keeps the
        // copy from being removed as unused.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
// The first size matches the full-screen filters, the second the 400 x 400 square of the circle
// mosaic.
BENCHMARK(BM_Memcpy)->Arg(W * H)->Arg(400 * 400);

void BM_FireFilter(benchmark::State& state) {
    Run(state, W * H, [](int) { return oxDraw::FireFilter(0, 0, W, H); });
}
void BM_BlurFilter(benchmark::State& state) {
    Run(state, W * H, [](int) { return oxDraw::BlurFilter(0, 0, W, H); });
}
void BM_Noise(benchmark::State& state) {
    Run(state, W * H, [](int) { return oxDraw::Noise(0, 0, 0, W, H); });
}
// The bounding square of the circle: 400 x 400.
void BM_CircleMosaic(benchmark::State& state) {
    Run(state, 400 * 400, [](int) { return oxDraw::CircleMosaic(400, 300, 200, 8); });
}
// 400 x 300 enlarged to the whole screen.
void BM_Magnify2(benchmark::State& state) {
    Run(state, W * H, [](int) { return oxDraw::Magnify2(0, 0, 400, 300, 0); });
}
void BM_DrawGlow64(benchmark::State& state) {
    // 368 is (800 - 64) / 2 and 268 is (600 - 64) / 2, so the glow sits in the middle of the
    // screen.
    Run(state, 64 * 64, [](int n) { return oxDraw::DrawGlow(368, 268, 0, 0, 0, 255, 1, n, 0, 0, 64, 64); });
}
// Without a unit the times print in nanoseconds, while both glow benchmarks print in milliseconds.
BENCHMARK(BM_FireFilter);
BENCHMARK(BM_BlurFilter);
BENCHMARK(BM_Noise);
BENCHMARK(BM_CircleMosaic);
BENCHMARK(BM_Magnify2);
BENCHMARK(BM_DrawGlow64)->Unit(benchmark::kMillisecond);

// The literal rules, for comparison.
const int kNoLower[3] = {0, 0, 0};
const int kAll[3] = {1, 1, 1};
void BM_FireReference(benchmark::State& state) {
    Run(state, W * H, [](int) {
        return oxDraw::BackBufferEffect([](const oxDraw::LockedPixels& p) {
            // The box is 599 rows high, one less than the height BM_FireFilter passes, though Run
            // still counts 600. The counter and random state go in by address, so they can carry
            // over between iterations.
            oxDraw::filters::FireReference(p, {0, 0, W, H - 1}, kNoLower, &oxDraw::FILTERS.fireCounter[0],
                                           &oxDraw::FILTERS.fireRandom[0]);
        });
    });
}
void BM_BlurReference(benchmark::State& state) {
    Run(state, W * H, [](int) {
        return oxDraw::BackBufferEffect(
            [](const oxDraw::LockedPixels& p) { oxDraw::filters::BlurReference(p, {0, 0, W, H}, kNoLower); });
    });
}
void BM_NoiseReference(benchmark::State& state) {
    Run(state, W * H, [](int) {
        return oxDraw::BackBufferEffect([](const oxDraw::LockedPixels& p) {
            oxDraw::filters::NoiseReference(p, {0, 0, W, H}, 0, kAll, &oxDraw::FILTERS.noiseRandom[0]);
        });
    });
}
void BM_CircleMosaicReference(benchmark::State& state) {
    Run(state, 400 * 400, [](int) {
        return oxDraw::BackBufferEffect([](const oxDraw::LockedPixels& p) {
            oxDraw::filters::MosaicReference(p, W, H, 400, 300, 200, 8);
        });
    });
}
void BM_DrawGlow64Reference(benchmark::State& state) {
    Run(state, 64 * 64, [](int n) {
        // Same position, source area and glow settings as BM_DrawGlow64, so the two differ just in
        // the rule applied.
        return oxDraw::LockedObjectEffect(368, 268, n, 0, 0, 64, 64, [](const oxDraw::EffectView& v) {
            oxDraw::filters::GlowReference(v, {{0, 0, 0}, 255, 1}, &oxDraw::FILTERS.glowRandom);
        });
    });
}
BENCHMARK(BM_FireReference);
BENCHMARK(BM_BlurReference);
BENCHMARK(BM_NoiseReference);
BENCHMARK(BM_CircleMosaicReference);
BENCHMARK(BM_DrawGlow64Reference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
