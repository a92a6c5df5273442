// Sound packs: converting a folder of WAVE files, the byte layout of the
// entries, loading an entry by name, damaged packs and the pack walker.
#include <cstring>

#include "engine/sound/sound_pack.h"
#include "platform/sjis.h"
#include "platform/wave.h"
#include "tests/support/sound_fixture.h"

namespace {

using namespace soundtest;
namespace pack = oxSound::pack;

// Start of the message boxes LoadPack raises; the refusal tests compare a whole box with this text
// plus one message. Being declared in this unnamed namespace, it hides a kContext that a
// using-directive would bring in.
const std::string kContext = "oxSound::LoadPack : ";

// Every test writes its own sounds.pak into the fixture's folder, by Convert or byte by byte, then
// reads it back through the walker (Entries) or through the engine (ExpectLoads).
class SoundPack : public SoundFixture {
protected:
    // The engine gets a name built on rel, while packBytes opens the host path built on dir. The
    // slash is added after rel here but not after dir, so keep each pair as it is.
    std::string packFile() const { return rel + "/sounds.pak"; }
    Bytes packBytes() const { return ReadAll(dir + "sounds.pak"); }
    // The entries of the pack, which must be undamaged.
    std::vector<pack::Entry> Entries() const {
        pack::File f(dir + "sounds.pak");
        std::vector<pack::Entry> entries;
        pack::Damage damage{};
        // These are EXPECT checks because gtest's ASSERT macros cannot be used in a function that
        // returns a value. After a failure the caller still gets the entries listed before the
        // damage.
        EXPECT_TRUE(f.ok());
        EXPECT_TRUE(pack::List(f.source(), &entries, &damage)) << damage.what;
        return entries;
    }
    // Loads `name` from the pack and checks its buffer holds `samples`.
    void ExpectLoads(const char* name, const Bytes& samples, int mix = 1) {
        // A negative mix also loads; its absolute value is the number of mixes.
        const int obj = oxSound::LoadPack(name, mix);
        // A failed ASSERT leaves this helper but not the test that called it, so later loads in
        // that test still run.
        ASSERT_GE(obj, 0) << name << ": " << LastBox();
        EXPECT_EQ(Obj(obj).packFlag, 1);
        EXPECT_EQ(Obj(obj).mixCount, std::abs(mix));
        // The object keeps the name as the caller spelled it, not the upper-case spelling stored
        // in the pack.
        EXPECT_STREQ(Obj(obj).name, name);
        for (int m = 0; m < std::abs(mix); ++m)
            EXPECT_EQ(BufferRange(Obj(obj).mixes[m].buffer, 0, uint32_t(samples.size())), samples) << name;
        oxSound::ReleaseObject(obj);
    }
};

TEST_F(SoundPack, AFolderOfMixedCaseNamesConvertsInByteOrderWithTheLayoutOfAnEntry) {
    const std::string sub = "in";
    fs::create_directories(dir + sub);
    // 300 samples of 16 bits are 600 bytes, 0x0258, which is the N of 58 02 00 00 expected below.
    const Bytes shot = Noise16(300, 1), bomb = Noise16(500, 2);
    WriteAll(dir + sub + "/SHOT.WAV", WaveImage(1, 22050, 16, shot));
    WriteAll(dir + sub + "/bomb.wav", WaveImage(2, 11025, 16, bomb));
    // 77 is an odd data size. A pad byte copied into the pack but left out of N would shift the
    // entry after this one and make the walker misread it.
    WriteAll(dir + sub + "/c.Wav", WaveImage(1, 8000, 8, Bytes(77, 0x80)));
    // Not taken: other extensions, a folder named like a WAVE file, a WAVE
    // file that cannot be read, and a name too long to be read back.
    WriteAll(dir + sub + "/d.wave", WaveImage(1, 8000, 8, Bytes(10, 1)));
    WriteAll(dir + sub + "/e.txt", Bytes(10, 1));
    fs::create_directories(dir + sub + "/f.wav");
    WriteAll(dir + sub + "/broken.wav", Bytes(30, 7));
    // 124 letters and ".wav" make 128 bytes, 129 with the NUL, one more than the walker's limit of
    // 128. The next file has 127 and just fits.
    WriteAll(dir + sub + "/" + std::string(124, 'l') + ".wav", WaveImage(1, 8000, 8, Bytes(10, 1)));
    WriteAll(dir + sub + "/" + std::string(123, 'k') + ".wav", WaveImage(1, 8000, 8, Bytes(12, 2)));

    EXPECT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/" + sub).c_str(), 1), 1);
    const std::vector<pack::Entry> e = Entries();
    ASSERT_EQ(e.size(), 4u);
    // The order comes from the names as they are on disk, where 'S' (0x53) sorts before 'b'
    // (0x62). Sorting the stored upper-case names would put BOMB.WAV first.
    EXPECT_EQ(e[0].name, "SHOT.WAV");
    EXPECT_EQ(e[1].name, "BOMB.WAV");
    EXPECT_EQ(e[2].name, "C.WAV");
    EXPECT_EQ(e[3].name, std::string(123, 'K') + ".WAV");  // 127 bytes: the longest name kept

    // The first entry byte by byte: N, the name and its NUL, F = 18, the
    // record with extra size 0, the samples.
    const Bytes b = packBytes();
    Bytes want = {0x58, 0x02, 0, 0, 'S', 'H', 'O', 'T', '.', 'W', 'A', 'V', 0, 18, 0, 0, 0, 1, 0, 1, 0};
    const Bytes rest = {0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0};  // 22050, 44100, 2, 16, 0
    want.insert(want.end(), rest.begin(), rest.end());
    want.insert(want.end(), shot.begin(), shot.end());
    ASSERT_GE(b.size(), want.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + std::ptrdiff_t(want.size())), want);

