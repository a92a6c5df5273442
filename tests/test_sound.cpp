// oxSound on the headless backend: the object table and its limits, WAVE
// files written by sox and damaged ones written here, the resource fallback,
// restore and format changes, playback control and the setters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "engine/system/system.h"
#include "platform/audio.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "platform/wave.h"
#include "tests/support/harness.h"
#include "tests/support/sound_fixture.h"

namespace audio = platform::audio;
namespace fs = std::filesystem;
using namespace soundtest;

namespace {

// Expected box texts are kept as escaped Shift-JIS bytes, since the engine's boxes are compared
// byte for byte. This one and the next two are appended to the fixture's kContext before
// comparing.
const std::string kTooManyMixes =
    "\x83\x7E\x83\x62\x83\x4E\x83\x58\x90\x94\x82\xAA\x91\xBD\x89\xDF\x82\xAC\x82\xDC\x82\xB7"; /* ミックス数が多過ぎます */
const std::string kTooManyObjects =
    "\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4E\x83\x67\x90\x94\x82\xAA\x91\xBD\x89\xDF\x82\xAC\x82\xDC\x82\xB7"; /* オブジェクト数が多過ぎます */
const std::string kNameTooLong =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xDC\x82\xBD\x82\xCD\x83\x8A\x83\x5C\x81\x5B\x83\x58\x96\xBC"
    "\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7"; /* ファイル名またはリソース名が長すぎます */
// Carries its own function name as prefix, so it is compared alone, without kContext.
const std::string kFormatRefused =
    "oxSound::SelectFormat : "
    "\x8D\xC4\x90\xB6\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xF0\x95\xCF\x8D\x58\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1"; /* 再生フォーマットを変更できません */

class Sound : public soundtest::SoundFixture {
protected:
    // Copies out a buffer's whole contents. The size is found by using Lock as a probe: doubling
    // gives the largest power of two that fits, then halving steps add the rest. This relies on
    // Lock refusing a range longer than the buffer.
    static Bytes BufferBytes(audio::Buffer b) {
        void *p1, *p2;
        uint32_t n1, n2;
        uint32_t size = 0;
        // Find the size: lock grows until refused.
        for (uint32_t s = 1; s < (1u << 26) && audio::Lock(b, 0, s, &p1, &n1, &p2, &n2) == audio::kOk; s *= 2) {
            // Every probe that succeeds is unlocked before the next one, with zero lengths because
            // nothing was written.
            audio::Unlock(b, p1, 0, p2, 0);
            size = s;
        }
        // For 17640 bytes the doubling ends at 16384; the steps 1024, 128, 64, 32 and 8 are then
        // accepted and the others refused, which adds up to 17640 exactly.
        for (uint32_t step = size / 2; step > 0; step /= 2)
            if (audio::Lock(b, 0, size + step, &p1, &n1, &p2, &n2) == audio::kOk) {
                audio::Unlock(b, p1, 0, p2, 0);
                size += step;
            }
        EXPECT_EQ(audio::Lock(b, 0, size, &p1, &n1, &p2, &n2), audio::kOk);
        // The lock starts at offset 0 and covers the buffer once, so the first part holds
        // everything and the second is not read. The copy has to be made before the unlock, while
        // the pointer is still valid.
        Bytes out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        audio::Unlock(b, p1, 0, p2, 0);
        return out;
    }
    // Returns a reference into the live table, so a check made after a later engine call sees the
    // new state, not a snapshot.
    static const oxSound::SoundObject& Obj(int n) { return oxSound::SOUND.objects[n]; }
    static uint32_t Status(int obj, int mix) {
        // Starts at 0 so that a mix without a buffer reads as stopped.
        uint32_t s = 0;
        audio::GetStatus(Obj(obj).mixes[mix].buffer, &s);
        return s;
    }
    // A 16-bit stereo 44100 Hz tone of `seconds`, loaded with `mix` buffers.
    int LoadTone(int mix, const char* seconds = "0.05", const std::string& name = "tone.wav") {
        // An existing file is used again whatever its length, so a test that needs two lengths
        // must give the second one another name.
        if (!fs::exists(dir + name)) Sox(name, "-r 44100 -b 16 -c 2 -e signed-integer", seconds);
        // The engine is given the path relative to the program directory (rel), while the test's
        // own file access uses dir. The relative path also has to stay within the 30-character
        // name limit.
        return oxSound::LoadObject((rel + "/" + name).c_str(), mix);
    }
};

TEST_F(Sound, MixCountAndNameLimits) {
    const std::string wav = Sox("a.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer");
    struct Case {
        int mix;
        bool loads;
    };
    // The limit applies to the magnitude: 10 and -10 both give ten buffers, 11 and -11 are
    // refused. The boxes are cleared for each case so that an earlier refusal cannot satisfy a
    // later check.
    for (Case c : {Case{11, false}, Case{-11, false}, Case{10, true}, Case{-10, true}, Case{1000000, false}}) {
        platform::headless::ClearBoxes();
        int obj = oxSound::LoadObject(wav.c_str(), c.mix);
        if (c.loads) {
            EXPECT_GE(obj, 0) << c.mix;
            EXPECT_EQ(Obj(obj).mixCount, 10);
            EXPECT_TRUE(platform::headless::Boxes().empty());
            oxSound::ReleaseObject(obj);
        } else {
            EXPECT_EQ(obj, -1) << c.mix;
            EXPECT_EQ(LastBox(), kContext + kTooManyMixes);
        }
    }
    // 30 characters load; 31 are refused before anything is read.
    std::string name30 = rel + "/" + std::string(30 - rel.size() - 5, 'n') + ".wav";
    // The slash and ".wav" take 5 characters, so the filler is 30 - 5 - rel.size() long. That
    // subtraction is unsigned: rel must not be longer than 25 characters or it wraps.
    ASSERT_EQ(name30.size(), 30u);
    fs::copy_file(dir + "a.wav", oxtest::ProgramDir() + "/" + name30);
    std::string name31 = rel + "/" + std::string(31 - rel.size() - 5, 'n') + ".wav";
    fs::copy_file(dir + "a.wav", oxtest::ProgramDir() + "/" + name31);
    platform::headless::ClearBoxes();
    int obj = oxSound::LoadObject(name30.c_str(), 1);
    EXPECT_GE(obj, 0);
    EXPECT_STREQ(Obj(obj).name, name30.c_str());
    EXPECT_EQ(oxSound::LoadObject(name31.c_str(), 1), -1);
    EXPECT_EQ(LastBox(), kContext + kNameTooLong);
    // The refused load must not have claimed the next slot.
    EXPECT_FALSE(Obj(obj + 1).inUse);
    EXPECT_EQ(oxSystem::GetError(), 1);
}

TEST_F(Sound, EchoPermissionComesFromTheSignOfTheCount) {
    const std::string wav = Sox("a.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer");
    struct Case {
        int mix, buffers, echo;
    };
    // Counts of 2 and more give an echo counter of 0; 1, 0 and negative counts give -1. A count of
    // 0 still loads an object, one that has no buffers at all.
    for (Case c : {Case{2, 2, 0}, Case{10, 10, 0}, Case{1, 1, -1}, Case{0, 0, -1}, Case{-1, 1, -1}, Case{-3, 3, -1}}) {
        int obj = oxSound::LoadObject(wav.c_str(), c.mix);
        ASSERT_GE(obj, 0) << c.mix;
        EXPECT_EQ(Obj(obj).mixCount, c.buffers) << c.mix;
        EXPECT_EQ(Obj(obj).echoCounter, c.echo) << c.mix;
        // Entries past the count must hold 0, which is how a mix without a buffer is recognised.
        for (int m = 0; m < oxSound::kMaxMix; ++m) EXPECT_EQ(Obj(obj).mixes[m].buffer != 0, m < c.buffers) << c.mix;
        oxSound::ReleaseObject(obj);
    }
    EXPECT_EQ(audio::BufferCount(), 0);
}

TEST_F(Sound, SeventySlotsAndTheLowestFreeOneIsReused) {
    const std::string wav = Sox("a.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer");
    // Comparing with i also proves that the slots are handed out in ascending order.
    for (int i = 0; i < oxSound::kObjectCount; ++i) ASSERT_EQ(oxSound::LoadObject(wav.c_str(), 1), i);
    EXPECT_EQ(oxSound::LoadObject(wav.c_str(), 1), -1);
    EXPECT_EQ(LastBox(), kContext + kTooManyObjects);
    // Slot 40 is released before slot 7, so the reloads below tell "lowest free" apart from "first
    // released" and "last released".
    oxSound::ReleaseObject(40);
    oxSound::ReleaseObject(7);
    EXPECT_FALSE(Obj(7).inUse);
    // A released slot goes back to a mix count of 1, not 0, the same value a fresh table holds.
    EXPECT_EQ(Obj(7).mixCount, 1);
    EXPECT_STREQ(Obj(7).name, "");
    EXPECT_EQ(Obj(7).mixes[0].buffer, 0u);
    EXPECT_EQ(oxSound::LoadObject(wav.c_str(), 1), 7);
    EXPECT_EQ(oxSound::LoadObject(wav.c_str(), 1), 40);
    EXPECT_EQ(audio::BufferCount(), oxSound::kObjectCount);
}

TEST_F(Sound, SoxFilesLoadWithTheirFormatAndData) {
    struct Case {
        const char* name;
        const char* format;
        uint32_t rate;
        uint16_t channels, bits;
    };
    const Case cases[] = {
        {"mono8.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer", 11025, 1, 8},
        {"stereo16.wav", "-r 44100 -b 16 -c 2 -e signed-integer", 44100, 2, 16},
        {"mono16.wav", "-r 22050 -b 16 -c 1 -e signed-integer", 22050, 1, 16},
    };
    for (const Case& c : cases) {
        // Two mixes are loaded so that the second buffer is checked against the data as well as
        // the first.
        int obj = oxSound::LoadObject(Sox(c.name, c.format).c_str(), 2);
        ASSERT_GE(obj, 0) << c.name;
        EXPECT_EQ(Obj(obj).dataRate, c.rate) << c.name;
        EXPECT_EQ(Obj(obj).mixes[1].frequency, c.rate) << c.name;
        platform::wave::WaveData w;
        ASSERT_TRUE(platform::wave::ReadFile(dir + c.name, &w)) << c.name;
        EXPECT_EQ(w.format.formatTag, audio::kFormatPcm) << c.name;
        EXPECT_EQ(w.format.channels, c.channels) << c.name;
        EXPECT_EQ(w.format.bitsPerSample, c.bits) << c.name;
        // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes a frame, and the byte rate below is 44100
        // * 4 = 176400.
        EXPECT_EQ(w.format.blockAlign, c.channels * c.bits / 8) << c.name;
        EXPECT_EQ(w.format.avgBytesPerSec, c.rate * w.format.blockAlign) << c.name;
        // The record has 16 bytes of format fields plus the 2-byte extra size, as in WAVEFORMATEX,
        // although the chunk of a PCM file may stop at 16.
        EXPECT_EQ(w.record.size(), 18u) << c.name;
        const Bytes raw = RawOf(c.name);
        ASSERT_FALSE(raw.empty());
        for (int m = 0; m < 2; ++m) EXPECT_EQ(BufferBytes(Obj(obj).mixes[m].buffer), raw) << c.name << " mix " << m;
        // What plays at full volume and the data's rate is the data itself.
        if (c.rate == 44100 && c.channels == 2) {
            // Only this case has the output's own rate and channel count, so nothing is converted
            // and the bytes can be compared directly. A frame is 4 bytes, hence raw.size() / 4
            // frames.
            oxSound::Play(obj, 0);
            std::vector<int16_t> out = audio::HeadlessMix(int(raw.size() / 4));
            EXPECT_EQ(std::memcmp(out.data(), raw.data(), raw.size()), 0);
        }
    }
}

TEST_F(Sound, OtherChunksAreSkippedAndOddSizesPadded) {
    // sox 14.4 writes no LIST chunk for --comment, so one is put in here: an
    // odd-sized LIST and a fact chunk between "fmt " and "data".
    Sox("plain.wav", "-r 22050 -b 16 -c 1 -e signed-integer");
    Bytes w = ReadAll(dir + "plain.wav");
    // The splice below depends on the 44-byte header: 12 bytes of RIFF and WAVE, 24 of "fmt ",
    // then "data" at 36 with its samples at 44. If sox wrote another layout the test stops here.
    ASSERT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    Bytes info = {'I', 'N', 'F', 'O'};
    Bytes icmt = Chunk("ICMT", Bytes{'o', 'x', ' ', 't', 'e', 's', 't', 0, 'x'});  // 9 bytes, padded
    info.insert(info.end(), icmt.begin(), icmt.end());
    Bytes list = Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'a', 'b', 'c'});  // 7 bytes: one pad byte
    Bytes fact = Chunk("fact", Bytes{1, 2, 3, 4});
    // The new file is the first 36 bytes, the two extra chunks, then the original data chunk
    // unchanged.
    Bytes out(w.begin(), w.begin() + 36);
    out.insert(out.end(), list.begin(), list.end());
    out.insert(out.end(), fact.begin(), fact.end());
    out.insert(out.end(), w.begin() + 36, w.end());
    // The RIFF size at offset 4 counts everything after the first 8 bytes, so it has to be renewed
    // once the chunks are in.
    Put32(out, 4, uint32_t(out.size() - 8));
    WriteAll(dir + "list.wav", out);

    int obj = oxSound::LoadObject((rel + "/list.wav").c_str(), 1);
    ASSERT_GE(obj, 0) << LastBox();
    EXPECT_EQ(BufferBytes(Obj(obj).mixes[0].buffer), Bytes(w.begin() + 44, w.end()));
    EXPECT_EQ(Obj(obj).dataRate, 22050u);
}

