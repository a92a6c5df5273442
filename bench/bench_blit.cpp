// The blitter against SDL2's software blitter on the same data and against
// memcpy/memset of the same bytes: an 800 × 600 5-6-5 picture with about 30%
// transparent pixels in irregular runs, keyed (SDL with and without RLE),
// opaque and filled, and as sprites cut from it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/cpu.h"
#include "platform/pixels/blit_kernels.h"
#include "platform/surface.h"

namespace {

// One picture is 800 * 600 * 2 = 960,000 bytes, the amount the whole-picture benchmarks handle per
// iteration.
constexpr int W = 800, H = 600;
constexpr uint16_t kKey = 0xF81F;  // magenta

// Transparent and opaque runs of random lengths (1 to maxRun pixels), about
// 30% transparent. Long runs suit SDL's RLE form; short ones do not.
std::vector<uint16_t> Picture(int maxRun) {
    // The fixed seed gives the same pixels on each call, so both libraries blit identical data for
    // the same maxRun.
    std::mt19937 rng(42);
    std::vector<uint16_t> px(static_cast<size_t>(W) * H);
    size_t i = 0;
    while (i < px.size()) {
        // The choice is made per run, not per pixel. Lengths average (1 + maxRun) / 2, so 20.5
        // pixels for 40 and 4.5 for 8; neighbouring runs of one kind join into longer ones, and
        // runs carry on across row ends.
        const bool clear = rng() % 100 < 30;
        const size_t run = 1 + rng() % maxRun;
        for (size_t k = 0; k < run && i < px.size(); ++k, ++i) {
            uint16_t v = static_cast<uint16_t>(rng());
            // An opaque pixel that happens to equal the key would turn transparent, so its lowest
            // bit is flipped: 0xF81F becomes 0xF81E.
            if (v == kKey) v ^= 1;
            px[i] = clear ? kKey : v;
        }
    }
    return px;
}

// Both surfaces belong to the pair and are released with it. The source has its key set even for
// the opaque benchmark, where BltFast's last argument leaves it unused.
struct OxPair {
    platform::Surface* src;
    platform::Surface* dst;
    explicit OxPair(int maxRun = 40) {
        src = platform::CreateSurface(W, H, platform::Format565(), platform::MemoryKind::System);
        dst = platform::CreateSurface(W, H, platform::Format565(), platform::MemoryKind::System);
        const std::vector<uint16_t> px = Picture(maxRun);
        // Rows are copied one at a time because the surface's pitch may be larger than the
        // picture's 1600 bytes per row.
        for (int y = 0; y < H; ++y) std::memcpy(src->pixels + static_cast<size_t>(y) * src->pitch, &px[static_cast<size_t>(y) * W], W * 2);
        platform::SetColorKey(src, kKey);
    }
    ~OxPair() {
        platform::ReleaseSurface(src);
        platform::ReleaseSurface(dst);
    }
};

// The SDL counterpart of OxPair, with the same picture for the same maxRun. RLE is a request that
// SDL carries out at the first blit, which is why the constructor makes one outside the timed
// loop.
struct SdlPair {
    SDL_Surface* src;
    SDL_Surface* dst;
    SdlPair(bool keyed, bool rle, int maxRun = 40) {
        src = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
        dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
        const std::vector<uint16_t> px = Picture(maxRun);
        SDL_LockSurface(src);
        for (int y = 0; y < H; ++y)
            std::memcpy(static_cast<uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch, &px[static_cast<size_t>(y) * W], W * 2);
        SDL_UnlockSurface(src);
        if (keyed) SDL_SetColorKey(src, SDL_TRUE, kKey);
        SDL_SetSurfaceRLE(src, rle ? 1 : 0);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(src, nullptr, dst, nullptr);  // builds the RLE form once
    }
    ~SdlPair() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
};

// Transparent pixels are counted as well, so keyed, opaque and memcpy rates share one scale. The
// 64-bit cast comes first because a 32-bit product would overflow after 2236 iterations.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 2);
}

// The level the keyed kernels ran at, in the report (OX_SIMD lowers it).
void LabelLevel(benchmark::State& state) { state.SetLabel(platform::cpu::NameOf(platform::cpu::Level())); }

// The null rectangle stands for the whole source, and the last argument turns the colour key on.
void BM_OxKeyedBltFast(benchmark::State& state) {
    OxPair p(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::BltFast(p.dst, 0, 0, p.src, nullptr, true));
    SetBytes(state);
    LabelLevel(state);
}
BENCHMARK(BM_OxKeyedBltFast)->ArgName("maxrun")->Arg(40)->Arg(8);

