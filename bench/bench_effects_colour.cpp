// The additive, colour-filter, mirror, colour-transform and gradient effects
// over the 800 x 600 5-6-5 sprite (about 30% transparent in irregular runs),
// side by side with memcpy of the same bytes, SDL's additive blend and, where
// it is installed, pixman's ADD on the same pixels. Each effect's target is a
// ratio to BM_Memcpy of the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/effect_bench.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"

#if OX_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace effectbench;
using namespace oxDraw;

#define EFFECT_BENCH(name, call) \
    void BM_##name(benchmark::State& state) { RunEffect(state, [](int n) { return call; }); } \
    BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond)

EFFECT_BENCH(DrawAdd, DrawAdd(0, 0, n, 0, 0, W, H));
EFFECT_BENCH(DrawAddAlpha, DrawAddAlpha(0, 0, 0.6f, n, 0, 0, W, H));
EFFECT_BENCH(DrawSubtract, DrawSubtract(0, 0, n, 0, 0, W, H));
EFFECT_BENCH(DrawBright, DrawBright(0, 0, 20, n, 0, 0, W, H));
EFFECT_BENCH(DrawBrightRGB, DrawBrightRGB(0, 0, 20, 5, 31, n, 0, 0, W, H));
EFFECT_BENCH(DrawGrey, DrawGrey(0, 0, n, 0, 0, W, H));
EFFECT_BENCH(DrawChannels, DrawChannels(0, 0, 1, 0, 1, n, 0, 0, W, H));
EFFECT_BENCH(DrawMirror0, DrawMirror(0, 0, 0, n, 0, 0, W, H));
EFFECT_BENCH(DrawMirror1, DrawMirror(0, 0, 1, n, 0, 0, W, H));
EFFECT_BENCH(DrawMirror2, DrawMirror(0, 0, 2, n, 0, 0, W, H));
EFFECT_BENCH(DrawMirror3, DrawMirror(0, 0, 3, n, 0, 0, W, H));
EFFECT_BENCH(DrawShade, DrawShade(0, 0, 0.6f, n, 0, 0, W, H));
EFFECT_BENCH(DrawShadeRGB, DrawShadeRGB(0, 0, 0.2f, 0.7f, 0.9f, n, 0, 0, W, H));
EFFECT_BENCH(DrawSmooth, DrawSmooth(0, 0, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur2, DrawBlur(0, 0, 2, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur3, DrawBlur(0, 0, 3, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur5, DrawBlur(0, 0, 5, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur9, DrawBlur(0, 0, 9, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur13, DrawBlur(0, 0, 13, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur16, DrawBlur(0, 0, 16, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlur45, DrawBlur(0, 0, 45, n, 0, 0, W, H));
EFFECT_BENCH(DrawAlpha, DrawAlpha(0, 0, 0.4f, n, 0, 0, W, H));
EFFECT_BENCH(DrawAlphaRGB, DrawAlphaRGB(0, 0, 0.2f, 0.5f, 0.8f, n, 0, 0, W, H));
EFFECT_BENCH(DrawAlphaGradient, DrawAlphaGradient(0, 0, 0.0f, 0.2f, 0.4f, 0, 100, 10, n, 0, 0, W, H));
EFFECT_BENCH(DrawAlphaGradientStep1, DrawAlphaGradient(0, 0, 0.0f, 0.2f, 0.4f, 0, 0, 1, n, 0, 0, W, H));
EFFECT_BENCH(DrawAlphaGradientVertical, DrawAlphaGradient(0, 0, 0.0f, 0.2f, 0.4f, 1, 100, 10, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlend, DrawBlend(0, 0, 20, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlendGradient, DrawBlendGradient(0, 0, 0, 10, 20, 0, 100, 10, n, 0, 0, W, H));
EFFECT_BENCH(DrawBlendGradientVertical, DrawBlendGradient(0, 0, 0, 10, 20, 1, 100, 10, n, 0, 0, W, H));

// The SSE2 kernels, as on a processor without AVX2.
#define EFFECT_BENCH_SSE2(name, call)                                    \
    void BM_##name##Sse2(benchmark::State& state) {                      \
        platform::cpu::LimitSimdForTest(platform::cpu::Simd::Sse2);      \
        RunEffect(state, [](int n) { return call; });                    \
        platform::cpu::LimitSimdForTest(platform::cpu::kWidest);         \
    }                                                                    \
    BENCHMARK(BM_##name##Sse2)->Unit(benchmark::kMicrosecond)

EFFECT_BENCH_SSE2(DrawAdd, DrawAdd(0, 0, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawGrey, DrawGrey(0, 0, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawShade, DrawShade(0, 0, 0.6f, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawMirror1, DrawMirror(0, 0, 1, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawSmooth, DrawSmooth(0, 0, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawBlur3, DrawBlur(0, 0, 3, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawBlur9, DrawBlur(0, 0, 9, n, 0, 0, W, H));
EFFECT_BENCH_SSE2(DrawBlur45, DrawBlur(0, 0, 45, n, 0, 0, W, H));

void BM_Memcpy(benchmark::State& state) { RunMemcpy(state); }
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// SDL's software additive blend of the sprite with colour key 0, with and
// without its run-length coding.
void BM_SdlAdd(benchmark::State& state) { RunSdlBlit(state, SDL_BLENDMODE_ADD, 255, true, false); }
void BM_SdlAddRle(benchmark::State& state) { RunSdlBlit(state, SDL_BLENDMODE_ADD, 255, true, true); }
BENCHMARK(BM_SdlAddRle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlAdd)->Unit(benchmark::kMicrosecond);

#if OX_HAVE_PIXMAN
// pixman's saturating ADD of the sprite onto the back buffer (a pixel 0 adds
// nothing, so no key is needed).
void BM_PixmanAdd(benchmark::State& state) {
    const Data& data = Pixels();
    std::vector<uint16_t> sprite = data.sprite, back = data.back;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, W, H, reinterpret_cast<uint32_t*>(sprite.data()), W * 2);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, W, H, reinterpret_cast<uint32_t*>(back.data()), W * 2);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanAdd)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
