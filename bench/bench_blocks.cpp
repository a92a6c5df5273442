// One whole frame of the falling-block game on the headless backend, with the
// vertical-blank wait off: a clear, the 800 x 600 background, nine sprites,
// 56 text lines, one rectangle and a present.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
