// Text on the 800 x 600 back buffer (headless): one debug line as the game
// prints it, the game's whole overlay of 56 lines, and a word-wrapped
// paragraph. Each Printf is a whole pass: a font made, the context taken,
// drawn, given back; the glyph cache is what keeps that cheap.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ox.h"
#include "tests/support/harness.h"

namespace {

bool Started() {
    static bool ok = [] {
        setenv("OX_PLATFORM", "headless", 1);
        return oxtest::StartEngine(800, 600, 1) == 1;
    }();
    return ok;
}

void BM_PrintfOneLine(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    int i = 0;
    for (auto _ : state) {
        oxText::Printf(10, 10, "fl= %d", i++ & 1023);
    }
}
BENCHMARK(BM_PrintfOneLine);

void BM_Overlay56Lines(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    int i = 0;
    for (auto _ : state) {
        for (int line = 0; line < 56; ++line) oxText::Printf(10 + (line / 28) * 200, 10 + (line % 28) * 20, "x= %d", i + line);
        ++i;
    }
    state.SetItemsProcessed(state.iterations() * 56);
}
BENCHMARK(BM_Overlay56Lines)->Unit(benchmark::kMicrosecond);

void BM_DrawBoxParagraph(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    const char* para =
        "The falling blocks land on the bottom row one after another; the arrow keys move, turn and "
        "speed up the falling block, and the overlay prints its state every frame. "
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xE0\x90\xDC\x82\xE8\x95\xD4\x82\xB5\x82\xDC\x82\xB7\x81\x42"; /* 日本語の文章も折り返します。 */
    oxText::SetFont(1, 16, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x800000, 0);
    int h = 0;
    for (auto _ : state) {
        h = oxText::DrawBox(100, 100, 500, 500, para, 0);
        benchmark::DoNotOptimize(h);
    }
    oxText::ReleaseFont();
    state.counters["height"] = h;
}
BENCHMARK(BM_DrawBoxParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
