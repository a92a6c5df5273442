// Presenting larger than drawn: an 800 x 600 5-6-5 frame scaled x2 (and to
// fit 2560 x 1369) into a 32-bit window picture, against the unscaled
// present's work at the same window size (SDL converting a 1600 x 1200 frame
// into the 1600 x 1200 window picture).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/window/present_scale.h"

namespace {

platform::Surface Frame(int w, int h) {
    platform::Surface s;
    s.width = w;
    s.height = h;
    // Two bytes a pixel and no padding, so 800 pixels make a pitch of 1600 bytes.
    s.pitch = w * 2;
    s.format = platform::PixelFormat{16, 0xF800, 0x07E0, 0x001F};
    s.storage.resize(static_cast<size_t>(s.pitch) * h);
    // The fixed seed gives the same noise on every run, so two reports time the same pixels.
    std::mt19937 rng(1);
    for (auto& b : s.storage) b = static_cast<uint8_t>(rng());
    // Taken after the resize, because growing storage moves its buffer and would leave an earlier
    // pointer dangling.
    s.pixels = s.storage.data();
    return s;
}

void Scaled(benchmark::State& state, int winW, int winH, platform::ScaleMode mode) {
    platform::Surface s = Frame(800, 600);
    std::vector<uint32_t> window(static_cast<size_t>(winW) * winH);
    // Worked out once, outside the timed loop, so the figure is the scaling alone.
    const platform::Viewport v = platform::PlacePicture(winW, winH, 800, 600, mode);
    for (auto _ : state) {
        platform::detail::ScaleToXrgb(s, platform::Rect{0, 0, 800, 600}, v, reinterpret_cast<uint8_t*>(window.data()),
                                      winW, winH, winW * 4);
        benchmark::DoNotOptimize(window.data());
    }
}
void BM_Scaled2x(benchmark::State& state) { Scaled(state, 1600, 1200, platform::ScaleMode::Whole); }
BENCHMARK(BM_Scaled2x)->Unit(benchmark::kMicrosecond);
// The window is 3.2 times the frame's width but about 2.28 times its height, so no whole factor
// fills it, unlike the exact doubling above.
void BM_ScaledFit2560x1369(benchmark::State& state) { Scaled(state, 2560, 1369, platform::ScaleMode::Fit); }
BENCHMARK(BM_ScaledFit2560x1369)->Unit(benchmark::kMicrosecond);

void BM_UnscaledSdl1600x1200(benchmark::State& state) {
    platform::Surface s = Frame(1600, 1200);
    // SDL borrows the pixels here and does not copy them, so s has to outlive src; freeing src
    // leaves them alone.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels, 1600, 1200, 16, s.pitch, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 1600, 1200, 32, SDL_PIXELFORMAT_RGB888);
    // With blending off the blit is a plain conversion from 16 to 32 bits.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    for (auto _ : state) benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, nullptr));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_UnscaledSdl1600x1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