TEST_F(Sound, DamagedFilesTakeTheFallbackAndReport) {
    Sox("good.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer");
    const Bytes good = ReadAll(dir + "good.wav");  // RIFF, fmt (16) at 12, data at 36
    ASSERT_EQ(std::string(good.begin() + 36, good.begin() + 40), "data");
    // Each case damages one thing in a copy of the good file. A file that cannot be read sends the
    // loader on to the resources, where no such name exists, so all of them end in the same "no
    // resource" box.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", Bytes(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 20)});
    Bytes b = good;
    Put32(b, 16, 0x7FFFFFF0);  // fmt size past the end
    cases.push_back({"fmt past the end", b});
    b = good;
    // The whole file's size is 44 bytes more than what follows the data header. The RIFF size is
    // raised as well, so that the data size has to be checked against the real end of the file.
    Put32(b, 40, uint32_t(good.size()));  // data larger than the file
    Put32(b, 4, 0x7FFFFFF0);
    cases.push_back({"data larger than the file", b});
    b = good;
    Put16(b, 22, 0);
    cases.push_back({"zero channels", b});
    b = good;
    Put16(b, 32, 0);
    cases.push_back({"zero block align", b});
    b = Bytes(good.begin(), good.begin() + 12);  // fmt of 14 bytes, then the data chunk
    {
        // Bytes 20 to 33 are the format fields without the last one, the bits per sample at 34.
        Bytes fmt(good.begin() + 20, good.begin() + 34);
        Bytes c = Chunk("fmt ", fmt);
        b.insert(b.end(), c.begin(), c.end());
        b.insert(b.end(), good.begin() + 36, good.end());
        Put32(b, 4, uint32_t(b.size() - 8));
    }
    cases.push_back({"fmt under 16 bytes", b});
    b = Bytes(good.begin(), good.begin() + 36);
    // 36 bytes less the 8 of the RIFF header leave 28, so the outer size is right and only the
    // data chunk is absent.
    Put32(b, 4, 28);
    cases.push_back({"no data chunk", b});
    b = good;
    // Offset 8 is the first letter of "WAVE".
    b[8] = 'X';
    cases.push_back({"not WAVE", b});
    b = good;
    Put16(b, 20, 2);  // a non-PCM tag whose extra size runs past the chunk
    cases.push_back({"extra bytes past fmt", b});

    for (const Case& c : cases) {
        // The same file is overwritten for every case. As no case loads, slot 0 has to stay free
        // throughout.
        WriteAll(dir + "bad.wav", c.bytes);
        platform::headless::ClearBoxes();
        EXPECT_EQ(oxSound::LoadObject((rel + "/bad.wav").c_str(), 1), -1) << c.what;
        EXPECT_EQ(LastBox(), kContext + kNoResource) << c.what;
        EXPECT_FALSE(Obj(0).inUse) << c.what;
    }
    EXPECT_EQ(audio::BufferCount(), 0);
}

