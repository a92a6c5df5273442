// The sprite and back buffer the effect benchmarks draw: an 800 x 600 5-6-5
// sprite with about 30% transparent pixels in irregular runs, onto a full
// back buffer of random pixels, on the headless backend; and memcpy of the
// same bytes, the yardstick every effect is measured against in its run.
#pragma once
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "tests/support/harness.h"

namespace effectbench {

constexpr int W = 800, H = 600;

struct Data {
    std::vector<uint16_t> sprite, back;
};

inline const Data& Pixels() {
    static const Data data = [] {
        Data d;
        d.sprite.resize(W * H);
        d.back.resize(W * H);
        std::mt19937 rng(2024);
        std::uniform_int_distribution<int> pixel(1, 0xFFFF), run(1, 40), coin(0, 99);
        for (size_t i = 0; i < d.sprite.size();) {
            const bool clear = coin(rng) < 30;
            for (int k = run(rng); k > 0 && i < d.sprite.size(); --k, ++i)
                d.sprite[i] = clear ? 0 : static_cast<uint16_t>(pixel(rng));
        }
        for (auto& v : d.back) v = static_cast<uint16_t>(pixel(rng));
        return d;
    }();
    return data;
}

inline void CopyInto(platform::Surface* s, const std::vector<uint16_t>& pixels) {
    for (int y = 0; y < H; ++y) std::memcpy(s->pixels + y * s->pitch, pixels.data() + y * W, W * 2);
}

// The engine on the headless backend with an 800 x 600 screen and the sprite
// as an object; its number (0 when the screen could not be set up).
inline int Sprite() {
    static const int number = [] {
        oxtest::ResetHeadless();
        if (oxtest::StartEngine(W, H, 1) != 1) return 0;
        const int n = oxDraw::CreateObject(W, H, 0);
        if (n) CopyInto(oxDraw::DRAW.objects[n].surface, Pixels().sprite);
        CopyInto(oxDraw::DRAW.back, Pixels().back);
        return n;
    }();
    return number;
}

// Runs effect(object number) once per iteration over the whole sprite.
template <class Fn>
void RunEffect(benchmark::State& state, Fn effect) {
    const int n = Sprite();
    if (!n) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(effect(n));
    state.SetItemsProcessed(state.iterations() * W * H);
}

// memcpy of the sprite's bytes over a copy of the back buffer.
inline void RunMemcpy(benchmark::State& state) {
    const Data& data = Pixels();
    std::vector<uint16_t> back = data.back;
    for (auto _ : state) {
        std::memcpy(back.data(), data.sprite.data(), W * H * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

// SDL's software blit of the sprite over the back buffer in the given blend
// mode: alpha is the surface alpha modulation, key the colour key 0, rle its
// run-length coding.
inline void RunSdlBlit(benchmark::State& state, SDL_BlendMode mode, int alpha, bool key, bool rle) {
    const Data& data = Pixels();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    if (!src || !dst) {
        state.SkipWithError("SDL surfaces");
        return;
    }
    for (int y = 0; y < H; ++y) {
        std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, data.sprite.data() + y * W, W * 2);
        std::memcpy(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch, data.back.data() + y * W, W * 2);
    }
    if (key) SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(src, rle ? 1 : 0);
    SDL_SetSurfaceBlendMode(src, mode);
    SDL_SetSurfaceAlphaMod(src, static_cast<Uint8>(alpha));
    SDL_BlitSurface(src, nullptr, dst, nullptr);  // RLE coding happens on the first blit
    for (auto _ : state) benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, nullptr));
    state.SetItemsProcessed(state.iterations() * W * H);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

}  // namespace effectbench
