// WAVE files as real writers leave them: the extensible header, 24- and
// 32-bit integer and float samples (converted to 16 bits at load), RIFF sizes
// of 0, past the end of the file or counting a pad byte that is missing, and
// the 48 kHz files that alsa-utils installs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/wave.h"
#include "tests/support/harness.h"
#include "tests/support/sound_fixture.h"

namespace audio = platform::audio;
namespace wave = platform::wave;
namespace fs = std::filesystem;
using namespace soundtest;

namespace {

const char kTo16[] = "-D -b 16 -e signed-integer";  // sox's own 16-bit reading, undithered

void Put(Bytes& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
Bytes Riff(const Bytes& fmt, const Bytes& data) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& c : {Chunk("fmt ", fmt), Chunk("data", data)}) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

// A format record: the 16 PCM fields, then for a tag other than 1 the extra
// size and, for the extensible tag, valid bits, channel mask and subformat.
constexpr uint16_t kExtensible = 0xFFFE;
Bytes Record(uint16_t tag, uint16_t channels, uint16_t bits, uint16_t subTag = 0, bool guidTail = true) {
    Bytes r;
    const uint16_t align = uint16_t(channels * bits / 8);
    Put(r, tag, 2);
    Put(r, channels, 2);
    Put(r, 44100, 4);
    Put(r, 44100u * align, 4);
    Put(r, align, 2);
    Put(r, bits, 2);
    if (tag == 1) return r;
    if (tag != kExtensible) {
        Put(r, 0, 2);
        return r;
    }
    Put(r, 22, 2);
    Put(r, bits == 32 ? 24 : bits, 2);  // valid bits: as some writers put 24 in a 32-bit container
    Put(r, channels == 1 ? 4 : 3, 4);   // front centre, or front left and right
    Put(r, subTag, 4);
    const Bytes tail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    r.insert(r.end(), tail.begin(), tail.end());
    if (!guidTail) r.back() ^= 0xFF;
    return r;
}
Bytes Floats(const std::vector<float>& v) {
    Bytes b;
    for (float f : v) Put(b, std::bit_cast<uint32_t>(f), 4);
    return b;
}
Bytes Doubles(const std::vector<double>& v) {
    Bytes b;
    for (double d : v) Put(b, std::bit_cast<uint64_t>(d), 8);
    return b;
}
Bytes Ints(const std::vector<int64_t>& v, int bytes) {
    Bytes b;
    for (int64_t s : v) Put(b, uint64_t(s), bytes);
    return b;
}
Bytes Pcm16(const std::vector<int>& v) {
    Bytes b;
    for (int s : v) Put(b, uint16_t(int16_t(s)), 2);
    return b;
}

class WaveFormats : public soundtest::SoundFixture {
protected:
    int Load(const std::string& name) {
        platform::headless::ClearBoxes();
        return oxSound::LoadObject((rel + "/" + name).c_str(), 2);
    }
    // The bytes of a mix buffer that must hold exactly `size` bytes.
    static Bytes BufferOf(int obj, int mix, size_t size) {
        audio::Buffer b = oxSound::SOUND.objects[obj].mixes[mix].buffer;
        void *p1, *p2;
        uint32_t n1, n2;
        if (audio::Lock(b, 0, uint32_t(size) + 1, &p1, &n1, &p2, &n2) == audio::kOk) {
            audio::Unlock(b, p1, 0, p2, 0);
            return {};  // larger than it should be
        }
        if (audio::Lock(b, 0, uint32_t(size), &p1, &n1, &p2, &n2) != audio::kOk) return {};
        Bytes out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        audio::Unlock(b, p1, 0, p2, 0);
        return out;
    }
    // What the reader hands a buffer: plain PCM of `bits`, 18-byte record.
    static void ExpectPlainPcm(const std::string& path, uint16_t channels, uint16_t bits, const std::string& what) {
        wave::WaveData w;
        ASSERT_TRUE(wave::ReadFile(path, &w)) << what;
        EXPECT_EQ(w.format.formatTag, audio::kFormatPcm) << what;
        EXPECT_EQ(w.format.channels, channels) << what;
        EXPECT_EQ(w.format.bitsPerSample, bits) << what;
        EXPECT_EQ(w.format.blockAlign, channels * bits / 8) << what;
        EXPECT_EQ(w.format.avgBytesPerSec, w.format.samplesPerSec * w.format.blockAlign) << what;
        EXPECT_EQ(w.format.extraSize, 0) << what;
        EXPECT_EQ(w.record.size(), 18u) << what;
    }
};

TEST_F(WaveFormats, ExtensibleWideAndFloatSamplesLoadAsPcm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Bytes record, data;
        uint16_t channels, bits;  // of what loads
        Bytes want;
    };
    const Bytes pcm16 = Pcm16({1, -2, 300, -32768, 32767, 0});
    const Case cases[] = {
        {"extensible 16-bit stereo", Record(kExtensible, 2, 16, 1), pcm16, 2, 16, pcm16},
        {"extensible 8-bit mono", Record(kExtensible, 1, 8, 1), {0x00, 0x80, 0xFF}, 1, 8, {0x00, 0x80, 0xFF}},
        {"extensible 24-bit mono", Record(kExtensible, 1, 24, 1), Ints({0x123456, -0x123456, 0x7FFFFF, -0x800000}, 3),
         1, 16, Pcm16({0x1234, -0x1234, 0x7FFF, -0x8000})},
        {"extensible 32-bit stereo", Record(kExtensible, 2, 32, 1), Ints({0x12345678, -0x7FFF0001, 0xFFFF, -1}, 4), 2,
         16, Pcm16({0x1234, -0x7FFF, 1, 0})},
        {"plain 24-bit stereo", Record(1, 2, 24), Ints({0x7FFF00, -0x100}, 3), 2, 16, Pcm16({0x7FFF, -1})},
        {"float mono", Record(3, 1, 32), Floats({0.0f, 0.5f, -0.25f, 1.0f, -1.0f, 1.5f, -3.0f, nan}), 1, 16,
         Pcm16({0, 16384, -8192, 32767, -32768, 32767, -32768, 0})},
        {"extensible float stereo", Record(kExtensible, 2, 32, 3), Floats({0.75f, -0.75f, 2.0f, -1e30f}), 2, 16,
         Pcm16({24576, -24576, 32767, -32768})},
        {"double mono", Record(3, 1, 64), Doubles({0.5, -2.0, 1.0 / 32767}), 1, 16, Pcm16({16384, -32768, 1})},
        // A partial last sample is not played.
        {"24-bit with a stray byte", Record(kExtensible, 1, 24, 1), {0x00, 0x00, 0x40, 0x7F}, 1, 16, Pcm16({0x4000})},
    };
    for (const Case& c : cases) {
        WriteAll(dir + "case.wav", Riff(c.record, c.data));
        const int obj = Load("case.wav");
        ASSERT_GE(obj, 0) << c.what << ": " << LastBox();
        EXPECT_EQ(oxSound::SOUND.objects[obj].dataRate, 44100u) << c.what;
        for (int m = 0; m < 2; ++m) EXPECT_EQ(BufferOf(obj, m, c.want.size()), c.want) << c.what << " mix " << m;
        ExpectPlainPcm(dir + "case.wav", c.channels, c.bits, c.what);
        oxSound::ReleaseObject(obj);
    }