TEST_F(Sound, ResourcesAreTakenWithTheCanonicalHeader) {
    Sox("good.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer");
    const Bytes good = ReadAll(dir + "good.wav");
    // The length is taken from the data chunk's size field at offset 40, not from the end of the
    // file.
    const Bytes samples(good.begin() + 44, good.begin() + 44 + Get32(good, 40));  // without sox's pad byte
    // A file that is missing falls back to a "WAVE" resource, then RCDATA.
    platform::resources::Register("WAVE", "shot.wav", good);
    int obj = oxSound::LoadObject("shot.wav", 1);
    ASSERT_GE(obj, 0) << LastBox();
    EXPECT_EQ(BufferBytes(Obj(obj).mixes[0].buffer), samples);
    EXPECT_EQ(Obj(obj).dataRate, 11025u);

    // Registered in capitals and asked for in small letters: the lookup by name ignores case.
    platform::resources::Register("RCDATA", "BOOM", good);
    EXPECT_GE(oxSound::LoadObject("boom", 1), 0) << LastBox();

    // A resource shorter than its header says is no sound either.
    platform::resources::Register("WAVE", "short", Bytes(good.begin(), good.begin() + 60));
    platform::headless::ClearBoxes();
    // The 60 bytes registered are the 44-byte header and just 16 bytes of samples, less than its
    // data size promises.
    EXPECT_EQ(oxSound::LoadObject("short", 1), -1);
    EXPECT_EQ(LastBox(), kContext + kNoResource);
    EXPECT_EQ(oxSound::LoadObject("nothing", 1), -1);
    EXPECT_EQ(LastBox(), kContext + kNoResource);
}