    // Built again from the same folder: the same bytes.
    EXPECT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/" + sub).c_str(), 1), 1);
    // This holds because the last argument of 1 starts the pack afresh; with 0 the second run
    // would append the entries again.
    EXPECT_EQ(packBytes(), b);

    oxSound::SetPack(packFile().c_str());
    // Lookup ignores case, and two mixes make ExpectLoads compare the samples in both buffers.
    for (const char* name : {"bomb.wav", "BOMB.WAV", "bOmB.WaV"}) ExpectLoads(name, bomb, 2);
    ExpectLoads("shot.wav", shot);
    EXPECT_EQ(Obj(0).dataRate, 0u);  // released again
}

TEST_F(SoundPack, TheProgramFolderItselfConvertsWithAnEmptyFolderName) {
    // Files straight beside the program (this process's own folder).
    const std::string name = "top" + std::to_string(getpid()) + ".wav";
    // The process id in the name keeps test processes that share the program folder from touching
    // each other's file.
    WriteAll(oxtest::ProgramDir() + "/" + name, WaveImage(1, 8000, 8, Bytes(40, 0x90)));
    EXPECT_EQ(oxSound::Convert(packFile().c_str(), "", 1), 1);
    fs::remove(oxtest::ProgramDir() + "/" + name);
    std::vector<pack::Entry> e = Entries();
    bool found = false;
    // Searched for by name, not by index or count, since the program folder may hold other WAVE
    // files that are converted too.
    for (const pack::Entry& x : e) found |= x.name == platform::sjis::Upper(name);
    EXPECT_TRUE(found);
}

