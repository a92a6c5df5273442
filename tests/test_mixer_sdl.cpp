// The mixer in SDL's audio callback (the dummy driver keeps real time): a
// one-shot buffer plays through to its end on the audio thread while this
// thread reads its cursor and changes it under the device lock; the system
// sound player blocks until its sound has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/support/harness.h"
#include "tests/support/tool_media.h"

namespace audio = platform::audio;

namespace {

const bool kSdlChosen = oxtest::UseSdlDummyBackend();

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

std::atomic<int> EXTRA_CALLS{0};
void CountCalls(int16_t*, int, void*) { ++EXTRA_CALLS; }

// Buffers made, written, changed and freed as fast as the engine can while
// the callback mixes them: every cursor stays inside its buffer and the
// mixer keeps running. (A thread-sanitizer build of this suite shows any
// state the two threads share outside the device lock.)
TEST(MixerSdl, BuffersChangeWhileTheCallbackMixes) {
    ASSERT_TRUE(platform::Init());
    ASSERT_EQ(audio::CreateDevice(), audio::kOk);
    EXTRA_CALLS = 0;
    audio::SetExtraSource(CountCalls, nullptr);
    const audio::WaveFormat f{audio::kFormatPcm, 2, 22050, 22050 * 4, 4, 16, 0};
    std::vector<std::pair<audio::Buffer, uint32_t>> live;  // handle, bytes
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const uint32_t start = platform::TimeMs();
    while (platform::TimeMs() - start < 300 || EXTRA_CALLS < 3) {
        ASSERT_LT(platform::TimeMs() - start, 3000u) << "the mixer stopped running";
        const uint32_t bytes = 4 * (1 + next(10000));
        audio::Buffer b = 0;
        ASSERT_EQ(audio::CreateBuffer(f, bytes, &b), audio::kOk);
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(audio::Lock(b, next(bytes) & ~3u, bytes, &p1, &n1, &p2, &n2), audio::kOk);
        std::memset(p1, 0x21, n1);
        if (p2) std::memset(p2, 0x12, n2);
        ASSERT_EQ(audio::Unlock(b, p1, n1, p2, n2), audio::kOk);
        audio::SetFrequency(b, 100 + next(99901));
        audio::SetPan(b, int32_t(next(20001)) - 10000);
        audio::SetVolume(b, -int32_t(next(3000)));
        audio::Play(b, next(2) ? audio::kPlayLooping : 0);
        live.push_back({b, bytes});
        for (auto [h, size] : live) {
            uint32_t p = 0;
            ASSERT_EQ(audio::GetCurrentPosition(h, &p), audio::kOk);
            ASSERT_LT(p, size);
        }
        if (live.size() > 32) {
            const size_t k = next(uint32_t(live.size()));
            audio::ReleaseBuffer(live[k].first);
            live.erase(live.begin() + std::ptrdiff_t(k));
        }
        platform::SleepMs(1);
    }
    audio::ReleaseDevice();
    audio::SetExtraSource(nullptr, nullptr);
    EXPECT_EQ(audio::BufferCount(), 0);
}

TEST(MixerSdl, SystemSoundBlocksForItsLength) {
    ASSERT_TRUE(platform::Init());
    // The program folder is this process's own.
    const std::string name = oxtest::ProgramDir() + "/mixer_sdl.wav";
    ASSERT_EQ(oxtest::RunMediaTool(oxtest::ProgramDir(),
                                   "sox -n -r 22050 -b 16 -c 1 -e signed-integer 'mixer_sdl.wav' synth 0.3 sine 440", {},
                                   {"mixer_sdl.wav"}),
              "");
    const uint32_t start = platform::TimeMs();
    EXPECT_TRUE(audio::PlaySystemSound(name));
    const uint32_t took = platform::TimeMs() - start;
    EXPECT_GE(took, 280u);  // it returned only after the sound's length
    EXPECT_FALSE(audio::HasDevice());  // its own output, closed again
    EXPECT_FALSE(audio::PlaySystemSound(name + ".missing"));
    std::remove(name.c_str());
}

}  // namespace