TEST_F(Sound, FormatsABufferCannotPlayAreReported) {
    // A u-law file reads fine but makes no buffer.
    Sox("ulaw.wav", "-r 8000 -c 1 -e u-law");
    EXPECT_EQ(oxSound::LoadObject((rel + "/ulaw.wav").c_str(), 3), -1);
    // The "no buffer" box, not "no resource", shows that the file was read and that the failure
    // came later, when the buffer was made.
    EXPECT_EQ(LastBox(), kContext + kNoBuffer);
    // Channels, bits and block align that disagree are not trusted for sizes.
    Sox("good.wav", "-r 11025 -b 16 -c 2 -e signed-integer");
    Bytes b = ReadAll(dir + "good.wav");
    // Two 16-bit channels need 4 bytes a frame, so a block align of 1 contradicts the other
    // fields.
    Put16(b, 32, 1);  // block align 1 for 16-bit stereo
    WriteAll(dir + "lying.wav", b);
    platform::headless::ClearBoxes();
    EXPECT_EQ(oxSound::LoadObject((rel + "/lying.wav").c_str(), 2), -1);
    EXPECT_EQ(LastBox(), kContext + kNoBuffer);
    EXPECT_FALSE(Obj(0).inUse);
    EXPECT_EQ(audio::BufferCount(), 0);
}

