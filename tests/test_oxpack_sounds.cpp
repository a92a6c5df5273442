// The pack tool's sound packs as a game maker uses them: a folder of WAVE
// files sox wrote built into a pack, listed, and extracted back into WAVE
// files that sox reads with the samples the pack holds; what it says about
// files it cannot take, damaged packs and hostile entry names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/sound_pack.h"
#include "platform/wave.h"
#include "tests/support/oxpack_fixture.h"
#include "tests/support/tool_media.h"

using namespace oxpacktest;
namespace spack = oxSound::pack;

namespace {

uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The 18-byte record of plain PCM.
Bytes Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t align = uint16_t(channels * bits / 8);
    Bytes r = Bytes{1, 0, uint8_t(channels), 0} + U32(rate) + U32(rate * align);
    return r + Bytes{uint8_t(align), 0, uint8_t(bits), 0, 0, 0};
}

Bytes Entry(const std::string& name, const Bytes& data, const Bytes& record = Pcm(1, 8000, 8)) {
    return spack::EntryBytes(name, record, data);
}

// The entries of a pack image as the engine's reader walks them, with their
// sample bytes.
struct Sound {
    std::string name;
    Bytes record, data;
};
std::vector<Sound> Sounds(const Bytes& pack) {
    const platform::wave::Source src = platform::wave::MemorySource(pack.data(), pack.size());
    std::vector<spack::Entry> entries;
    spack::Damage damage;
    EXPECT_TRUE(spack::List(src, &entries, &damage)) << damage.what;
    std::vector<Sound> out;
    for (const spack::Entry& e : entries) {
        const auto record = pack.begin() + std::ptrdiff_t(e.formatOffset);
        const auto data = pack.begin() + std::ptrdiff_t(e.dataOffset);
        out.push_back({e.name, Bytes(record, record + e.formatSize), Bytes(data, data + e.dataSize)});
    }
    return out;
}

class OxpackSoundsTest : public OxpackRun {
protected:
    // Runs sox in dir, with the folder snd made; it writes the file out.
    void Sox(const std::string& args, const std::string& out) {
        fs::create_directories(Path("snd"));
        ASSERT_EQ(oxtest::RunMediaTool(dir, "sox " + args, {}, {out}), "");
    }
    // The sample bytes sox decodes from a file, in the file's own encoding.
    Bytes Raw(const std::string& file) {
        EXPECT_EQ(oxtest::RunMediaTool(dir, "sox '" + file + "' -t raw '.samples.raw'", {file}, {".samples.raw"}), "");
        Bytes b = ReadAll(dir + "/.samples.raw");
        fs::remove(dir + "/.samples.raw");
        return b;
    }
};

// The data of a WAVE image's chunk `id` (empty when it has none).
Bytes ChunkOf(const Bytes& wav, const char* id) {
    const platform::wave::Source src = platform::wave::MemorySource(wav.data(), wav.size());
    platform::wave::Chunk c;
    if (!platform::wave::FindChunk(src, 12, wav.size(), platform::wave::FourCC(id[0], id[1], id[2], id[3]), &c))
        return {};
    return Bytes(wav.begin() + std::ptrdiff_t(c.data), wav.begin() + std::ptrdiff_t(c.data + c.size));
}

