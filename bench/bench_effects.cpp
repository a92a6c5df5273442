// The translucent effects over an 800 x 600 5-6-5 sprite with about 30%
// transparent pixels in irregular runs, onto a full back buffer, side by side
// with SDL's software blitter on the same pixels and with memcpy of the same
// bytes. Scalar loops of the same rules show what the vector kernels gain.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/effect_bench.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"

namespace {

using namespace effectbench;

// Times the translucent drawing calls of oxDraw, the scalar row functions that follow the same
// rules, and reference copies, all over W x H pixels. The engine benchmarks give RunEffect a
// lambda that takes an object number n and draws its full area at (0, 0). The NoAvx2 group makes
// the same calls under a lowered SIMD limit, which has to be lifted again afterwards. The scalar
// group goes through RunRows instead, which feeds plain pixel rows to a row function and takes its
// masks and shifts from the pixel format in oxDraw::DRAW.
void BM_DrawHalf(benchmark::State& state) {
    RunEffect(state, [](int n) { return oxDraw::DrawHalf(0, 0, n, 0, 0, W, H); });
}
// The opacity 0.4 is also the one in the two scalar alpha mixes below, so the figures can be
// compared directly.
void BM_DrawAlpha(benchmark::State& state) {
    RunEffect(state, [](int n) { return oxDraw::DrawAlpha(0, 0, 0.4f, n, 0, 0, W, H); });
}
// Three different opacities, so the channels cannot share one rule.
void BM_DrawAlphaRGB(benchmark::State& state) {
    RunEffect(state, [](int n) { return oxDraw::DrawAlphaRGB(0, 0, 0.2f, 0.5f, 0.8f, n, 0, 0, W, H); });
}
// A fresh opacity every call: the tabulated rule is rebuilt each time.
void BM_DrawAlphaChanging(benchmark::State& state) {
    // Lives outside the lambda and is captured by reference, so the opacity carries over from one
    // call to the next.
    float a = 0.0f;
    RunEffect(state, [&](int n) {
        // The step comes before the draw, so the first call uses 0.01; once the value has reached
        // 1 it starts again from 0. Two calls in a row never share an opacity.
        a = a >= 1.0f ? 0.0f : a + 0.01f;
        return oxDraw::DrawAlpha(0, 0, a, n, 0, 0, W, H);
    });
}
void BM_DrawBlend(benchmark::State& state) {
    RunEffect(state, [](int n) { return oxDraw::DrawBlend(0, 0, 20, n, 0, 0, W, H); });
}
void BM_DrawBlendRGB(benchmark::State& state) {
    RunEffect(state, [](int n) { return oxDraw::DrawBlendRGB(0, 0, 5, 16, 28, n, 0, 0, W, H); });
}

// The same operations on the paths of a processor without AVX2 (SSE2
// kernels; the tabulated opacity where no integer rule holds).
template <class Fn>
void RunEffectNoAvx2(benchmark::State& state, Fn effect) {
    // Set before RunEffect, so that every timed call runs under the limit.
    platform::cpu::LimitSimdForTest(platform::cpu::Simd::Sse2);
    RunEffect(state, effect);
    // The limit outlives this function; without this line the benchmarks that run later would be
    // measured with the narrow kernels too.
    platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
}
void BM_DrawHalfNoAvx2(benchmark::State& state) {
    RunEffectNoAvx2(state, [](int n) { return oxDraw::DrawHalf(0, 0, n, 0, 0, W, H); });
}
void BM_DrawAlphaNoAvx2(benchmark::State& state) {
    RunEffectNoAvx2(state, [](int n) { return oxDraw::DrawAlpha(0, 0, 0.4f, n, 0, 0, W, H); });
}
void BM_DrawAlphaRGBNoAvx2(benchmark::State& state) {
    RunEffectNoAvx2(state, [](int n) { return oxDraw::DrawAlphaRGB(0, 0, 0.2f, 0.5f, 0.8f, n, 0, 0, W, H); });
}
void BM_DrawBlendNoAvx2(benchmark::State& state) {
    RunEffectNoAvx2(state, [](int n) { return oxDraw::DrawBlend(0, 0, 20, n, 0, 0, W, H); });
}

// ---- the scalar rules over the same rows ----

template <class Row>
void RunRows(benchmark::State& state, Row row) {
    // The object number is only tested here, not drawn. On 0 the benchmark reports an error and
    // returns before its timing loop.
    if (!Sprite()) {
        state.SkipWithError("no screen");
        return;
    }
    const Data& data = Pixels();
    // The rows write to this private copy, so the shared pixels stay as they are for other
    // benchmarks. It is made once, so each pass blends onto the result of the pass before.
    std::vector<uint16_t> back = data.back;
    for (auto _ : state) {
        // Both pictures are packed without padding, so row y starts at element y * W.
        for (int y = 0; y < H; ++y) row(data.sprite.data() + y * W, back.data() + y * W, W);
        // Makes the compiler treat the written pixels as read, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_ScalarHalf(benchmark::State& state) {
    const uint16_t half = static_cast<uint16_t>(oxDraw::DRAW.pf.halfMask);
    RunRows(state, [&](const uint16_t* s, uint16_t* d, size_t n) { oxDraw::translucent::HalfRowScalar(s, d, n, half); });
}
void BM_ScalarBlendTable(benchmark::State& state) {
    const int levels[3] = {11, 11, 11};
    RunRows(state, [&](const uint16_t* s, uint16_t* d, size_t n) { oxDraw::translucent::FadeRowTable(s, d, n, levels); });
}
// Computes the mix for each row without a prepared table; its partner BM_ScalarAlphaTable has the
// same weights.
void BM_ScalarAlphaDirect(benchmark::State& state) {
    oxDraw::translucent::AlphaMix mix;
    for (int ch = 0; ch < 3; ++ch) {
        mix.a[ch] = 0.4f;
        // The two weights of a channel add up to 1: here 0.4 and 0.6.
        mix.w[ch] = 1.0f - 0.4f;
        mix.shift[ch] = oxDraw::DRAW.pf.shift[ch];
        mix.max[ch] = oxDraw::DRAW.pf.max[ch];
    }
    RunRows(state, [&](const uint16_t* s, uint16_t* d, size_t n) { oxDraw::translucent::AlphaRowDirect(s, d, n, mix); });
}
void BM_ScalarAlphaTable(benchmark::State& state) {
    oxDraw::translucent::AlphaMix mix;
    for (int ch = 0; ch < 3; ++ch) {
        mix.a[ch] = 0.4f;
        mix.w[ch] = 1.0f - 0.4f;
        mix.shift[ch] = oxDraw::DRAW.pf.shift[ch];
        mix.max[ch] = oxDraw::DRAW.pf.max[ch];
    }
    static oxDraw::translucent::AlphaTable table;
    // Built before the timing loop, so the figure holds only the lookups, unlike
    // BM_DrawAlphaChanging.
    oxDraw::translucent::BuildAlphaTable(mix, &table);
    RunRows(state, [&](const uint16_t* s, uint16_t* d, size_t n) {
        oxDraw::translucent::AlphaRowTable(s, d, n, mix, table);
    });
}

// ---- references ----

void BM_Memcpy(benchmark::State& state) { RunMemcpy(state); }

// SDL's software blit of the sprite over the back buffer: alpha is the
// surface alpha modulation, key the colour key 0, rle its run-length coding.
void RunSdl(benchmark::State& state, int alpha, bool key, bool rle) {
    RunSdlBlit(state, SDL_BLENDMODE_BLEND, alpha, key, rle);
}

// 128 of 255 is about 0.502, the closest SDL's 8-bit alpha comes to one half.
void BM_SdlHalfKeyed(benchmark::State& state) { RunSdl(state, 128, true, false); }
void BM_SdlHalfKeyedRle(benchmark::State& state) { RunSdl(state, 128, true, true); }
// Without the key the zero pixels are blended as well, which shows what the key test costs or
// saves.
void BM_SdlHalfUnkeyed(benchmark::State& state) { RunSdl(state, 128, false, false); }
// 102 / 255 is exactly 0.4, the opacity of BM_DrawAlpha.
void BM_SdlAlphaKeyedRle(benchmark::State& state) { RunSdl(state, 102, true, true); }
void BM_SdlAlphaKeyed(benchmark::State& state) { RunSdl(state, 102, true, false); }

}  // namespace

BENCHMARK(BM_DrawHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAlphaRGB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAlphaChanging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBlendRGB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawHalfNoAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAlphaNoAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAlphaRGBNoAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBlendNoAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarBlendTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarAlphaDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarAlphaTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlHalfKeyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlHalfKeyedRle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlHalfUnkeyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlAlphaKeyedRle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlAlphaKeyed)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
