// One whole frame of the falling-block game on the headless backend, with the
// vertical-blank wait off: a clear, the 800 x 600 background, nine sprites,
// 56 text lines, one rectangle and a present.
#include <benchmark/benchmark.h>

#include "app/game/game.h"
#include "app/shell_internal.h"
#include "ox.h"
#include "platform/headless.h"
#include "tests/support/harness.h"

namespace {

void BM_GameFrame(benchmark::State& state) {
    oxtest::StartEngine(0);
    oxtest::SetProgramDir(OX_BUILD_DIR);
    GAME = GameState{};
    GameInit();
    oxDraw::SetVSync(0);
    uint32_t t = 1000;
    for (auto _ : state) {
        platform::headless::SetTime(t += 16);
        ox::RunFrame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    oxtest::StopEngine();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