TEST_F(OxpackSoundsTest, RoundTripsAFolderOfSoxWaveFiles) {
    fs::create_directories(Path("snd/sub.wav"));  // a folder, not a sound
    const struct {
        const char *file, *sox, *entry, *format;
    } sounds[] = {
        // In byte order of the file names, as the pack holds them. Wide and
        // float files are stored as they are (the loaders convert them).
        {"Deep.Wav", "-r 44100 -b 24 -c 2 snd/Deep.Wav synth 0.02 sine 1000", "DEEP.WAV", "2 ch 44100 Hz 24-bit extensible"},
        {"Float.wav", "-r 22050 -b 32 -e floating-point snd/Float.wav synth 0.02 sine 700", "FLOAT.WAV",
         "1 ch 22050 Hz 32-bit float"},
        {"Shot.WAV", "-r 22050 -b 16 -c 1 snd/Shot.WAV synth 0.1 sine 440", "SHOT.WAV", "1 ch 22050 Hz 16-bit PCM"},
        {"Wide.wav", "-r 8000 -b 32 -e signed-integer snd/Wide.wav synth 0.02 sine 300", "WIDE.WAV",
         "1 ch 8000 Hz 32-bit extensible"},
        {"bomb.wav", "-r 11025 -b 8 -c 2 snd/bomb.wav synth 0.05 square 300", "BOMB.WAV", "2 ch 11025 Hz 8-bit PCM"},
        // 101 bytes of samples: the data chunk gets its pad byte.
        {"click.wav", "-r 8000 -b 8 -c 1 snd/click.wav synth 101s sine 200", "CLICK.WAV", "1 ch 8000 Hz 8-bit PCM"},
        {"pair.wav", "-r 32000 -b 16 -c 2 snd/pair.wav synth 0.03 whitenoise", "PAIR.WAV", "2 ch 32000 Hz 16-bit PCM"},
    };
    for (const auto& s : sounds) Sox(std::string("-n ") + s.sox, std::string("snd/") + s.file);
    WriteAll(Path("snd/readme.txt"), Text("not a sound"));

    const Bytes pack = BuildTwice("sounds game.pak snd", "game.pak", "7 sounds added");
    ASSERT_FALSE(pack.empty());
    EXPECT_EQ(Files(), (std::vector<std::string>{"game.pak", "snd/Deep.Wav", "snd/Float.wav", "snd/Shot.WAV",
                                                 "snd/Wide.wav", "snd/bomb.wav", "snd/click.wav", "snd/pair.wav",
                                                 "snd/readme.txt"}));

    const std::vector<Sound> held = Sounds(pack);
    ASSERT_EQ(held.size(), std::size(sounds));
    Result list = Oxpack("list game.pak");
    ASSERT_EQ(list.status, 0) << list.err;
    size_t at = 0, data = 0;
    for (size_t i = 0; i < held.size(); ++i) {
        const auto& s = sounds[i];
        EXPECT_EQ(held[i].name, s.entry);
        const Bytes original = Raw("snd/" + std::string(s.file));
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(held[i].data, original) << s.file;
        const Bytes file = ReadAll(Path("snd/" + std::string(s.file)));
        data += held[i].data.size();

        // One line each, in order: index, name, sample bytes, format.
        const size_t line = list.out.find(s.entry, at);
        ASSERT_NE(line, std::string::npos) << s.entry << "\n" << list.out;
        const size_t end = list.out.find('\n', line);
        const std::string text = list.out.substr(line, end - line);
        EXPECT_NE(text.find(" " + std::to_string(held[i].data.size()) + " "), std::string::npos) << text;
        EXPECT_NE(text.find(s.format), std::string::npos) << text;
        EXPECT_EQ(text.find("not playable"), std::string::npos) << text;
        at = end;

        // Extracted by the file's own name: a WAVE file with the file's own
        // "fmt " and "data" chunks, and nothing else.
        const std::string out = std::string("out-") + s.entry;
        Result x = Oxpack(std::string("extract game.pak ") + s.file + " " + out);
        ASSERT_EQ(x.status, 0) << x.err;
        const Bytes wav = ReadAll(Path(out));
        const Bytes fmt = ChunkOf(file, "fmt ");
        const size_t n = held[i].data.size();
        ASSERT_EQ(wav.size(), 20 + fmt.size() + 8 + n + (n & 1)) << out;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Get32(wav, 4), wav.size() - 8);
        EXPECT_EQ(ChunkOf(wav, "fmt "), fmt) << out;
        EXPECT_EQ(ChunkOf(wav, "data"), ChunkOf(file, "data")) << out;
        EXPECT_EQ(Raw(out), original) << out;  // sox reads the file's samples
    }
    EXPECT_NE(list.out.find("7 sounds, " + std::to_string(data) + " sample bytes, "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(" seconds, " + std::to_string(pack.size()) + " bytes\n"), std::string::npos) << list.out;
    EXPECT_EQ(Oxpack("list --sounds game.pak").out, list.out);

    // Appending adds the folder's entries after those the pack holds.
    ASSERT_EQ(Oxpack("sounds game.pak snd --append").status, 0);
    const Bytes twice = ReadAll(Path("game.pak"));
    EXPECT_EQ(twice, pack + pack);
    EXPECT_EQ(Oxpack("extract game.pak nope.wav x.wav").err, "oxpack: game.pak: no entry named nope.wav\n");
}