TEST_F(SoundPack, AppendingTwiceKeepsBothAndTheFirstOccurrenceWins) {
    // The two names differ in case but are both stored as X.WAV, so the second pack entry
    // duplicates the first.
    const Bytes first = NoiseWave("a/x.wav", 100, 5), second = NoiseWave("b/X.WAV", 140, 9);
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/a").c_str(), 0), 1);
    const size_t one = packBytes().size();
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/b").c_str(), 0), 1);
    // The 9 is four bytes of N, the name's NUL and four bytes of F. Here the entry adds 9 + 5 + 18
    // + 280 = 312 bytes.
    EXPECT_EQ(packBytes().size(), one + 9 + 5 + 18 + second.size());  // 9 + k + F + N
    ASSERT_EQ(Entries().size(), 2u);
    oxSound::SetPack(packFile().c_str());
    ExpectLoads("x.wav", first);
    // fresh starts the pack again.
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/b").c_str(), 1), 1);
    ASSERT_EQ(Entries().size(), 1u);
    // SetPack is not called again after the rebuild, so the load has to read the file as it now
    // is, not a listing remembered from the earlier load.
    ExpectLoads("x.wav", second);
}

TEST_F(SoundPack, AnEmptyFolderLeavesThePackOrDeletesItWhenFresh) {
    fs::create_directories(dir + "empty");
    // These three bytes are no valid pack, yet Convert succeeds and keeps them: with nothing to
    // append it does not reject what is already there.
    WriteAll(dir + "sounds.pak", Bytes{1, 2, 3});
    EXPECT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/empty").c_str(), 0), 1);
    EXPECT_EQ(packBytes(), (Bytes{1, 2, 3}));
    EXPECT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/empty").c_str(), 1), 1);
    EXPECT_FALSE(fs::exists(dir + "sounds.pak"));
    EXPECT_EQ(oxSound::Convert(packFile().c_str(), (rel + "/missing").c_str(), 1), 1);  // no folder, no pack: no error
    EXPECT_FALSE(fs::exists(dir + "sounds.pak"));
}

TEST_F(SoundPack, AnEntryWithALongerFormatRecordIsSteppedOver) {
    // sox writes IMA ADPCM with two extra bytes (a 20-byte record); it sorts first.
    Sox("a_adpcm.wav", "-r 22050 -c 1 -e ima-adpcm", "0.1");
    const Bytes plain = NoiseWave("b.wav", 333, 3);
    // The pack is written into the very folder being converted; its .pak extension keeps it from
    // being taken as an entry.
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), rel.c_str(), 1), 1);
    const std::vector<pack::Entry> e = Entries();
    ASSERT_EQ(e.size(), 2u);
    // A walker that assumed 18-byte records would start two bytes early on this entry's data and
    // miss where B.WAV begins.
    EXPECT_EQ(e[0].formatSize, 20u);
    EXPECT_EQ(e[1].formatSize, 18u);
    oxSound::SetPack(packFile().c_str());
    ExpectLoads("B.wav", plain);
}

TEST_F(SoundPack, AnEntryPlaysBackSampleExactAgainstItsWaveFile) {
    Sox("tone.wav", "-r 44100 -b 16 -c 2 -e signed-integer", "0.1");
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), rel.c_str(), 1), 1);
    oxSound::SetPack(packFile().c_str());
    const int obj = oxSound::LoadPack("TONE.WAV", 1);
    ASSERT_GE(obj, 0) << LastBox();
    const Bytes raw = RawOf("tone.wav");
    // 0.1 s at 44100 Hz is 4410 frames of two 16-bit channels, 17640 bytes. Checking it first also
    // fixes how much memcmp reads from the mixed output.
    ASSERT_EQ(raw.size(), 4410u * 4);
    oxSound::Play(obj, -1);
    // The tone has the mixer's own output rate, so no resampling changes the samples and an exact
    // comparison is possible.
    const std::vector<int16_t> out = audio::HeadlessMix(4410);
    EXPECT_EQ(std::memcmp(out.data(), raw.data(), raw.size()), 0);
}