TEST_F(Sound, RestoreRebuildsEveryObjectWithItsSettings) {
    int obj = LoadTone(-3);
    ASSERT_EQ(obj, 0);
    int other = LoadTone(2);
    EXPECT_EQ(Obj(obj).echoCounter, -1);
    oxSound::SetVolume(obj, -12, 1);
    oxSound::SetFrequency(obj, -100, 2);
    oxSound::Play(obj, -1);
    // Play with -1 started mix 0 and moved the turn on to 1; the restore has to keep that turn.
    EXPECT_EQ(Obj(obj).currentMix, 1);
    // Release drops the device and the buffers but keeps the table, which is what Restore rebuilds
    // from.
    oxSound::Release();
    EXPECT_FALSE(audio::HasDevice());
    EXPECT_EQ(Obj(obj).mixes[0].buffer, 0u);
    EXPECT_TRUE(Obj(obj).inUse);

    oxSound::Restore();
    ASSERT_TRUE(audio::HasDevice());
    EXPECT_EQ(Obj(obj).mixCount, 3);
    EXPECT_EQ(Obj(obj).echoCounter, 0);  // the stored count is positive
    EXPECT_EQ(Obj(obj).currentMix, 1);
    EXPECT_EQ(Obj(other).mixCount, 2);
    for (int m = 0; m < 3; ++m) ASSERT_NE(Obj(obj).mixes[m].buffer, 0u);
    int32_t volume = 0;
    audio::GetVolume(Obj(obj).mixes[1].buffer, &volume);
    // The setters take hundreds of the device's units: -12 is stored and sent as -1200.
    EXPECT_EQ(volume, -1200);
    uint32_t hz = 0;
    audio::GetFrequency(Obj(obj).mixes[2].buffer, &hz);
    // The change is relative to the data's rate: -100 means 10000 Hz less, so 34100.
    EXPECT_EQ(hz, 44100u - 10000u);
    // Three buffers of the first object and two of the second, with none left over from before the
    // release.
    EXPECT_EQ(audio::BufferCount(), 5);
    EXPECT_EQ(oxSound::SOUND.reloadMode, 0);
}

TEST_F(Sound, InTurnPlaysRotateThroughTheMixes) {
    int obj = LoadTone(2);
    const int expected[] = {0, 1, 0};
    for (int want : expected) {
        // Stopping all mixes first leaves just the newly started one playing, so the two status
        // checks show which mix had its turn.
        oxSound::Stop(obj, -1);
        oxSound::Play(obj, -1);
        EXPECT_EQ(Status(obj, want), audio::kStatusPlaying);
        EXPECT_EQ(Status(obj, 1 - want), 0u);
    }
    // Three plays moved the turn 0, 1, 0, 1. Naming a mix directly, as the next call does, leaves
    // it where it is.
    EXPECT_EQ(Obj(obj).currentMix, 1);
    oxSound::Play(obj, 1);
    EXPECT_EQ(Obj(obj).currentMix, 1);
    oxSound::PlayLoop(obj, -2);  // starts the echo, then a looping in-turn play
    EXPECT_EQ(Status(obj, 1), audio::kStatusPlaying | audio::kStatusLooping);
    EXPECT_EQ(Obj(obj).currentMix, 0);
    // The flag belongs to the object, not to a mix: the latest start decides it, and Pause uses it
    // when resuming.
    EXPECT_EQ(Obj(obj).loopFlag, 1);
    oxSound::Play(obj, -1);
    EXPECT_EQ(Obj(obj).loopFlag, 0);
    // A play rewinds: a buffer halfway through starts again.
    audio::HeadlessMix(500);
    oxSound::Play(obj, 0);
    EXPECT_EQ(oxSound::GetPosition(obj), 0u);
}

TEST_F(Sound, StopEndsTheEchoOnlyForAllMixes) {
    int obj = LoadTone(3);
    oxSound::SOUND.objects[obj].echoCounter = 2;  // as a running echo leaves it
    oxSound::PlayLoop(obj, 0);
    oxSound::PlayLoop(obj, 1);
    oxSound::Stop(obj, 0);
    EXPECT_EQ(Obj(obj).echoCounter, 2);
    EXPECT_EQ(Status(obj, 0), 0u);
    EXPECT_NE(Status(obj, 1), 0u);
    // Moves mix 1 off the start, so that the position check below proves the stop rewound it.
    audio::HeadlessMix(300);
    oxSound::Stop(obj, -1);
    EXPECT_EQ(Obj(obj).echoCounter, 0);
    EXPECT_EQ(Status(obj, 1), 0u);
    // Starts at 1 so that a query that fails to write its result cannot pass for position 0.
    uint32_t p = 1;
    audio::GetCurrentPosition(Obj(obj).mixes[1].buffer, &p);
    EXPECT_EQ(p, 0u);
}