    // What a buffer still cannot play is refused with the buffer's message.
    const Case refused[] = {
        {"extensible 16-bit, four channels", Record(kExtensible, 4, 16, 1), Pcm16({1, 2, 3, 4}), 0, 0, {}},
        {"extensible 24-bit, six channels", Record(kExtensible, 6, 24, 1), Ints({1, 2, 3, 4, 5, 6}, 3), 0, 0, {}},
        {"extensible ADPCM subformat", Record(kExtensible, 1, 16, 2), Pcm16({1, 2}), 0, 0, {}},
        {"extensible with a foreign GUID", Record(kExtensible, 1, 32, 3, false), Floats({0.5f}), 0, 0, {}},
        {"float of 16 bits", Record(3, 1, 16), Pcm16({1, 2}), 0, 0, {}},
    };
    for (const Case& c : refused) {
        WriteAll(dir + "bad.wav", Riff(c.record, c.data));
        EXPECT_EQ(Load("bad.wav"), -1) << c.what;
        EXPECT_EQ(LastBox(), kContext + kNoBuffer) << c.what;
    }
    EXPECT_EQ(audio::BufferCount(), 0);
}

TEST_F(WaveFormats, SoxFilesOfEveryEncodingSoundAsSoxReadsThem) {
    struct Case {
        const char* name;
        const char* format;
        uint16_t channels, bits;
    };
    const Case cases[] = {
        {"s24.wav", "-r 44100 -b 24 -c 2 -e signed-integer", 2, 16},
        {"s32.wav", "-r 22050 -b 32 -c 1 -e signed-integer", 1, 16},
        {"f32.wav", "-r 48000 -b 32 -c 1 -e floating-point", 1, 16},
        {"f32s.wav", "-r 11025 -b 32 -c 2 -e floating-point", 2, 16},
        {"f64.wav", "-r 8000 -b 64 -c 1 -e floating-point", 1, 16},
    };
    for (const Case& c : cases) {
        Sox(c.name, c.format);
        const int obj = Load(c.name);
        ASSERT_GE(obj, 0) << c.name << ": " << LastBox();
        ExpectPlainPcm(dir + c.name, c.channels, c.bits, c.name);
        // Sample for sample what sox reads from the file, undithered.
        const Bytes ref = RawOf(c.name, kTo16);
        ASSERT_GT(ref.size(), 100u) << c.name;
        EXPECT_EQ(BufferOf(obj, 0, ref.size()), ref) << c.name;
        oxSound::ReleaseObject(obj);
    }
    // sox writes more than two channels with the extensible header too.
    Sox("quad.wav", "-r 44100 -b 16 -c 4 -e signed-integer");
    Load("quad.wav");
    EXPECT_EQ(LastBox(), kContext + kNoBuffer);
}