TEST_F(SoundPack, LoadsAreRefusedWithTheirMessages) {
    NoiseWave("shot.wav", 50);
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), rel.c_str(), 1), 1);
    struct Case {
        const char* what;
        const char* pack;  // null: no pack set
        std::string name;
        int mix;
        std::string message;
    };
    // The cases keep pak.c_str(), so the string must outlive the loop; packFile() itself returns a
    // temporary.
    const std::string pak = packFile();
    const Case cases[] = {
        {"no pack set", nullptr, "shot.wav", 1, kNoPack},
        {"a pack that is not there", "nothing.pak", "shot.wav", 1, kNoPack},
        {"the program folder as the pack", "", "shot.wav", 1, kNoPack},
        {"a name without its extension", pak.c_str(), "shot", 1, kNoWaveFile},
        {"a name not in the pack", pak.c_str(), "bomb.wav", 1, kNoWaveFile},
        {"31 characters", pak.c_str(), std::string(27, 'n') + ".wav", 1, kFileNameTooLong},
        {"eleven mixes", pak.c_str(), "shot.wav", -11, kTooManyMixes},
    };
    for (const Case& c : cases) {
        // Cleared for every case so that the one without a pack does not inherit the path set by
        // the case before it.
        oxSound::SOUND.packPath[0] = 0;
        if (c.pack) oxSound::SetPack(c.pack);
        platform::headless::ClearBoxes();
        EXPECT_EQ(oxSound::LoadPack(c.name.c_str(), c.mix), -1) << c.what;
        EXPECT_EQ(LastBox(), kContext + c.message) << c.what;
        EXPECT_FALSE(Obj(0).inUse) << c.what;
    }
    // No refused load may leave a buffer behind, including the one asking for too many mixes.
    EXPECT_EQ(audio::BufferCount(), 0);
    // A path that does not fit 256 bytes leaves no pack rather than a shorter name.
    oxSound::SetPack(std::string(300, 'p').c_str());
    EXPECT_STREQ(oxSound::SOUND.packPath, "");
}

// A pack of two good entries followed by `tail`, the second entry then damaged by `damage`.
struct Damaged {
    const char* what;
    size_t keep;       // bytes of the good pack kept before the tail (0: all)
    Bytes tail;
    uint32_t index;    // entry the walker calls damaged
    // Otherwise it counts from the entry's name, four bytes past the entry's start: 6 is the
    // format size that follows "B.WAV" and its NUL.
    int64_t offset;    // file offset it names (-1: the damaged entry's start)
    const char* text;  // part of its report
};