TEST_F(Sound, SettersStoreClampedValues) {
    int obj = LoadTone(3);
    auto vol = [&](int m) { return Obj(obj).mixes[m].volume; };
    auto pan = [&](int m) { return Obj(obj).mixes[m].pan; };
    auto hz = [&](int m) { return Obj(obj).mixes[m].frequency; };
    // Reads the volume back from the device, to show that the stored value was also passed on. The
    // 1 lies outside the range of -10000 to 0, so a failed query shows up.
    auto sent = [&](int m) {
        int32_t v = 1;
        audio::GetVolume(Obj(obj).mixes[m].buffer, &v);
        return v;
    };

    oxSound::SetVolume(obj, 5, -1);
    EXPECT_EQ(vol(0), 0);
    EXPECT_EQ(vol(2), 0);
    // -150 would be -15000, below the range, and is held at -10000.
    oxSound::SetVolume(obj, -150, -1);
    EXPECT_EQ(vol(0), -10000);
    EXPECT_EQ(vol(2), -10000);
    EXPECT_EQ(sent(1), -10000);
    oxSound::ResetVolume(obj, 1);
    EXPECT_EQ(vol(1), 0);
    // Adding works from the stored value: -3000, then -6000. The +100 further on would give 4000
    // and is held at 0.
    oxSound::AddVolume(obj, -30, 1);
    oxSound::AddVolume(obj, -30, 1);
    EXPECT_EQ(vol(1), -6000);
    EXPECT_EQ(sent(1), -6000);
    oxSound::AddVolume(obj, 100, 1);
    EXPECT_EQ(vol(1), 0);
    oxSound::SetVolume(obj, 2147483647, 1);  // no overflow on the way to the clamp
    EXPECT_EQ(vol(1), 0);

    oxSound::Play(obj, -1);  // current mix is now 1
    // -2 addresses the current mix alone, here 1, while -1 addresses them all.
    oxSound::SetPan(obj, 30, -2);
    EXPECT_EQ(pan(0), 0);
    EXPECT_EQ(pan(1), 3000);
    EXPECT_EQ(pan(2), 0);
    // 3000 + 9000 = 12000, held at 10000.
    oxSound::AddPan(obj, 90, 1);
    EXPECT_EQ(pan(1), 10000);
    oxSound::SetPan(obj, -101, 0);
    EXPECT_EQ(pan(0), -10000);
    oxSound::PanRight(obj, -1);
    EXPECT_EQ(pan(0), 10000);
    EXPECT_EQ(pan(2), 10000);
    oxSound::PanLeft(obj, 2);
    EXPECT_EQ(pan(2), -10000);
    // Mixes 0 and 2 were at opposite ends and both come back to 0, so -3 is not read as the index
    // of a single mix.
    oxSound::CenterPan(obj, -3);
    EXPECT_EQ(pan(2), 0);
    EXPECT_EQ(pan(0), 0);

    // 44100 + 200000 is above the upper limit of 100000. The next call starts again from the
    // data's rate, not from this clamped value.
    oxSound::SetFrequency(obj, 2000, 0);
    EXPECT_EQ(hz(0), 100000u);
    oxSound::SetFrequency(obj, -436, 0);  // 44100 - 43600 = 500
    EXPECT_EQ(hz(0), 500u);
    oxSound::AddFrequency(obj, -3, 0);
    oxSound::AddFrequency(obj, -10, 0);  // 200 - 1000 < 100
    EXPECT_EQ(hz(0), 100u);
    // 44100 - 10000000 is negative while the frequency is stored unsigned, so the clamp to 100 has
    // to come before the conversion.
    oxSound::SetFrequency(obj, -100000, 1);  // below zero too
    EXPECT_EQ(hz(1), 100u);
    oxSound::ResetFrequency(obj, -1);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(hz(m), 44100u);
}

TEST_F(Sound, PauseTwiceResumesLoopingFromThePausedPosition) {
    int obj = LoadTone(1, "0.1");  // 4410 frames of 4 bytes
    oxSound::PlayLoop(obj, -1);
    audio::HeadlessMix(1000);
    // 1000 frames of 4 bytes; positions are in bytes.
    EXPECT_EQ(oxSound::GetPosition(obj), 4000u);
    oxSound::Pause(obj, -1);
    EXPECT_EQ(Status(obj, 0), 0u);
    audio::HeadlessMix(700);
    EXPECT_EQ(oxSound::GetPosition(obj), 4000u);
    oxSound::Stop(obj, 0);  // a stop rewinds; the saved position stays
    // The buffer is stopped, so this Pause resumes it: from the saved position, and looping
    // because the last start was a loop.
    oxSound::Pause(obj, -1);
    EXPECT_EQ(Status(obj, 0), audio::kStatusPlaying | audio::kStatusLooping);
    EXPECT_EQ(oxSound::GetPosition(obj), 4000u);
    audio::HeadlessMix(4000);  // past the end: it wraps
    // 5000 frames less the 4410 of one pass leave 590, or 2360 bytes.
    EXPECT_EQ(oxSound::GetPosition(obj), (1000u + 4000u - 4410u) * 4);

    // After a one-shot play, a resumed buffer plays once.
    oxSound::Play(obj, 0);
    oxSound::Pause(obj, 0);
    oxSound::Pause(obj, 0);
    EXPECT_EQ(Status(obj, 0), audio::kStatusPlaying);

    // A new object in the same slot was never paused: it starts from the beginning.
    oxSound::PlayLoop(obj, 0);
    audio::HeadlessMix(800);
    oxSound::Pause(obj, 0);
    // 800 frames * 4. The slot must hold a saved position before the release, or the check on the
    // new object would prove nothing.
    ASSERT_EQ(Obj(obj).mixes[0].savedPosition, 3200u);
    oxSound::ReleaseObject(obj);
    ASSERT_EQ(LoadTone(1, "0.1"), obj);
    oxSound::Pause(obj, 0);
    // Only the playing bit is tested, so the result does not depend on whether the resumed buffer
    // loops.
    EXPECT_NE(Status(obj, 0) & audio::kStatusPlaying, 0u);
    EXPECT_EQ(oxSound::GetPosition(obj), 0u);
}