// The keyed picture straight through each kernel, to see what each path buys.
template <int Path>
void BM_KeyedRect(benchmark::State& state) {
    OxPair p(static_cast<int>(state.range(0)));
    // Path indexes this table and is also cast to cpu::Simd below, so the order here must match
    // the enum's values.
    const platform::blit::KeyRect16Fn forms[] = {platform::blit::KeyRect16Scalar, platform::blit::sse2::KeyRect16,
                                                 platform::blit::avx2::KeyRect16, platform::blit::avx512::KeyRect16};
    const platform::blit::KeyRect16Fn fn = forms[Path];
    // The check must come before the first call, since running instructions the processor lacks
    // would end the program.
    if (!platform::cpu::Has(static_cast<platform::cpu::Simd>(Path))) {
        state.SkipWithError("not on this processor");
        return;
    }
    for (auto _ : state) {
        // The rectangle covers both surfaces exactly, so the kernel needs no clipping.
        // ClobberMemory then makes the compiler treat the written pixels as read.
        fn(p.dst->pixels, p.dst->pitch, p.src->pixels, p.src->pitch, W, H, kKey);
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK_TEMPLATE(BM_KeyedRect, 0)->Name("BM_KeyedRect/scalar")->ArgName("maxrun")->Arg(40)->Arg(8);
BENCHMARK_TEMPLATE(BM_KeyedRect, 1)->Name("BM_KeyedRect/sse2")->ArgName("maxrun")->Arg(40)->Arg(8);
BENCHMARK_TEMPLATE(BM_KeyedRect, 2)->Name("BM_KeyedRect/avx2")->ArgName("maxrun")->Arg(40)->Arg(8);
BENCHMARK_TEMPLATE(BM_KeyedRect, 3)->Name("BM_KeyedRect/avx512")->ArgName("maxrun")->Arg(40)->Arg(8);

// 100 keyed sprites cut from the picture, w x 48 pixels each, spread over
// the screen: the per-call and per-row costs that a whole picture hides.
constexpr int kSpriteH = 48, kSprites = 100;
// A grid of ten by ten. The columns spread so that the last one ends at the right edge: for w = 64
// it starts at 9 * 736 / 9 = 736. The rows start at 11 to 488 and end by 536, so no sprite is
// clipped.
void SpriteAt(int i, int w, int* x, int* y) {
    *x = (i % 10) * (W - w) / 9;
    *y = (i / 10) * 53 + 11;
}

// One iteration is all 100 sprites, each cut from the same top-left corner of the picture, so the
// reported time is for the hundred.
void BM_OxKeyedSprites(benchmark::State& state) {
    OxPair p;
    const int w = static_cast<int>(state.range(0));
    const platform::Rect r{0, 0, w, kSpriteH};
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            int x, y;
            SpriteAt(i, w, &x, &y);
            benchmark::DoNotOptimize(platform::BltFast(p.dst, x, y, p.src, &r, true));
        }
    LabelLevel(state);
}
// Widths 1 and 13 are not multiples of 8 pixels, the content of a 128-bit vector; 64 and 200 are.
BENCHMARK(BM_OxKeyedSprites)->ArgName("w")->Arg(1)->Arg(13)->Arg(64)->Arg(200);

// RLE belongs to a whole surface, so the sprite gets a surface of its own instead of being cut
// from the picture on each blit.
void BM_SdlKeyedSprites(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    SdlPair p(true, state.range(1) != 0);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, w, kSpriteH, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Rect cut{0, 0, w, kSpriteH};
    SDL_SetSurfaceBlendMode(p.src, SDL_BLENDMODE_NONE);
    // With the key still on, this copy would skip the magenta pixels and the sprite would have
    // nothing to key out; they must arrive as they are.
    SDL_SetColorKey(p.src, SDL_FALSE, 0);
    SDL_BlitSurface(p.src, &cut, sprite, nullptr);
    SDL_SetColorKey(sprite, SDL_TRUE, kKey);
    SDL_SetSurfaceRLE(sprite, state.range(1) != 0);
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            // SDL_BlitSurface writes the clipped rectangle back into d, so each sprite starts from
            // a fresh one.
            SDL_Rect d{0, 0, w, kSpriteH};
            SpriteAt(i, w, &d.x, &d.y);
            SDL_BlitSurface(sprite, nullptr, p.dst, &d);
        }
    SDL_FreeSurface(sprite);
}
BENCHMARK(BM_SdlKeyedSprites)->ArgNames({"w", "rle"})->Args({1, 1})->Args({13, 1})->Args({64, 1})->Args({200, 1});

void BM_SdlKeyedBlit(benchmark::State& state) {
    SdlPair p(true, state.range(1) != 0, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SDL_BlitSurface(p.src, nullptr, p.dst, nullptr));
    SetBytes(state);
}
BENCHMARK(BM_SdlKeyedBlit)->ArgNames({"maxrun", "rle"})->Args({40, 0})->Args({40, 1})->Args({8, 0})->Args({8, 1});

void BM_OxOpaqueBltFast(benchmark::State& state) {
    OxPair p;
    // With false as the last argument the magenta pixels are copied like the others.
    for (auto _ : state) benchmark::DoNotOptimize(platform::BltFast(p.dst, 0, 0, p.src, nullptr, false));
    SetBytes(state);
}
BENCHMARK(BM_OxOpaqueBltFast);

void BM_SdlOpaqueBlit(benchmark::State& state) {
    SdlPair p(false, false);
    for (auto _ : state) benchmark::DoNotOptimize(SDL_BlitSurface(p.src, nullptr, p.dst, nullptr));
    SetBytes(state);
}
BENCHMARK(BM_SdlOpaqueBlit);

void BM_Memcpy(benchmark::State& state) {
    // Filling both buffers here touches their pages before timing starts, so the loop measures
    // copying alone.
    std::vector<uint8_t> a(W * H * 2, 1), b(W * H * 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_Memcpy);

void BM_OxBltFill(benchmark::State& state) {
    OxPair p;
    // The two bytes of 0x1234 differ, so this fill cannot be done by repeating a single byte as
    // BM_Memset does.
    for (auto _ : state) benchmark::DoNotOptimize(platform::BltFill(p.dst, nullptr, 0x1234));
    SetBytes(state);
}
BENCHMARK(BM_OxBltFill);

void BM_SdlFill(benchmark::State& state) {
    SdlPair p(false, false);
    for (auto _ : state) benchmark::DoNotOptimize(SDL_FillRect(p.dst, nullptr, 0x1234));
    SetBytes(state);
}
BENCHMARK(BM_SdlFill);

void BM_Memset(benchmark::State& state) {
    std::vector<uint8_t> a(W * H * 2);
    for (auto _ : state) {
        std::memset(a.data(), 0x12, a.size());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_Memset);

}  // namespace

BENCHMARK_MAIN();