TEST_F(SoundPack, DamagedPacksAreRefusedWithoutReadingPastTheirEnd) {
    const Bytes a = NoiseWave("a.wav", 40, 1);
    NoiseWave("b.wav", 60, 2);
    ASSERT_EQ(oxSound::Convert(packFile().c_str(), rel.c_str(), 1), 1);
    const Bytes good = packBytes();
    // With 40 samples in a.wav this is 9 + 5 + 18 + 80 = 112; the whole pack is 112 + 9 + 5 + 18 +
    // 120 = 264 bytes.
    const size_t second = 9 + 5 + 18 + a.size();  // where B.WAV starts
    // Writes N, the name and F with no check. The caller supplies the NUL as part of the name,
    // which lets a case leave it out.
    auto entry = [](uint32_t n, const Bytes& name, uint32_t f) {
        Bytes e(4, 0);
        Put32(e, 0, n);
        e.insert(e.end(), name.begin(), name.end());
        e.resize(e.size() + 4);
        Put32(e, e.size() - 4, f);
        return e;
    };
    // Adds a zeroed 18-byte format record, so that the walker gets past the record and judges the
    // data size.
    auto record = [](Bytes e) {
        e.resize(e.size() + 18);
        return e;
    };
    const Bytes nameB = {'B', '.', 'W', 'A', 'V', 0};
    // In the wrapping case the data would start at 112 + 32 = 144. In 32-bit arithmetic 144 +
    // 0xFFFFFFF0 is 128, which lies inside the file, so a bounds check done in 32 bits would
    // accept the entry.
    std::vector<Damaged> cases = {
        {"data past the end", good.size() - 1, {}, 1, -1, "data size 120 past the end"},
        {"data size that wraps round", second, record(entry(0xFFFFFFF0u, nameB, 18)), 1, -1, "data size 4294967280"},
        {"a name without its NUL in 128 bytes", second, entry(10, Bytes(200, 'N'), 18), 1, 0, "within 128 bytes"},
        {"a name cut by the end", second, Bytes{1, 0, 0, 0, 'B', '.'}, 1, 0, "before the end of the file"},
        {"format size 15", second, entry(0, nameB, 15), 1, 6, "below 16"},
        {"format size over 64 KiB", second, entry(0, nameB, 0x10001), 1, 6, "above 64 KiB"},
        {"format record past the end", second, entry(0, nameB, 0x8000), 1, 6, "format record of 32768 bytes"},
        {"no format size", second, Bytes{0, 0, 0, 0, 'B', 0, 1}, 1, 2, "format size past the end"},
        {"three stray bytes", 0, Bytes{1, 2, 3}, 2, -1, "3 bytes after the last entry"},
    };
    oxSound::SetPack(packFile().c_str());
    for (const Damaged& c : cases) {
        Bytes p(good.begin(), good.begin() + std::ptrdiff_t(c.keep ? c.keep : good.size()));
        p.insert(p.end(), c.tail.begin(), c.tail.end());
        WriteAll(dir + "sounds.pak", p);
        pack::File f(dir + "sounds.pak");
        std::vector<pack::Entry> entries;
        pack::Damage damage{};
        EXPECT_FALSE(pack::List(f.source(), &entries, &damage)) << c.what;
        // List keeps the entries it read before the damage and leaves out the damaged one, so
        // their number equals the damaged index.
        EXPECT_EQ(entries.size(), c.index) << c.what;
        EXPECT_EQ(damage.index, c.index) << c.what;
        const uint64_t start = c.index == 1 ? second : good.size();
        // For format size 15 the offset is 112 + 4 + 6 = 122; for the stray bytes it is 264, the
        // end of the good pack.
        EXPECT_EQ(damage.offset, c.offset < 0 ? start : start + 4 + uint64_t(c.offset)) << c.what;
        EXPECT_NE(damage.what.find(c.text), std::string::npos) << c.what << ": " << damage.what;
        // The entry before the damage still loads; one in or after it is not found.
        ExpectLoads("a.wav", a);
        platform::headless::ClearBoxes();
        const int obj = oxSound::LoadPack("b.wav", 1);
        // Stray bytes after the last entry leave both entries whole, so b.wav still loads in that
        // case.
        if (c.index == 2) {
            EXPECT_GE(obj, 0) << c.what;
        } else {
            EXPECT_EQ(obj, -1) << c.what;
            EXPECT_EQ(LastBox(), kContext + kNoWaveFile) << c.what;
        }
        oxSound::ReleaseObject(obj);
        // A name in no entry makes the search run into the damage, which must end in a refusal.
        EXPECT_EQ(oxSound::LoadPack("c.wav", 1), -1) << c.what;
    }
}

