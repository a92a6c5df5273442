// The mixer in SDL's audio callback (the dummy driver keeps real time): a
// one-shot buffer plays through to its end on the audio thread while this
// thread reads its cursor and changes it under the device lock; the system
// sound player blocks until its sound has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace audio = platform::audio;

namespace {

const bool kSdlChosen = [] {
    setenv("OX_PLATFORM", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();

TEST(MixerSdl, BuffersPlayOnTheAudioThread) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    ASSERT_EQ(audio::CreateDevice(), audio::kOk) << "no SDL audio output (dummy driver)";
    const int rate = audio::OutputRate();
    ASSERT_GT(rate, 0);

    // 0.3 s of 16-bit mono at the output rate.
    const uint32_t frames = uint32_t(rate) * 3 / 10;
    const audio::WaveFormat f{audio::kFormatPcm, 1, uint32_t(rate), uint32_t(rate) * 2, 2, 16, 0};
    audio::Buffer b = 0;
    ASSERT_EQ(audio::CreateBuffer(f, frames * 2, &b), audio::kOk);
    audio::Play(b, 0);
    uint32_t last = 0, status = 0, moves = 0;
    const uint32_t start = platform::TimeMs();
    do {
        platform::SleepMs(10);
        uint32_t p = 0;
        audio::GetCurrentPosition(b, &p);
        if (p > last) ++moves;
        if (p) last = p;
        audio::GetStatus(b, &status);
    } while (status && platform::TimeMs() - start < 3000);
    EXPECT_EQ(status, 0u) << "still playing after 3 s";
    EXPECT_GE(platform::TimeMs() - start, 250u);  // real time, not at once
    EXPECT_GT(moves, 2u);
    EXPECT_GT(last, frames * 2 / 2);
    uint32_t p = 1;
    audio::GetCurrentPosition(b, &p);
    EXPECT_EQ(p, 0u);

    // A looping buffer keeps going until stopped.
    audio::Play(b, audio::kPlayLooping);
    platform::SleepMs(500);
    audio::GetStatus(b, &status);
    EXPECT_EQ(status, audio::kStatusPlaying | audio::kStatusLooping);
    audio::Stop(b);
    audio::ReleaseDevice();
    EXPECT_EQ(audio::OutputRate(), 0);
}

TEST(MixerSdl, SystemSoundBlocksForItsLength) {
    ASSERT_TRUE(platform::Init());
    const std::string name = oxtest::ProgramDir() + "/mixer_sdl_" + std::to_string(getpid()) + ".wav";
    std::string cmd = "sox -n -r 22050 -b 16 -c 1 -e signed-integer '" + name + "' synth 0.3 sine 440";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const uint32_t start = platform::TimeMs();
    EXPECT_TRUE(audio::PlaySystemSound(name));
    const uint32_t took = platform::TimeMs() - start;
    EXPECT_GE(took, 280u);  // it returned only after the sound's length
    EXPECT_FALSE(audio::HasDevice());  // its own output, closed again
    EXPECT_FALSE(audio::PlaySystemSound(name + ".missing"));
    std::remove(name.c_str());
}

}  // namespace