TEST_F(Sound, SettersReachTheOutput) {
    int obj = LoadTone(1, "0.1");
    const Bytes raw = RawOf("tone.wav");
    auto frames = [&](int n) { return audio::HeadlessMix(n); };
    // -100 is the bottom of the volume range and mixes to pure zeros.
    oxSound::SetVolume(obj, -100, -1);
    oxSound::Play(obj, -1);
    for (int16_t s : frames(256)) ASSERT_EQ(s, 0);
    oxSound::ResetVolume(obj, -1);
    oxSound::PanLeft(obj, -1);
    oxSound::Play(obj, -1);
    std::vector<int16_t> out = frames(256);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(out[2 * i + 1], 0);
        // The raw bytes are little-endian stereo: frame i has its left sample at 4 * i, low byte
        // first. The indexes match because Play rewound the buffer.
        ASSERT_EQ(out[2 * i], int16_t(raw[4 * i] | raw[4 * i + 1] << 8));
    }
    // Twice the data's rate consumes the buffer twice as fast.
    oxSound::CenterPan(obj, -1);
    // 441 adds 44100 Hz to the data's 44100, giving 88200.
    oxSound::SetFrequency(obj, 441, -1);
    oxSound::Play(obj, -1);
    frames(1000);
    EXPECT_EQ(oxSound::GetPosition(obj), 2000u * 4);
}

TEST_F(Sound, CallsOnNothingDoNothing) {
    int obj = LoadTone(2);
    // An object that is in use but has no buffers, a different case from a free slot.
    int none = LoadTone(0);
    ASSERT_EQ(Obj(none).mixCount, 0);
    // 70 is the first number past the table, whose last slot is 69.
    for (int bad : {-1, 70, 1000, 5}) {  // 5: a slot not in use
        oxSound::Play(bad, -1);
        oxSound::PlayLoop(bad, 0);
        oxSound::Stop(bad, -1);
        oxSound::Pause(bad, -1);
        oxSound::SetVolume(bad, -10, -1);
        oxSound::SetFrequency(bad, 10, 0);
        EXPECT_EQ(oxSound::GetPosition(bad), 0u);
    }
    // The object has two mixes, so 2 is the first index past them.
    for (int index : {2, 3, 100}) {
        oxSound::Play(obj, index);
        oxSound::Pause(obj, index);
        oxSound::SetVolume(obj, -10, index);
        oxSound::SetPan(obj, 10, index);
    }
    EXPECT_EQ(Status(obj, 0), 0u);
    EXPECT_EQ(Status(obj, 1), 0u);
    EXPECT_EQ(Obj(obj).mixes[0].volume, 0);
    EXPECT_EQ(Obj(obj).mixes[1].pan, 0);
    EXPECT_EQ(Obj(obj).currentMix, 0);
    for (int index : {-1, -2, 0}) {
        oxSound::Play(none, index);
        oxSound::PlayLoop(none, index);
        oxSound::Pause(none, index);
        oxSound::Stop(none, index);
        oxSound::SetVolume(none, -10, index);
        oxSound::AddFrequency(none, 1, index);
    }
    EXPECT_EQ(oxSound::GetPosition(none), 0u);
    // An in-turn play on a count of 0 has no next mix to move to, so the turn must stay at 0.
    EXPECT_EQ(Obj(none).currentMix, 0);
    EXPECT_TRUE(platform::headless::Boxes().empty());
}

