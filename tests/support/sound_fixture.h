// What the sound suites share: WAVE bytes read, written and put together,
// WAVE images and noise made in code, the load, pack and stream messages, the
// last error box, a buffer's bytes read back, and a fixture with the engine
// started and a folder of its own under the program folder for the files a
// test writes (sox or by hand).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "platform/audio.h"
#include "platform/headless.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/tool_media.h"

namespace soundtest {

namespace audio = platform::audio;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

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

// A canonical PCM WAVE image of `data`.
inline Bytes WaveImage(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
    Bytes b(44, 0);
    const uint16_t align = uint16_t(channels * bits / 8);
    for (int i = 0; i < 4; ++i) {
        b[i] = uint8_t("RIFF"[i]);
        b[8 + i] = uint8_t("WAVE"[i]);
        b[12 + i] = uint8_t("fmt "[i]);
        b[36 + i] = uint8_t("data"[i]);
    }
    Put32(b, 4, uint32_t(36 + data.size() + (data.size() & 1)));
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, channels);
    Put32(b, 24, rate);
    Put32(b, 28, rate * align);
    Put16(b, 32, align);
    Put16(b, 34, bits);
    Put32(b, 40, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

// Sample bytes that differ from every shift or repeat of themselves: a hash
// of each 16-bit sample's index.
inline Bytes Noise16(size_t samples, uint32_t seed = 1) {
    Bytes b(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        uint32_t v = uint32_t(i + seed) * 2654435761u;
        v ^= v >> 15;
        b[2 * i] = uint8_t(v);
        b[2 * i + 1] = uint8_t(v >> 8);
    }
    return b;
}

// The loaders' messages (Shift-JIS).
inline const std::string kContext = "oxSound::LoadObject : ";
inline const std::string kNoResource =
    "WAVE\x83\x8A\x83\x5C\x81\x5B\x83\x58\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; /* WAVEリソースが見つかりません */
inline const std::string kNoBuffer =
    "\x83\x54\x83\x45\x83\x93\x83\x68\x83\x6F\x83\x62\x83\x74\x83\x40\x82\xAA\x90\xB6\x90\xAC\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1"; /* サウンドバッファが生成できません */
inline const std::string kNoPack =
    "\x83\x70\x83\x62\x83\x4E\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA"
    "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"; /* パックファイル名が指定されていません */
inline const std::string kNoWaveFile =
    "WAVE\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"; /* WAVEファイルを読み込めません */
inline const std::string kFileNameTooLong =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7"; /* ファイル名が長すぎます */
inline const std::string kCannotStream =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x7E\x83\x93\x83\x4F\x8D\xC4\x90\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1"; /* ストリーミング再生できません */
inline const std::string kTooManyMixes =
    "\x83\x7E\x83\x62\x83\x4E\x83\x58\x90\x94\x82\xAA\x91\xBD\x89\xDF\x82\xAC\x82\xDC\x82\xB7"; /* ミックス数が多過ぎます */

inline std::string LastBox() {
    const auto& boxes = platform::headless::Boxes();
    return boxes.empty() ? "" : boxes.back().textSjis;
}

// The bytes from `offset` of a buffer (the lock hands out its contents).
inline Bytes BufferRange(audio::Buffer b, uint32_t offset, uint32_t bytes) {
    void *p1, *p2;
    uint32_t n1, n2;
    if (audio::Lock(b, offset, bytes, &p1, &n1, &p2, &n2) != audio::kOk) return {};
    Bytes out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    if (p2) out.insert(out.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
    audio::Unlock(b, p1, 0, p2, 0);
    return out;
}

// The engine on the headless backend with a folder of its own under the
// program folder: `dir` on the host (ending in '/'), `rel` as the engine
// names it from the program folder (no '/' at the end).
class SoundFixture : public ::testing::Test {
protected:
    std::string dir, rel;

    void SetUp() override {
        // Screen set-up starts the sound module and empties its table.
        ASSERT_EQ(oxtest::StartEngine(320, 240), 1);
        ASSERT_EQ(oxSound::SOUND.on, 1);
        rel = "snd" + std::to_string(getpid());
        dir = oxtest::ProgramDir() + "/" + rel + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        oxSound::SOUND.packPath[0] = 0;
        platform::headless::ClearBoxes();
    }
    void TearDown() override {
        oxSound::InitSlots();
        oxSound::Release();
        oxtest::StopEngine();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static const oxSound::SoundObject& Obj(int n) { return oxSound::SOUND.objects[n]; }
    static uint32_t Status(int obj, int mix = 0) {
        uint32_t s = 0;
        audio::GetStatus(Obj(obj).mixes[mix].buffer, &s);
        return s;
    }
    // Writes `name` (folders under `dir` made as needed) as 22.05 kHz 16-bit
    // mono noise; returns its samples.
    Bytes NoiseWave(const std::string& name, size_t samples, uint32_t seed = 1) {
        const fs::path path = dir + name;
        fs::create_directories(path.parent_path());
        const Bytes data = Noise16(samples, seed);
        WriteAll(path.string(), WaveImage(1, 22050, 16, data));
        return data;
    }
    // Writes a file with sox from a generated tone into `dir` (or its
    // subfolder); returns its engine name.
    std::string Sox(const std::string& name, const std::string& format, const char* seconds = "0.05") {
        const std::string cmd = "sox -n " + format + " '" + name + "' synth " + seconds + " sine 440";
        EXPECT_EQ(oxtest::RunMediaTool(dir, cmd, {}, {name}), "");
        return rel + "/" + name;
    }
    // The raw sample bytes sox decodes from a file of `dir`; `to` adds format
    // options of the output (-D -b 16 -e signed-integer: undithered 16 bits).
    Bytes RawOf(const std::string& name, const std::string& to = "") {
        const std::string raw = name + ".raw";
        const std::string cmd = "sox '" + name + "' " + to + " -t raw '" + raw + "'";
        EXPECT_EQ(oxtest::RunMediaTool(dir, cmd, {name}, {raw}), "");
        Bytes b = ReadAll(dir + raw);
        fs::remove(dir + raw);
        return b;
    }
};

}  // namespace soundtest
