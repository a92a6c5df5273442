// One whole frame of the falling-block game on the headless backend, with the
// vertical-blank wait off: a clear, the 800 x 600 background, nine sprites,
// 56 text lines, one rectangle and a present.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench/game_frame.h"

namespace {

void BM_GameFrame(benchmark::State& state) {
    benchgame::Start();
    uint32_t t = 1000;
    for (auto _ : state) benchgame::Frame(&t);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    oxtest::StopEngine();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// The same frame once every 16.7 ms, as a 60 Hz display paces it (the page's
// figure in platform/web/tests/page_bench.mjs is taken so): each frame finds
// the caches and the clock as the pause left them. Only the frames are timed.
void BM_GameFramePaced(benchmark::State& state) {
    benchgame::Start();
    uint32_t t = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(16700));
        state.ResumeTiming();
        benchgame::Frame(&t);
    }
    oxtest::StopEngine();
}
BENCHMARK(BM_GameFramePaced)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