TEST_F(WaveFormats, RiffSizesWritersGetWrongStillLoad) {
    // 8-bit mono with an odd number of samples: sox pads the data chunk.
    Sox("odd.wav", "-r 8000 -b 8 -c 1 -e unsigned-integer", "0.002125");
    const Bytes good = ReadAll(dir + "odd.wav");
    ASSERT_EQ(Get32(good, 40), 17u);
    ASSERT_EQ(good.size(), 44u + 17 + 1);
    const Bytes samples(good.begin() + 44, good.begin() + 61);
    Sox("wide.wav", "-r 8000 -b 24 -c 1 -e signed-integer", "0.002125");
    const Bytes wide = ReadAll(dir + "wide.wav");
    const uint32_t size = uint32_t(good.size());
    struct Case {
        const char* what;
        Bytes bytes;
        bool loads;
    };
    std::vector<Case> cases;
    auto riffSized = [](Bytes b, uint32_t riff) {
        Put32(b, 4, riff);
        return b;
    };
    cases.push_back({"RIFF size 0", riffSized(good, 0), true});
    cases.push_back({"RIFF size all ones", riffSized(good, 0xFFFFFFFF), true});
    cases.push_back({"RIFF size past the end", riffSized(good, size + 1000), true});
    cases.push_back({"pad byte counted but missing", Bytes(good.begin(), good.end() - 1), true});
    cases.push_back({"extensible with RIFF size 0", riffSized(wide, 0), true});
    Bytes list = riffSized(good, 0);
    const Bytes info = Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'a', 'b', 'c'});
    list.insert(list.end(), info.begin(), info.end());
    cases.push_back({"a LIST after the data, RIFF size 0", list, true});
    // A data chunk cut short is still no sound, whatever the RIFF size says.
    cases.push_back({"RIFF size 0, data cut short", riffSized(Bytes(good.begin(), good.begin() + 50), 0), false});
    cases.push_back({"RIFF size past the end, data cut short",
                     riffSized(Bytes(good.begin(), good.begin() + 50), size + 1000), false});
    // Nor is a data chunk that runs past the RIFF chunk's own end.
    cases.push_back({"data past the RIFF end", riffSized(good, 40), false});

    for (const Case& c : cases) {
        WriteAll(dir + "sized.wav", c.bytes);
        const int obj = Load("sized.wav");
        if (!c.loads) {
            EXPECT_EQ(obj, -1) << c.what;
            EXPECT_EQ(LastBox(), kContext + kNoResource) << c.what;
            continue;
        }
        ASSERT_GE(obj, 0) << c.what << ": " << LastBox();
        EXPECT_EQ(oxSound::SOUND.objects[obj].dataRate, 8000u) << c.what;
        const size_t bytes = c.bytes[34] == 24 ? 34 : 17;  // 17 samples, 16-bit for the 24-bit file
        const Bytes got = BufferOf(obj, 1, bytes);
        EXPECT_EQ(got.size(), bytes) << c.what;
        if (bytes == 17) {
            EXPECT_EQ(got, samples) << c.what;
        }
        oxSound::ReleaseObject(obj);
    }
}

TEST_F(WaveFormats, AlsaUtilsSoundsLoad) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator("/usr/share/sounds/alsa"))
        if (e.path().extension() == ".wav") files.push_back(e.path());
    ASSERT_GE(files.size(), 9u) << "set-up installs alsa-utils";
    for (const fs::path& f : files) {
        fs::copy_file(f, dir + f.filename().string(), fs::copy_options::overwrite_existing);
        const int obj = Load(f.filename().string());
        ASSERT_GE(obj, 0) << f << ": " << LastBox();
        EXPECT_EQ(oxSound::SOUND.objects[obj].dataRate, 48000u) << f;
        // sox reads the same samples out of it.
        const Bytes ref = RawOf(f.filename().string(), kTo16);
        EXPECT_EQ(BufferOf(obj, 0, ref.size()), ref) << f;
        oxSound::ReleaseObject(obj);
    }
}

}  // namespace
