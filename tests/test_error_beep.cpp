// The error box is heard: on the sdl backend with the sound device open, its
// beep goes through the mixer into the output. SDL's disk audio driver
// writes that output to a file, which the test reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/system/system.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace audio = platform::audio;

namespace {

const bool kSdlChosen = oxtest::UseSdlDummyBackend();

// Waits (in real time: the driver writes at the output's pace) until the
// file holds at least `bytes`; false after a long while.
bool WaitForBytes(const std::string& path, uintmax_t bytes) {
    for (int i = 0; i < 2000; ++i) {
        std::error_code ec;
        if (std::filesystem::file_size(path, ec) >= bytes && !ec) return true;
        platform::SleepMs(10);
    }
    return false;
}

std::vector<int16_t> ReadS16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(raw.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    return out;
}

TEST(ErrorBeep, TheErrorBoxBeepIsInTheOutput) {
    ASSERT_TRUE(kSdlChosen);
    const std::string file = oxtest::TempDir() + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    ASSERT_EQ(audio::CreateDevice(), audio::kOk) << "SDL's disk audio driver is not there";
    const int rate = audio::OutputRate();
    const uintmax_t bytesPerSecond = static_cast<uintmax_t>(rate) * 4;  // stereo 16-bit

    ASSERT_TRUE(WaitForBytes(file, bytesPerSecond / 5));
    std::error_code ec;
    const uintmax_t before = std::filesystem::file_size(file, ec);
    EXPECT_EQ(oxSystem::Error("oxTest::Beep", "beep"), 0);  // no box on the dummy driver: returns at once
    ASSERT_TRUE(WaitForBytes(file, before + bytesPerSecond));
    audio::ReleaseDevice();

    const std::vector<int16_t> out = ReadS16(file);
    const std::vector<int16_t> beep = audio::BeepSamples(rate);
    ASSERT_GT(beep.size(), static_cast<size_t>(rate / 10));
    // Silence until the box, then the beep on both channels, then silence.
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    ASSERT_LT(first, out.size()) << "nothing but silence in the output";
    EXPECT_GE(first, before / 2 - 1) << "sound before the error box";
    ASSERT_EQ(beep[0], 0);
    ASSERT_NE(beep[1], 0);
    const size_t start = first - 2;  // the frame of beep sample 0 (its left channel)
    ASSERT_LE(start + 2 * beep.size(), out.size());
    for (size_t i = 0; i < beep.size(); ++i) {
        ASSERT_EQ(out[start + 2 * i], beep[i]) << "frame " << i;
        ASSERT_EQ(out[start + 2 * i + 1], beep[i]) << "frame " << i;
    }
    for (size_t i = start + 2 * beep.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "after the beep, " << i;
}

TEST(ErrorBeep, TheBeepIsAShortAudibleTone) {
    // About 880 Hz for about 0.15 s, its peak near -9 dBFS, silent at both ends.
    const int rate = 44100;
    const std::vector<int16_t> beep = audio::BeepSamples(rate);
    int peak = 0, crossings = 0;
    for (size_t i = 1; i < beep.size(); ++i) {
        peak = std::max(peak, std::abs(int{beep[i]}));
        if ((beep[i - 1] < 0) != (beep[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(static_cast<double>(beep.size()) / rate, 0.15, 0.01);
    EXPECT_NEAR(crossings / 2.0 / (static_cast<double>(beep.size()) / rate), 880, 40);
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 16000);
    EXPECT_LT(std::abs(int{beep.back()}), 50);
}

}  // namespace
