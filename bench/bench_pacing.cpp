// Frame pacing with the vertical-blank wait on: 600 presents of an 800 x 600
// frame on the sdl backend (SDL's dummy video driver, or a real display when
// OX_PACING_DISPLAY=1, e.g. under xvfb-run), and the spread of the frame
// times around the display's period.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "platform/surface.h"

namespace {

void BM_PacedFlips600(benchmark::State& state) {
    static const bool started = [] {
        setenv("OX_PLATFORM", "sdl", 1);
        if (!std::getenv("OX_PACING_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        return platform::Init() && platform::CreateMainWindow("pacing", 0, 0, 800, 600, true, false);
    }();
    if (!started) return state.SkipWithError("no display");
    platform::Surface s;
    s.width = 800, s.height = 600, s.pitch = 1600;
    s.format = platform::PixelFormat{16, 0xF800, 0x07E0, 0x001F};
    s.storage.assign(1600 * 600, 0x40);
    s.pixels = s.storage.data();
    SDL_DisplayMode mode;
    const double period = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? 1000.0 / mode.refresh_rate
                                                                                              : 1000.0 / 60.0;
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        auto last = std::chrono::steady_clock::now();
        for (int i = 0; i < 601; ++i) {
            platform::WaitForVerticalBlank();
            platform::PresentFrame(s, platform::Rect{0, 0, 800, 600});
            const auto now = std::chrono::steady_clock::now();
            if (i > 0) frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
    }
    std::sort(frames.begin(), frames.end());
    int within = 0;
    for (double f : frames) within += std::fabs(f - period) <= 1.0;
    state.counters["period_ms"] = period;
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    state.counters["within_1ms_pct"] = 100.0 * within / frames.size();
}
BENCHMARK(BM_PacedFlips600)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
