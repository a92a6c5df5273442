// A 400-character Japanese paragraph on the 800 x 600 back buffer (headless,
// 5-6-5): word-wrapped by DrawBox, laid out and drawn by DrawLayout, and
// smoothed at 24 px by DrawSmooth (also on a 1600 x 1200 screen: its cost
// should follow the characters, not the screen), each once per frame; and
// memcpy of the screen's bytes as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/text_state.h"
#include "ox.h"
#include "tests/support/harness.h"

namespace {

// The engine on a width x height screen, restarted when the size changes.
bool Started(int width = 800, int height = 600) {
    static int w = 0, h = 0;
    if (w == width && h == height) return true;
    if (w != 0) oxtest::StopEngine();
    setenv("OX_PLATFORM", "headless", 1);
    w = h = 0;
    if (oxtest::StartEngine(width, height, 1) != 1) return false;
    w = width, h = height;
    return true;
}

// 400 two-byte characters: a sentence with punctuation, repeated.
const std::string& Paragraph() {
    static const std::string text = [] {
        // 落ちてくるブロックが一つずつ下の段に積もり、矢印キーで動かす。
        const std::string sentence =
            "\x97\x8E\x82\xBF\x82\xC4\x82\xAD\x82\xE9\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xAA\x88\xEA\x82\xC2\x82"
            "\xB8\x82\xC2\x89\xBA\x82\xCC\x92\x69\x82\xC9\x90\xCF\x82\xE0\x82\xE8\x81\x41\x96\xEE\x88\xF3\x83\x4C"
            "\x81\x5B\x82\xC5\x93\xAE\x82\xA9\x82\xB7\x81\x42";
        // The sentence is 62 bytes, so 12 whole copies fill 744 and the filler adds 28 characters
        // to reach 800. Adding only whole copies avoids cutting a two-byte character in half.
        std::string s;
        while (s.size() + sentence.size() <= 800) s += sentence;
        while (s.size() < 800) s += "\x82\xA0"; /* あ */
        return s;
    }();
    return text;
}

void BM_DrawBox(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    oxText::SetFont(1, 24, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x000000, 1);
    // Paragraph builds its text on first use; later passes only fetch the stored string.
    for (auto _ : state) benchmark::DoNotOptimize(oxText::DrawBox(20, 20, 780, 580, Paragraph().c_str(), 0));
    oxText::ReleaseFont();
}
BENCHMARK(BM_DrawBox)->Unit(benchmark::kMicrosecond);

void BM_DrawLayout(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    oxText::SetFont(1, 24, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x000000, 1);
    for (auto _ : state) oxText::DrawLayout(20, 20, 780, 580, Paragraph().c_str(), oxText::kShadow);
    oxText::ReleaseFont();
    // Read after the loop, so it adds nothing to the timing.
    state.counters["chars"] = oxText::TEXT.charCount - 1;
}
BENCHMARK(BM_DrawLayout)->Unit(benchmark::kMicrosecond);

void BM_DrawSmooth(benchmark::State& state) {
    if (!Started(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))))
        return state.SkipWithError("no engine");
    oxText::SetSmoothFont(1, 24);
    oxText::SetColor(0xFFFFFF, 0x000000, 1);
    for (auto _ : state) oxText::DrawSmooth(20, 20, 780, 580, Paragraph().c_str(), 0);
    oxText::ReleaseSmoothFont();
    state.counters["chars"] = oxText::TEXT.charCount - 1;
}
BENCHMARK(BM_DrawSmooth)->Args({800, 600})->Args({1600, 1200})->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreen(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * 2;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyScreen)->Args({800, 600})->Args({1600, 1200})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