TEST_F(OxpackSoundsTest, FormatsNoBufferPlaysAreStoredAndMarked) {
    Sox("-n -r 8000 -e u-law snd/law.wav synth 0.02 sine 500", "snd/law.wav");
    Result build = Oxpack("sounds p.pak snd");
    ASSERT_EQ(build.status, 0) << build.err;
    Result list = Oxpack("list p.pak");
    EXPECT_NE(list.out.find("LAW.WAV"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("1 ch 8000 Hz 8-bit u-law (not playable)"), std::string::npos) << list.out;
    // Extracted with its own record: sox reads the same u-law bytes.
    ASSERT_EQ(Oxpack("extract p.pak law.wav back.wav").status, 0);
    EXPECT_EQ(Raw("back.wav"), Raw("snd/law.wav"));
}

TEST_F(OxpackSoundsTest, AFailedBuildLeavesThePackAsItWas) {
    fs::create_directories(Path("empty"));
    Sox("-n -r 8000 -b 8 snd/a.wav synth 0.01 sine 300", "snd/a.wav");
    WriteAll(Path("snd/b.wav"), Text("RIFF\x04\x00\x00\x00WAVE"));
    WriteAll(Path("snd/c.wav"), Text("not RIFF at all"));
    Sox("-n -r 8000 -b 8 snd/d.wav synth 0.01 sine 600", "snd/d.wav");
    const Bytes old = Entry("OLD.WAV", {1, 2, 3});
    WriteAll(Path("p.pak"), old);
    for (const char* args : {"sounds p.pak snd", "sounds p.pak snd --append"}) {
        Result bad = Oxpack(args);
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.err,
                  "oxpack: b.wav: not a WAVE file the engine can read (RIFF \"WAVE\" with \"fmt \" and \"data\" chunks)\n"
                  "oxpack: c.wav: not a WAVE file the engine can read (RIFF \"WAVE\" with \"fmt \" and \"data\" chunks)\n"
                  "oxpack: p.pak left as it was\n")
            << args;
        EXPECT_EQ(ReadAll(Path("p.pak")), old);
    }
    fs::remove(Path("snd/b.wav"));
    fs::remove(Path("snd/c.wav"));

    const std::string longName(124, 'n');  // 128 bytes with ".WAV": one more than an entry name holds
    fs::copy_file(Path("snd/a.wav"), Path("snd/" + longName + ".wav"));
    Result tooLong = Oxpack("sounds p.pak snd");
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, "oxpack: " + longName + ".wav: a name longer than 127 bytes cannot be stored; p.pak left as it was\n");
    EXPECT_EQ(ReadAll(Path("p.pak")), old);
    fs::remove(Path("snd/" + longName + ".wav"));

    // Entries appended after damage could never be found: refused.
    const Bytes damaged = old + Bytes{9, 9};
    WriteAll(Path("d.pak"), damaged);
    Result onDamage = Oxpack("sounds d.pak snd --append");
    EXPECT_EQ(onDamage.status, 1);
    EXPECT_EQ(onDamage.err,
              "oxpack: d.pak: damaged sound pack: entry 1 at byte offset 37: 2 bytes after the last entry, too few for "
              "a data size; nothing appended\n");
    EXPECT_EQ(ReadAll(Path("d.pak")), damaged);

    Result empty = Oxpack("sounds p.pak empty");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "oxpack: empty: no WAVE files (*.wav); p.pak not written\n");
    EXPECT_EQ(ReadAll(Path("p.pak")), old);

    ASSERT_EQ(Oxpack("sounds p.pak snd --append").status, 0);
    const std::vector<Sound> held = Sounds(ReadAll(Path("p.pak")));
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].name + " " + held[1].name + " " + held[2].name, "OLD.WAV A.WAV D.WAV");
    EXPECT_FALSE(fs::exists(Path("p.pak.oxpack-part")));
}

