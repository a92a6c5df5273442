// Presenting an 800 x 600 5-6-5 frame on the sdl backend (run it under Xvfb:
// xvfb-run -a ./bench_present), against SDL's texture renderer on the same
// data.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "platform/platform.h"
#include "platform/surface.h"

namespace {

// Times two routes for putting the same pseudo-random frame into a window: the platform's
// PresentFrame and a streaming texture drawn by an SDL renderer. MakeFrame uses a fixed seed, so
// both routes get identical bytes in every run. Its pixels pointer refers to the surface's own
// storage, so a plain copy of the surface would still point at the original's bytes.
platform::Surface MakeFrame() {
    platform::Surface s;
    s.width = 800;
    s.height = 600;
    s.pitch = 1600;
    s.format = platform::PixelFormat{16, 0xF800, 0x07E0, 0x001F};
    s.storage.resize(1600 * 600);
    std::mt19937 rng(1);
    for (auto& b : s.storage) b = static_cast<uint8_t>(rng());
    s.pixels = s.storage.data();
    return s;
}

bool OpenWindow() {
    // The window is opened once and the outcome kept, so a failure is remembered too and not
    // retried.
    static bool ok = [] {
        setenv("OX_PLATFORM", "sdl", 1);
        return platform::Init() && platform::CreateMainWindow("bench", 0, 0, 800, 600, true, false);
    }();
    return ok;
}

void BM_PresentWindowSurface(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no display");
        return;
    }
    platform::Surface s = MakeFrame();
    platform::Rect r{0, 0, 800, 600};
    for (auto _ : state) benchmark::DoNotOptimize(platform::PresentFrame(s, r));
}
BENCHMARK(BM_PresentWindowSurface)->Unit(benchmark::kMicrosecond);

void BM_PresentSdlTextureRenderer(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* w = SDL_CreateWindow("bench2", 0, 0, 800, 600, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    // Each step runs only if the one before succeeded, so the single test of t covers window,
    // renderer and texture.
    SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 800, 600) : nullptr;
    if (!t) {
        state.SkipWithError("no renderer");
        return;
    }
    platform::Surface s = MakeFrame();
    for (auto _ : state) {
        // The texture has the frame's 5-6-5 layout and the upload is inside the loop, so each pass
        // pays for copy, draw and present.
        SDL_UpdateTexture(t, nullptr, s.pixels, s.pitch);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderPresent(r);
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
}
BENCHMARK(BM_PresentSdlTextureRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
