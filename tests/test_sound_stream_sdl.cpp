// Streaming on the sdl backend in real time: SDL's disk audio driver writes
// what the mixer thread produces to a file while this thread calls Streaming
// 60 or 5 times a second. A ramp recorded by sox (both channels rising by at
// most one step per sample) must come out sample for sample, with no jump at
// any refill.
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/support/sound_fixture.h"

namespace {

using namespace soundtest;

const bool kSdlChosen = oxtest::UseSdlDummyBackend();
constexpr uint32_t kSecond = 176400;  // bytes of 44.1 kHz 16-bit stereo

struct Recording {
    Bytes ramp;      // the entry's data
    Bytes recorded;  // the disk driver's output from the ramp's first frame on
};

// Plays the 6-second ramp streamed (looping from `loop` when `looping`),
// calling Streaming every `periodMs` of real time for at most `seconds`, or
// until a one-shot stream has stopped; returns the ramp and the output.
Recording Record(bool looping, int loop, uint32_t periodMs, uint32_t seconds) {
    Recording r;
    const std::string dir = oxtest::ProgramDir() + "/ramp/";
    fs::create_directories(dir);
    const std::string disk = oxtest::ProgramDir() + "/disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
    EXPECT_TRUE(platform::Init());
    EXPECT_FALSE(platform::IsHeadless());
    oxtest::SetProgramDir(oxtest::ProgramDir());
    if (oxSound::Init() != 1) {
        ADD_FAILURE() << "no output from SDL's disk audio driver";
        return r;
    }
    oxSound::InitSlots();
    EXPECT_EQ(audio::OutputRate(), 44100);
    EXPECT_EQ(oxtest::RunMediaTool(dir, "sox -r 44100 -c 2 -n -b 16 -D 'ramp.wav' synth 6 sawtooth 0.1 sawtooth 0.13",
                                   {}, {"ramp.wav"}),
              "");
    const Bytes file = ReadAll(dir + "ramp.wav");  // sox's 44-byte header, then the samples
    if (file.size() > 44) r.ramp.assign(file.begin() + 44, file.end());
    EXPECT_EQ(r.ramp.size(), 6 * kSecond);
    EXPECT_EQ(oxSound::Convert("ramp.pak", "ramp", 1), 1);
    oxSound::SetPack("ramp.pak");
    const int obj = oxSound::LoadStream("RAMP.WAV", loop);
    EXPECT_GE(obj, 0);
    if (obj < 0) return r;

    looping ? oxSound::PlayLoop(obj, -1) : oxSound::Play(obj, -1);
    const uint32_t start = platform::TimeMs();
    uint32_t status = audio::kStatusPlaying;
    while (platform::TimeMs() - start < seconds * 1000 && status) {
        EXPECT_EQ(oxSound::Streaming(), 1);
        platform::SleepMs(periodMs);
        audio::GetStatus(oxSound::SOUND.objects[obj].mixes[0].buffer, &status);
    }
    if (!looping) {
        EXPECT_EQ(status, 0u) << "the one-shot stream did not end";
    }
    oxSound::Stop(obj, -1);
    oxSound::InitSlots();
    oxSound::Release();  // closes the output: the file is complete

    const Bytes out = ReadAll(disk);
    // The mixer ran silent before the play: start at the ramp's first frame.
    for (size_t at = 0; at + 4096 <= out.size(); at += 4) {
        if (memcmp(out.data() + at, r.ramp.data(), 4096) == 0) {
            r.recorded.assign(out.begin() + std::ptrdiff_t(at), out.end());
            break;
        }
    }
    EXPECT_FALSE(r.recorded.empty()) << "the ramp never started in " << out.size() << " bytes";
    return r;
}

int16_t Sample(const Bytes& b, size_t i) { return int16_t(uint16_t(b[2 * i] | b[2 * i + 1] << 8)); }

// Steps between neighbouring samples of one channel larger than the ramp's
// own (1), over the first `bytes` bytes.
int Jumps(const Bytes& b, size_t bytes) {
    int jumps = 0;
    for (size_t i = 2; i < bytes / 2; ++i) jumps += std::abs(Sample(b, i) - Sample(b, i - 2)) > 1;
    return jumps;
}

struct Rate {
    const char* what;
    uint32_t periodMs;
};

void PrintTo(const Rate& r, std::ostream* os) { *os << r.what << " calls a second"; }

class StreamSdl : public ::testing::TestWithParam<Rate> {};

TEST_P(StreamSdl, AOneShotRampPlaysWhole) {
    ASSERT_TRUE(kSdlChosen);
    const Recording r = Record(false, 0, GetParam().periodMs, 12);
    ASSERT_GE(r.recorded.size(), r.ramp.size());
    EXPECT_EQ(Jumps(r.recorded, r.ramp.size()), 0);
    EXPECT_EQ(memcmp(r.recorded.data(), r.ramp.data(), r.ramp.size()), 0);
    // Then silence only: the piece past the end is zeros.
    for (size_t i = r.ramp.size(); i < r.recorded.size(); ++i) ASSERT_EQ(r.recorded[i], 0) << "byte " << i;
}

TEST_P(StreamSdl, ALoopingRampRepeatsFromItsLoopOffset) {
    ASSERT_TRUE(kSdlChosen);
    const uint32_t loop = 2 * kSecond;
    const Recording r = Record(true, int(loop), GetParam().periodMs, 9);
    // The data, then from two seconds on, as long as it played (8.5 s at least).
    size_t same = 0;
    while (same < r.recorded.size()) {
        const size_t k = same < r.ramp.size() ? same : loop + (same - r.ramp.size()) % (r.ramp.size() - loop);
        if (r.recorded[same] != r.ramp[k]) break;
        ++same;
    }
    EXPECT_GE(same, 17 * kSecond / 2);
    // One jump a channel at the seam from the end back to two seconds, none at a refill.
    EXPECT_EQ(Jumps(r.recorded, same), same > r.ramp.size() ? 2 : 0);
    for (size_t i = same; i < r.recorded.size(); ++i) ASSERT_EQ(r.recorded[i], 0) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(CallsPerSecond, StreamSdl, ::testing::Values(Rate{"60", 16}, Rate{"5", 200}),
                         [](const auto& info) { return std::string("Streaming") + info.param.what; });

}  // namespace