TEST_F(OxpackSoundsTest, DamagedPacksAreReportedWithTheEntryAndOffset) {
    const Bytes good = Entry("GOOD.WAV", {0x80, 0x90, 0xA0, 0xB0});  // 39 bytes
    const Bytes later = Entry("LATER.WAV", Bytes(100, 0x80));
    const struct {
        Bytes pack;
        std::string report;
    } cases[] = {
        {good + Bytes(later.begin(), later.end() - 10),
         "entry 1 at byte offset 39: data size 100 past the end of the file (90 bytes left)"},
        {good + Bytes{1, 0, 0}, "entry 1 at byte offset 39: 3 bytes after the last entry, too few for a data size"},
        {good + U32(4) + Bytes(130, 'N'), "entry 1 at byte offset 43: name without its NUL within 128 bytes"},
        {good + U32(4) + Text("LATER.WAV"), "entry 1 at byte offset 43: name without its NUL before the end of the file"},
        {good + U32(0) + Text("X.WAV") + Bytes{0} + U32(8) + Bytes(8, 0), "entry 1 at byte offset 49: format size 8 below 16"},
        {good + U32(0) + Text("X.WAV") + Bytes{0} + U32(0x20000), "entry 1 at byte offset 49: format size 131072 above 64 KiB"},
        {good + U32(0) + Text("X.WAV") + Bytes{0} + U32(18) + Bytes(10, 0),
         "entry 1 at byte offset 49: format record of 18 bytes past the end of the file"},
        // A data size of 4 GiB less one, with no more than a short entry after it.
        {U32(0xFFFFFFFF) + Text("HUGE.WAV") + Bytes{0} + U32(18) + Pcm(1, 8000, 8) + good,
         "entry 0 at byte offset 0: data size 4294967295 past the end of the file (39 bytes left)"},
    };
    for (const auto& c : cases) {
        const Result list = ExpectDamage("--sounds ", "sound", c.pack, c.report, "later.wav", "out.wav");
        if (c.report.find("entry 1") == 0) {
            // What lies before the damage is listed and can be extracted.
            EXPECT_NE(list.out.find("GOOD.WAV"), std::string::npos) << list.out;
            EXPECT_EQ(Oxpack("list bad.pak").err, list.err);  // found to be a sound pack
            ASSERT_EQ(Oxpack("extract bad.pak good.wav out.wav").status, 0);
            EXPECT_EQ(Raw("out.wav"), (Bytes{0x80, 0x90, 0xA0, 0xB0}));
            fs::remove(Path("out.wav"));
        }
    }
}

TEST_F(OxpackSoundsTest, EntryNamesNeverBecomePaths) {
    fs::create_directories(Path("work/deep"));
    const Bytes pack = Entry("..\\..\\EVIL.WAV", {0x10, 0x20, 0x30}) + Entry("/TMP/ABS.WAV", {0x40}) +
                       Entry("ESC\x1B]0;X\x07.WAV", {0x50});
    WriteAll(Path("work/deep/p.pak"), pack);
    const std::string deep = "work/deep/";
    Result list = Oxpack("list " + deep + "p.pak");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("3 sounds"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("..\\\\..\\\\EVIL.WAV"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("ESC\\x1B]0;X\\x07.WAV"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1B'), std::string::npos);
    Result x = Oxpack("extract " + deep + "p.pak '..\\..\\evil.wav' " + deep + "out.wav");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(Oxpack("extract " + deep + "p.pak /tmp/abs.wav " + deep + "abs.wav").status, 0);
    // OUT naming the pack itself would empty it before the entry is read.
    Result self = Oxpack("extract " + deep + "p.pak /tmp/abs.wav work/../" + deep + "p.pak");
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("is the pack itself"), std::string::npos) << self.err;
    EXPECT_EQ(ReadAll(Path(deep + "p.pak")), pack);
    // Only the files asked for were written.
    EXPECT_EQ(Files(), (std::vector<std::string>{"work/deep/abs.wav", "work/deep/out.wav", "work/deep/p.pak"}));
    EXPECT_FALSE(fs::exists("/tmp/ABS.WAV"));
    EXPECT_EQ(Raw(deep + "out.wav"), (Bytes{0x10, 0x20, 0x30}));
}

// A pack of one mono sound whose data size is twice its rate less 11 bytes
// also reads, whatever the samples, as three empty-named or empty pictures
// that end with the file; it is still found to be the sound pack it is.
TEST_F(OxpackSoundsTest, APackBothKindsCoverIsTakenAsTheOneWithFewerEntries) {
    Bytes samples(2 * 8000 - 11);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(0x80 + (i * 7 % 61));
    WriteAll(Path("s.pak"), Entry("S.WAV", samples));
    Result asImages = Oxpack("list --images s.pak");
    ASSERT_EQ(asImages.status, 0) << asImages.err;  // the trap is real
    Result list = Oxpack("list s.pak");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("1 sound, " + std::to_string(samples.size()) + " sample bytes"), std::string::npos)
        << list.out;
    ASSERT_EQ(Oxpack("extract s.pak s.wav s.wav").status, 0);
    EXPECT_EQ(Raw("s.wav"), samples);
}

}  // namespace