TEST_F(SoundPack, RestoreAndFormatChangesReloadPackObjectsFromTheirOwnPack) {
    const Bytes first = NoiseWave("one/s.wav", 80, 1);
    // Same name and length as in the first pack, so only the sample bytes can show which pack a
    // reload used.
    NoiseWave("two/s.wav", 80, 2);
    ASSERT_EQ(oxSound::Convert((rel + "/one.pak").c_str(), (rel + "/one").c_str(), 1), 1);
    ASSERT_EQ(oxSound::Convert((rel + "/two.pak").c_str(), (rel + "/two").c_str(), 1), 1);
    oxSound::SetPack((rel + "/one.pak").c_str());
    const int obj = oxSound::LoadPack("s.wav", -3);
    ASSERT_GE(obj, 0);
    oxSound::SetVolume(obj, -7, 2);
    // Makes the other pack current before the reload; looking s.wav up there would bring back the
    // wrong samples.
    oxSound::SetPack((rel + "/two.pak").c_str());
    const std::string current = oxSound::SOUND.packPath;

    oxSound::Release();
    oxSound::Restore();
    ASSERT_EQ(Obj(obj).mixCount, 3);
    EXPECT_EQ(Obj(obj).echoCounter, 0);
    EXPECT_EQ(Obj(obj).packFlag, 1);
    EXPECT_EQ(BufferRange(Obj(obj).mixes[2].buffer, 0, uint32_t(first.size())), first);
    int32_t v = 0;
    audio::GetVolume(Obj(obj).mixes[2].buffer, &v);
    // SetVolume takes decibels and the buffer holds hundredths, so -7 is -700. The new buffer must
    // get the volume set before Release.
    EXPECT_EQ(v, -700);
    // Reloading from the object's own pack must leave the currently selected one as it was.
    EXPECT_EQ(oxSound::SOUND.packPath, current);

    EXPECT_EQ(oxSound::SelectFormat(2, 22, 16), 1);
    EXPECT_EQ(BufferRange(Obj(obj).mixes[0].buffer, 0, uint32_t(first.size())), first);
    // Three and not six: the format change has to free the old buffers as it makes new ones.
    EXPECT_EQ(audio::BufferCount(), 3);
}

TEST_F(SoundPack, AFloatEntryPlaysAsTheSameWaveFileDoes) {
    // 32-bit float mono at 22.05 kHz, as a pack entry and as a WAVE file.
    Bytes floats;
    // Some values lie outside -1 to 1. The test does not say what they become, just that both ways
    // of loading agree.
    for (float v : {0.0f, 0.5f, -0.25f, 1.0f, -1.0f, 1.5f, -3.0f, 0.125f}) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        floats.insert(floats.end(), b, b + 4);
    }
    const Bytes canonical = WaveImage(1, 22050, 32, floats);
    // Bytes 20 to 35 of the canonical image are the 16-byte format record, after the 12-byte RIFF
    // header and the 8-byte chunk header.
    Bytes record(canonical.begin() + 20, canonical.begin() + 36);
    record[0] = 3;  // IEEE float
    record.insert(record.end(), {0, 0});  // no extra bytes
    // A non-PCM "fmt " chunk carries its extra size: 18 bytes.
    Bytes image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0};
    image.insert(image.end(), record.begin(), record.end());
    image.insert(image.end(), {'d', 'a', 't', 'a', uint8_t(floats.size()), 0, 0, 0});
    image.insert(image.end(), floats.begin(), floats.end());
    // The image is 20 + 18 + 8 + 32 = 78 bytes, so the RIFF size is 70. One byte is enough here
    // and for the data size; more than 255 would need the next byte filled too.
    image[4] = uint8_t(image.size() - 8);
    WriteAll(dir + "f.wav", image);
    // The entry is put together directly, without Convert, from the same record and samples as the
    // WAVE file.
    WriteAll(dir + "sounds.pak", pack::EntryBytes("F.WAV", record, floats));
    oxSound::SetPack(packFile().c_str());

    const int fromFile = oxSound::LoadObject((rel + "/f.wav").c_str(), 1);
    ASSERT_GE(fromFile, 0) << LastBox();
    const int fromPack = oxSound::LoadPack("F.WAV", 1);
    ASSERT_GE(fromPack, 0) << LastBox();
    const Bytes want = BufferRange(Obj(fromFile).mixes[0].buffer, 0, 16);  // eight 16-bit samples
    EXPECT_EQ(BufferRange(Obj(fromPack).mixes[0].buffer, 0, 16), want);
    EXPECT_EQ(Obj(fromPack).dataRate, 22050u);
}

}  // namespace
