// What streaming and echoes cost the game thread. Streaming: a 60-second
// 44.1 kHz 16-bit stereo pack entry played looping, one Streaming call per
// 60-per-second frame between headless mixes of that frame's sound; only
// the Streaming calls are timed, one iteration being one second of sound, so
// "percent_of_core" is the core time it takes on top of the mixer. The mixer
// alone (the same ring playing, mixed a second at a time) is beside it. The
// echo driver: one Echo call per frame while an echo waits for its interval,
// and one that fires every call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/sound/sound.h"
#include "platform/audio.h"
#include "tests/support/harness.h"

namespace {

namespace audio = platform::audio;

constexpr int kFramesPerCall = 735;  // one frame of sound at 60 frames a second

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The engine started once, with a pack holding a 60-second entry "LONG.WAV".
bool Engine() {
    static const bool ok = [] {
        if (oxtest::StartEngine(320, 240) != 1 || !oxSound::SOUND.on) return false;
        const uint32_t bytes = 60 * 176400;
        std::vector<uint8_t> wav(44 + bytes);
        const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
        const size_t at[] = {0, 8, 12, 36};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) wav[at[i] + k] = uint8_t(tags[i][k]);
        Put32(wav, 4, 36 + bytes);
        Put32(wav, 16, 16);
        Put32(wav, 20, 0x00020001);  // PCM, two channels
        Put32(wav, 24, 44100);
        Put32(wav, 28, 176400);
        Put32(wav, 32, 0x00100004);  // block align 4, 16 bits
        Put32(wav, 40, bytes);
        for (uint32_t i = 0; i < bytes / 2; ++i) {
            const int16_t s = int16_t((i * 37) % 20000 - 10000);
            wav[44 + 2 * i] = uint8_t(s);
            wav[45 + 2 * i] = uint8_t(uint16_t(s) >> 8);
        }
        const std::string folder = oxtest::ProgramDir() + "/bench_stream";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/long.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                     std::streamsize(wav.size()));
        oxSound::Convert("bench_stream.pak", "bench_stream", 1);
        oxSound::SetPack("bench_stream.pak");
        return true;
    }();
    return ok;
}

void BM_StreamingOneSecondOfSound(benchmark::State& state) {
    if (!Engine()) return state.SkipWithError("no engine");
    const int obj = oxSound::LoadStream("long.wav", 0);
    if (obj < 0) return state.SkipWithError("no stream");
    oxSound::PlayLoop(obj, -1);
    double total = 0;  // seconds spent in Streaming
    for (auto _ : state) {
        std::chrono::duration<double> spent{0};
        for (int frame = 0; frame < 60; ++frame) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(oxSound::Streaming());
            spent += std::chrono::steady_clock::now() - t0;
            benchmark::DoNotOptimize(audio::HeadlessMix(kFramesPerCall));
        }
        state.SetIterationTime(spent.count());
        total += spent.count();
    }
    // One iteration is one second of sound: the core's share is its time.
    state.counters["percent_of_core"] = total / double(state.iterations()) * 100.0;
    oxSound::ReleaseObject(obj);
}
// 2000 seconds of sound: 33 minutes of play, a few dozen passes over the entry.
BENCHMARK(BM_StreamingOneSecondOfSound)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_MixerOneSecondOfTheRing(benchmark::State& state) {
    if (!Engine()) return state.SkipWithError("no engine");
    const int obj = oxSound::LoadStream("long.wav", 0);
    if (obj < 0) return state.SkipWithError("no stream");
    oxSound::PlayLoop(obj, -1);
    for (auto _ : state)
        for (int frame = 0; frame < 60; ++frame) benchmark::DoNotOptimize(audio::HeadlessMix(kFramesPerCall));
    oxSound::ReleaseObject(obj);
}
BENCHMARK(BM_MixerOneSecondOfTheRing)->Unit(benchmark::kMicrosecond);

// An echo of three mixes started and waiting: interval 0 fires on every call,
// a long one never does within the run.
void BM_EchoPerFrame(benchmark::State& state) {
    if (!Engine()) return state.SkipWithError("no engine");
    const std::string name = "bench_stream/tone.wav";
    std::vector<uint8_t> wav(44 + 4410, 0);
    const std::string folder = oxtest::ProgramDir() + "/bench_stream";
    for (int k = 0; k < 4; ++k) {
        wav[k] = uint8_t("RIFF"[k]), wav[8 + k] = uint8_t("WAVE"[k]);
        wav[12 + k] = uint8_t("fmt "[k]), wav[36 + k] = uint8_t("data"[k]);
    }
    Put32(wav, 4, 36 + 4410);
    Put32(wav, 16, 16);
    Put32(wav, 20, 0x00010001);
    Put32(wav, 24, 22050);
    Put32(wav, 28, 44100);
    Put32(wav, 32, 0x00100002);
    Put32(wav, 40, 4410);
    std::ofstream(folder + "/tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                 std::streamsize(wav.size()));
    const int obj = oxSound::LoadObject(name.c_str(), 3);
    if (obj < 0) return state.SkipWithError("no sound");
    const bool fires = state.range(0) == 1;
    ox::SHELL.frame.delta = 1.0f / 60;
    oxSound::Play(obj, -2);
    for (auto _ : state) {
        oxSound::Echo(obj, fires ? 0 : 1 << 30, 1 << 30, 1);
        if (fires && oxSound::SOUND.objects[obj].echoCounter > 90) oxSound::SOUND.objects[obj].echoCounter = 1;
    }
    oxSound::ReleaseObject(obj);
}
BENCHMARK(BM_EchoPerFrame)->Arg(1)->Arg(0)->ArgNames({"fires_every_call"});

}  // namespace

BENCHMARK_MAIN();
