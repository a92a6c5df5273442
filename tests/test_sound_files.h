// What the sound suites share: WAVE bytes read, written and put together, the
// load messages, and a fixture with the engine started and a folder of its own
// under the program folder for the files a test writes (sox or by hand).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "platform/headless.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

inline const std::string kContext = "oxSound::LoadObject : ";
inline const std::string kNoResource =
    "WAVE\x83\x8A\x83\x5C\x81\x5B\x83\x58\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; /* WAVEリソースが見つかりません */
inline const std::string kNoBuffer =
    "\x83\x54\x83\x45\x83\x93\x83\x68\x83\x6F\x83\x62\x83\x74\x83\x40\x82\xAA\x90\xB6\x90\xAC\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1"; /* サウンドバッファが生成できません */

using oxtest::ReadAll;
using oxtest::WriteAll;
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// A RIFF chunk: id, size, data, and the pad byte of an odd size.
inline Bytes Chunk(const char* id, const Bytes& data) {
    Bytes c(id, id + 4);
    c.resize(8);
    Put32(c, 4, uint32_t(data.size()));
    c.insert(c.end(), data.begin(), data.end());
    if (data.size() & 1) c.push_back(0);
    return c;
}

class SoundFileTest : public ::testing::Test {
protected:
    std::string dir;  // host folder under the program folder
    std::string rel;  // the same, as the engine names it from the program folder

    void SetUp() override {
        // Screen set-up starts the sound module and empties its table.
        ASSERT_EQ(oxtest::StartEngine(320, 240), 1);
        ASSERT_EQ(oxSound::SOUND.on, 1);
        rel = "snd" + std::to_string(getpid()) + "/";
        dir = oxtest::ProgramDir() + "/" + rel;
        std::filesystem::create_directories(dir);
        platform::headless::ClearBoxes();
    }
    void TearDown() override {
        oxSound::InitSlots();
        oxSound::Release();
        oxtest::StopEngine();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes name with sox from a generated tone; returns the engine name.
    std::string Sox(const std::string& name, const std::string& format, const char* seconds = "0.05") {
        std::string cmd = "sox -n " + format + " '" + dir + name + "' synth " + seconds + " sine 440 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return rel + name;
    }
    // The raw sample bytes sox decodes from a file in dir; `to` adds format
    // options of the output (-D -b 16 -e signed-integer: undithered 16 bits).
    Bytes RawOf(const std::string& name, const std::string& to = "") {
        std::string raw = dir + name + ".raw";
        std::string cmd = "sox '" + dir + name + "' " + to + " -t raw '" + raw + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadAll(raw);
    }
    static std::string LastBox() {
        const auto& boxes = platform::headless::Boxes();
        return boxes.empty() ? "" : boxes.back().textSjis;
    }
};

}  // namespace soundtest