TEST_F(Sound, SelectFormatReloadsOrReportsARefusal) {
    int obj = LoadTone(2);
    oxSound::SetPan(obj, 20, 1);
    // The rate may be given in short form: 22 selects 22050 Hz, while the 8000 further on is taken
    // as Hz. At 4 bytes a frame that makes 88200 bytes a second.
    EXPECT_EQ(oxSound::SelectFormat(2, 22, 16), 1);
    audio::WaveFormat f = audio::PrimaryFormat();
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    ASSERT_NE(Obj(obj).mixes[1].buffer, 0u);
    int32_t pan = 0;
    audio::GetPan(Obj(obj).mixes[1].buffer, &pan);
    // The buffers were made anew for the new format, so the pan has to be sent to them again from
    // the table.
    EXPECT_EQ(pan, 2000);
    EXPECT_EQ(audio::BufferCount(), 2);
    EXPECT_EQ(oxSound::SelectFormat(1, 8000, 8), 1);
    EXPECT_EQ(audio::PrimaryFormat().samplesPerSec, 8000u);

    EXPECT_EQ(oxSound::SelectFormat(3, 44, 16), 0);
    EXPECT_EQ(LastBox(), kFormatRefused);
    // A refusal leaves the objects without buffers. The table itself remains, so the next accepted
    // format brings both buffers back.
    EXPECT_EQ(Obj(obj).mixes[0].buffer, 0u);
    EXPECT_EQ(audio::BufferCount(), 0);
    oxSound::Play(obj, -1);  // no buffers to touch
    EXPECT_EQ(oxSound::SelectFormat(2, 44, 16), 1);
    EXPECT_EQ(audio::BufferCount(), 2);
}

TEST_F(Sound, PlaySystemSoundPlaysToTheEndAndRestores) {
    int obj = LoadTone(2);
    Sox("ding.wav", "-r 22050 -b 16 -c 1 -e signed-integer", "0.2");
    oxSound::PlaySystemSound((rel + "/ding.wav").c_str());
    const std::vector<int16_t>& out = audio::HeadlessSystemSound();
    // 0.2 s at 22050 Hz is 0.2 s of output at 44100 Hz: 8820 frames.
    EXPECT_NEAR(double(out.size()) / 2, 8820, 2);
    // Counts samples well away from zero, since the right length alone would also fit silence.
    int loud = 0;
    for (int16_t s : out) loud += s > 10000 || s < -10000;
    EXPECT_GT(loud, 1000);
    // Playing the system sound must leave the module as it was, with its device open and both
    // buffers present.
    ASSERT_TRUE(audio::HasDevice());
    EXPECT_EQ(audio::BufferCount(), 2);
    EXPECT_NE(Obj(obj).mixes[1].buffer, 0u);
}

TEST_F(Sound, WithoutADeviceTheModuleStaysOffAndSilent) {
    // Writes tone.wav, so the failed load further on is due to the missing device and not to a
    // missing file.
    LoadTone(1);
    oxSound::Release();
    // The device is released before the fault is set, because the fault acts when Init tries to
    // open a new one.
    platform::faults::Set("sound.device");
    EXPECT_EQ(oxSound::Init(), 0);
    EXPECT_EQ(oxSound::SOUND.on, 0);
    platform::headless::ClearBoxes();
    EXPECT_EQ(oxSound::LoadObject((rel + "/tone.wav").c_str(), 1), -1);
    EXPECT_TRUE(platform::headless::Boxes().empty());
    oxSound::Play(0, -1);
    oxSound::Restore();
    // With the module off this reports success, and no device is opened for it.
    EXPECT_EQ(oxSound::SelectFormat(2, 44, 16), 1);
    EXPECT_EQ(oxSound::GetPosition(0), 0u);
    EXPECT_FALSE(audio::HasDevice());
    // Cleared so that later tests can open the device. The checks above are EXPECTs, which do not
    // leave the test early, so this line is reached even when one fails.
    platform::faults::Clear("sound.device");
}

TEST_F(Sound, ScreenSetUpStartsAFreshTable) {
    // Gives the slot a negative mix count and a changed volume, so that the defaults checked below
    // cannot be leftovers.
    int obj = LoadTone(-3);
    oxSound::SetVolume(obj, -5, -1);
    // Setting up the screen starts sound afresh too: the old buffers go and each slot returns to
    // its defaults, which are a mix count of 1 and an echo counter of -1.
    ASSERT_EQ(oxDraw::Screen(320, 240, 1), 1);
    EXPECT_EQ(oxSound::SOUND.on, 1);
    EXPECT_TRUE(audio::HasDevice());
    EXPECT_EQ(audio::BufferCount(), 0);
    for (const oxSound::SoundObject& o : oxSound::SOUND.objects) {
        EXPECT_EQ(o.inUse, 0);
        EXPECT_EQ(o.mixCount, 1);
        EXPECT_EQ(o.echoCounter, -1);
        EXPECT_EQ(o.dataRate, 0u);
        EXPECT_EQ(o.mixes[0].volume, 0);
        EXPECT_EQ(o.mixes[0].buffer, 0u);
    }
    // The first load after the set-up takes slot 0 again.
    EXPECT_EQ(LoadTone(1), 0);
}

TEST_F(Sound, TheQuitSequenceReleasesTheDevice) {
    LoadTone(3);
    // Runs the engine's shutdown inside the test, so that the device and buffers can be checked
    // afterwards.
    oxtest::StopEngine();
    EXPECT_FALSE(audio::HasDevice());
    EXPECT_EQ(audio::BufferCount(), 0);
    EXPECT_TRUE(Obj(0).inUse);  // the table survives for a restore
}

}  // namespace
