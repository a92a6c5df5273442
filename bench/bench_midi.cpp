// What the synthesizer costs the audio thread: one 1024-frame period of the
// headless mix with a song of eight-note chords playing (the period SDL asks
// for; 23 ms of sound at 44100 Hz).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/audio.h"
#include "platform/sequencer.h"
#include "tests/support/harness.h"
#include "tests/support/midi_file.h"

namespace {

void BM_MixPeriodWithSong(benchmark::State& state) {
    oxtest::ResetHeadless();
    if (!platform::audio::HasDevice()) platform::audio::CreateDevice();
    std::vector<miditest::Note> notes;
    for (uint32_t bar = 0; bar < 64; ++bar)
        for (int k = 0; k < state.range(0); ++k) notes.push_back({bar * 480, 480, 48 + k * 4});
    const std::string path = oxtest::ProgramDir() + "/midi_bench_song.mid";
    miditest::WriteFile(path, miditest::MakeSong(notes));
    platform::mci::SendString(("open \"" + path + "\" type sequencer alias midi").c_str(), nullptr, 0);
    platform::mci::SendString("play midi", nullptr, 0);
    int periods = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::audio::HeadlessMix(1024));
        if (++periods % 64 == 0) {  // keep the song going: a silent synthesizer costs nothing
            state.PauseTiming();
            char mode[32] = {};
            platform::mci::SendString("status midi mode", mode, sizeof mode);
            if (mode[0] == 's') {
                platform::mci::SendString("seek midi to start", nullptr, 0);
                platform::mci::SendString("play midi", nullptr, 0);
            }
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    platform::mci::SendString("close midi", nullptr, 0);
}
BENCHMARK(BM_MixPeriodWithSong)->Arg(1)->Arg(8);

void BM_MixPeriodSilent(benchmark::State& state) {
    oxtest::ResetHeadless();
    if (!platform::audio::HasDevice()) platform::audio::CreateDevice();
    for (auto _ : state) benchmark::DoNotOptimize(platform::audio::HeadlessMix(1024));
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixPeriodSilent);

}  // namespace

BENCHMARK_MAIN();
