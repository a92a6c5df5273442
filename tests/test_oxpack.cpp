// The pack tool as a game maker runs it: building a pack from a folder of
// pictures ImageMagick wrote, listing it, extracting entries back into files
// ImageMagick reads, and what it says about damaged packs and hostile names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/pack_entry.h"
#include "engine/draw/pack_format.h"
#include "engine/sound/sound_pack.h"
#include "platform/sjis.h"
#include "tests/support/oxpack_fixture.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/tool_media.h"

using namespace oxpacktest;

namespace {

using packtest::Entry;

// Runs the oxpack command line and checks its exit status, its messages and the files it leaves
// behind. Input comes in two ways: Magick has ImageMagick write real pictures for the tool to
// build from, while Entry lays out pack bytes directly where a test needs damage, odd names or
// exact offsets. Round trips are judged by pixels rather than file bytes: Rgb decodes both the
// source picture and the extracted one, and ThroughThePack turns the source's pixels into what
// five bits a channel can give back. Paths in the commands are relative to the folder that Path
// resolves against, so a test can set up files and then name them plainly.
class OxpackTest : public oxpacktest::OxpackRun {
protected:
    // A failed ASSERT ends only the function it stands in, so after a picture that could not be
    // made the calling test still runs on and usually fails again further down. The first failure
    // reported is the one to read.
    void Magick(const std::string& args) { ASSERT_EQ(oxtest::RunConvert(dir, args), ""); }
    // The picture's pixels as ImageMagick reads them: 8-bit R, G, B.
    Bytes Rgb(const std::string& picture) {
        // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return
        // void. The single quotes let the shell pass names with spaces or non-ASCII letters
        // through whole.
        EXPECT_EQ(oxtest::RunMediaTool(dir, "convert '" + picture + "' -depth 8 'rgb:.pixels.rgb'", {picture},
                                       {".pixels.rgb"}),
                  "");
        Bytes b = ReadAll(dir + "/.pixels.rgb");
        // Removed so that a later call whose conversion fails cannot pick up the pixels of the
        // picture before it.
        fs::remove(dir + "/.pixels.rgb");
        return b;
    }
};

// What a channel of 8 bits comes back as after the pack's 5 bits.
Bytes ThroughThePack(const Bytes& rgb) {
    Bytes out(rgb.size());
    // Steps a whole pixel at a time and reads three bytes, so the size must be a multiple of 3, as
    // Rgb's output is.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // The 15-bit value holds red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. The
        // shifts below bind tighter than the &, so 0x7C00 gives 31, 0, 0, which widens to 255, 0,
        // 0.
        uint16_t p = oxDraw::pack::FromRgb(rgb[i], rgb[i + 1], rgb[i + 2]);
        out[i] = static_cast<uint8_t>(oxDraw::pack::Widen5(p >> 10 & 31));
        out[i + 1] = static_cast<uint8_t>(oxDraw::pack::Widen5(p >> 5 & 31));
        out[i + 2] = static_cast<uint8_t>(oxDraw::pack::Widen5(p & 31));
    }
    return out;
}

TEST_F(OxpackTest, RoundTripsAFolderOfImageMagickPictures) {
    fs::create_directories(Path("pics"));
    Magick("-size 17x9 gradient:red-blue BMP3:pics/grad.bmp");
    // The fixed seed makes the random picture repeatable from run to run.
    Magick("-seed 7 -size 13x7 plasma:fractal pics/Plasma.BMP");
    Magick("-size 5x5 pattern:checkerboard -type palette BMP3:pics/pal.bmp");
    // +append sets the four single pixels side by side as one 4 x 1 picture. In five bits (4,4,4)
    // would fall to 0 in each channel and be the same as pure black, yet it is expected back as
    // (0,0,8), the lowest step of blue. (8,9,10) falls to step 1 in each channel and comes back as
    // (8,8,8).
    Magick("xc:black xc:'rgb(4,4,4)' xc:'rgb(8,9,10)' xc:white +append -type truecolor BMP3:pics/dark.bmp");
    Magick("-seed 3 -size 6x4 plasma:fractal -depth 8 PNG24:pics/Sprite.png");
    Magick("-size 2x2 xc:red BMP3:pics/notes.png.txt");  // neither name: left out
    // Listed in the order the pack must hold them, which is byte order of the file names: capitals
    // sort before small letters, so Plasma and Sprite come ahead of dark. The entry column is the
    // stored name, in capitals whatever the file's own case.
    const struct {
        const char *file, *entry, *size;
    } pictures[] = {{"Plasma.BMP", "PLASMA.BMP", "13 x 7"},
                    {"Sprite.png", "SPRITE.PNG", "6 x 4"},
                    {"dark.bmp", "DARK.BMP", "4 x 1"},
                    {"grad.bmp", "GRAD.BMP", "17 x 9"},
                    {"pal.bmp", "PAL.BMP", "5 x 5"}};

    const Bytes pack = BuildTwice("images game.pak pics", "game.pak", "5 images added");
    ASSERT_FALSE(pack.empty());

    Result list = Oxpack("list game.pak");
    ASSERT_EQ(list.status, 0) << list.err;
    size_t at = 0;
    for (const auto& p : pictures) {  // in order, one line each
        // The search starts where the previous entry's line ended, so an entry listed too early is
        // not found and the test fails on order as well as on absence.
        size_t line = list.out.find(p.entry, at);
        ASSERT_NE(line, std::string::npos) << p.entry << "\n" << list.out;
        size_t end = list.out.find('\n', line);
        EXPECT_NE(list.out.substr(line, end - line).find(p.size), std::string::npos) << list.out;
        at = end;
    }
    // The pixel total is 91 + 24 + 4 + 153 + 25 = 297, and the byte total must match the pack file
    // itself.
    EXPECT_NE(list.out.find("5 images, " + std::to_string(13 * 7 + 6 * 4 + 4 + 17 * 9 + 25) + " pixels, " +
                            std::to_string(pack.size()) + " bytes"),
              std::string::npos)
        << list.out;

    for (const auto& p : pictures) {
        const std::string out = std::string("out-") + p.entry + ".bmp";
        // Asks by the file's own spelling, such as Plasma.BMP for the stored PLASMA.BMP, so this
        // also checks that lookup ignores case.
        Result x = Oxpack(std::string("extract game.pak ") + p.file + " " + out);
        ASSERT_EQ(x.status, 0) << x.err;
        const Bytes original = Rgb("pics/" + std::string(p.file));
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(Rgb(out), ThroughThePack(original)) << p.file;
    }
    // Pure black stays black, a very dark colour keeps a trace of blue.
    EXPECT_EQ(Rgb("out-DARK.BMP.bmp"), (Bytes{0, 0, 0, 0, 0, 8, 8, 8, 8, 255, 255, 255}));
}

TEST_F(OxpackTest, AppendAddsEntriesAfterThoseThePackHolds) {
    fs::create_directories(Path("pics"));
    Magick("-size 3x3 xc:red BMP3:pics/a.bmp");
    ASSERT_EQ(Oxpack("images p.pak pics").status, 0);
    // The same folder again: the second A.BMP is added beside the first and does not replace it,
    // which gives the count of 2 below.
    Result again = Oxpack("images p.pak pics --append");
    ASSERT_EQ(again.status, 0) << again.err;
    Result list = Oxpack("list p.pak");
    EXPECT_NE(list.out.find("2 images"), std::string::npos) << list.out;
}

TEST_F(OxpackTest, BuildFailuresNameWhatWentWrong) {
    fs::create_directories(Path("pics"));
    fs::create_directories(Path("empty"));
    Magick("-size 3x3 xc:red BMP3:pics/a.bmp");
    // Four bytes that start like a BMP but end before its header does. The name sorts between
    // a.bmp and c.bmp, so the build meets it after a picture that loads.
    WriteAll(Path("pics/b.bmp"), Bytes{'B', 'M', 0, 0});
    Magick("-size 3x3 xc:blue BMP3:pics/c.bmp");
    WriteAll(Path("p.pak"), Entry(1, 1, "OLD.BMP", {1}));
    for (const char* args : {"images p.pak pics", "images p.pak pics --append"}) {
        Result bad = Oxpack(args);
        EXPECT_EQ(bad.status, 1);
        EXPECT_NE(bad.err.find("oxpack: b.bmp: cannot be loaded (see the message above); p.pak left as it was"),
                  std::string::npos)
            << bad.err;
        EXPECT_EQ(ReadAll(Path("p.pak")), Entry(1, 1, "OLD.BMP", {1}));  // a failed build loses nothing
    }
    fs::remove(Path("pics/b.bmp"));
    // With the bad file gone the pack holds OLD.BMP, then a.bmp and c.bmp, which makes 3. It also
    // shows that the two failed runs added nothing.
    ASSERT_EQ(Oxpack("images p.pak pics --append").status, 0);
    EXPECT_NE(Oxpack("list p.pak").out.find("3 images"), std::string::npos);

    WriteAll(Path("keep.pak"), Entry(1, 1, "A.BMP", {1}));
    Result empty = Oxpack("images keep.pak empty");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("no BMP or PNG pictures"), std::string::npos) << empty.err;
    EXPECT_EQ(ReadAll(Path("keep.pak")), Entry(1, 1, "A.BMP", {1}));  // untouched
    EXPECT_EQ(Oxpack("images p.pak missing").status, 1);
    // Folders named outside ASCII, for either kind: one whose name the
    // engine's Shift-JIS file names cannot carry is refused before anything
    // is written; one they can carry is found and built from, with the pack
    // and what is extracted from it in that folder too, and the names are
    // said as they were given.
    const std::string accent = "\xC3\xA9t\xC3\xA9", kanji = "\xE7\x94\xBB\xE5\x83\x8F";  // été, 画像
    // In Shift-JIS 表 is the bytes 95 5C, and 5C alone is the backslash. Code that looks for path
    // separators byte by byte would cut this name in two.
    const std::string table = "\xE8\xA1\xA8", out = "\xE5\x87\xBA";                          // 表, 出
    for (const std::string& folder : {accent, kanji}) fs::create_directories(oxtest::HostPath(Path(folder)));
    Magick("-size 2x2 xc:red BMP3:'" + accent + "/a.bmp'");
    Magick("-size 2x2 xc:red BMP3:'" + kanji + "/" + table + ".bmp'");
    const Bytes wave = soundtest::WaveImage(1, 8000, 8, Bytes{0x80, 0x90, 0x70});
    WriteAll(Path(accent + "/a.wav"), wave);
    WriteAll(Path(kanji + "/" + table + ".wav"), wave);
    const struct {
        const char *kind, *extension, *entry, *added;
    } kinds[] = {{"images", ".bmp", ".BMP", "1 image added"}, {"sounds", ".wav", ".WAV", "1 sound added"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const Result refused = Oxpack(std::string(k.kind) + " e.pak '" + accent + "'");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "oxpack: " + accent + ": has characters the engine's file names cannot carry\n");
        EXPECT_FALSE(fs::exists(Path("e.pak")));
        // The pack goes into the very folder it is built from. That is allowed because .pak is not
        // an extension either kind collects. The folder holds both a .bmp and a .wav, so the count
        // of 1 shows that each kind takes just its own files.
        const std::string pack = kanji + "/" + kanji + "-" + k.kind + ".pak";
        const Result built = Oxpack(std::string(k.kind) + " '" + pack + "' '" + kanji + "'");
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_TRUE(built.out.starts_with(pack + ": " + k.added + ", ")) << built.out;
        EXPECT_NE(Oxpack("list '" + pack + "'").out.find(table + k.entry), std::string::npos);
        const std::string extracted = kanji + "/" + out + k.extension;
        const Result x = Oxpack("extract '" + pack + "' " + table + k.extension + " '" + extracted + "'");
        ASSERT_EQ(x.status, 0) << x.err;
        // The extracted sound must equal the source file byte for byte. Pictures are compared by
        // pixels, and need no ThroughThePack because pure red survives five bits unchanged: 255
        // becomes 31 and widens back to 255.
        if (std::string(k.kind) == "sounds") EXPECT_EQ(ReadAll(Path(extracted)), wave);
        else EXPECT_EQ(Rgb(extracted), (Bytes{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
    }
}

TEST_F(OxpackTest, DamagedPacksAreReportedWithTheEntryAndOffset) {
    // The size is 4 for width and height, 9 for the name with its NUL and 2 for one pixel. Damage
    // placed after it is therefore reported as entry 1 at offset 15.
    const Bytes good = Entry(1, 1, "GOOD.BMP", {0x7FFF});  // 15 bytes
    // Pixels take two bytes each, so 4 x 4 needs 32 while 15 values supply 30. The 65535 x 65535
    // case needs 8589672450 bytes, which does not fit in 32 bits, so the report is right only if
    // the size is worked out in a wider type.
    const struct {
        Bytes pack;
        std::string report;
    } cases[] = {
        {Entry(4, 4, "A.BMP", std::vector<uint16_t>(15, 1)),
         "entry 0 at byte offset 0: 4 x 4 pixels need 32 bytes, the file holds 30 after the name"},
        {good + Bytes{1, 0, 1, 0} + Bytes(130, 'N'), "entry 1 at byte offset 15: the name has no NUL within 128 bytes"},
        {good + Bytes{1, 0, 1, 0, 'A', 'B'},
         "entry 1 at byte offset 15: the name runs to the end of the file without its NUL"},
        {good + Bytes{1, 0, 1}, "entry 1 at byte offset 15: the header is cut short (3 bytes left of 4)"},
        {good + Entry(65535, 65535, "HUGE.BMP", {1}),
         "entry 1 at byte offset 15: 65535 x 65535 pixels need 8589672450 bytes, the file holds 2 after the name"},
    };
    for (const auto& c : cases) ExpectDamage("", "image", c.pack, c.report, "later.bmp", "out.bmp");
    // What lies before the damage is listed and can be extracted.
    Result list = Oxpack("list bad.pak");
    // bad.pak is still the last case of the table, GOOD.BMP followed by the oversized HUGE.BMP.
    // Damage in entry 1 must not hide entry 0.
    EXPECT_NE(list.out.find("GOOD.BMP"), std::string::npos) << list.out;
    EXPECT_EQ(Oxpack("extract bad.pak good.bmp out.bmp").status, 0);
    EXPECT_TRUE(fs::exists(Path("out.bmp")));
}

TEST_F(OxpackTest, EntryNamesNeverBecomePaths) {
    fs::create_directories(Path("work/deep"));
    // The pack lies two folders down so that a name taken as a path with two steps up would land
    // in the test's own folder, where Files would show it. The third name carries a terminal
    // sequence, ESC ]0; up to BEL, that sets the window title.
    WriteAll(Path("work/deep/p.pak"), Entry(1, 1, "..\\..\\EVIL.BMP", {0x7C00}) + Entry(1, 1, "/TMP/ABS.BMP", {1}) +
                                          Entry(1, 1, "ESC\x1B]0;X\x07.BMP", {1}));
    const std::string deep = "work/deep/";
    Result list = Oxpack("list " + deep + "p.pak");
    ASSERT_EQ(list.status, 0) << list.err;
    // The listing doubles each backslash of a name, so the \x1B it prints for a control byte
    // cannot be confused with a name that really holds those four characters.
    EXPECT_NE(list.out.find("..\\\\..\\\\EVIL.BMP"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("ESC\\x1B]0;X\\x07.BMP"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1B'), std::string::npos);
    // The single quotes keep the shell from eating the backslashes. The name only selects the
    // entry; the last argument decides where the file goes.
    Result x = Oxpack("extract " + deep + "p.pak '..\\..\\evil.bmp' " + deep + "out.bmp");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(Oxpack("extract " + deep + "p.pak /tmp/abs.bmp " + deep + "abs.bmp").status, 0);
    // Only the files asked for were written.
    EXPECT_EQ(Files(), (std::vector<std::string>{"work/deep/abs.bmp", "work/deep/out.bmp", "work/deep/p.pak"}));
    EXPECT_FALSE(fs::exists("/tmp/ABS.BMP"));
    // The stored pixel 0x7C00 has just the five red bits set, so this also proves that the entry
    // asked for was the one written.
    EXPECT_EQ(Rgb(deep + "out.bmp"), (Bytes{255, 0, 0}));
}

// What the tool refuses before it writes anything, and what its listings say
// about names: each case leaves every file in the folder as it was.
TEST_F(OxpackTest, RefusalsLeaveEveryFileAndListingsMarkNamesNoGameCanAskFor) {
    fs::create_directories(Path("pics"));
    Magick("-size 3x3 xc:red BMP3:pics/a.bmp");
    WriteAll(Path("snd/a.wav"), Bytes{'R', 'I', 'F', 'F'});  // refused before it is read
    fs::create_directories(Path("odd"));
    // A picture that is fine by itself, next to one whose name is refused: the build must write no
    // pack at all, not one with this picture alone.
    Magick("-size 2x2 xc:red BMP3:odd/ok.bmp");
    Magick("-size 2x2 xc:red BMP3:'odd/caf\xC3\xA9.bmp'");  // café.bmp: é is not in code page 932
    fs::copy_file(Path("snd/a.wav"), oxtest::HostPath(Path("odd/caf\xC3\xA9.wav")));
    // One whole entry of 15 bytes and two stray ones, too few for the 4-byte header of a next
    // entry. Appending to it must be refused, as a reader stops at the damage and would not reach
    // what follows.
    WriteAll(Path("d.pak"), Entry(1, 1, "GOOD.BMP", {0x7FFF}) + Bytes{9, 9});
    // The file is 4 + 8 + 20000 = 20012 bytes. The limit of 8 blocks set in the table below is
    // 4096 or 8192 bytes, depending on the shell's block size, so copying this pack must run into
    // it either way.
    WriteAll(Path("big.pak"), Entry(100, 100, "BIG.BMP", std::vector<uint16_t>(100 * 100, 0x1234)));
    // One byte more than the 31 a game can ask for.
    const std::string longName(32, 'N');
    // Entry sizes are 4 + name with NUL + 2: 13, 12, 16, 7 and 39 bytes, which gives the offsets
    // 0, 13, 25, 41 and 48 and the total of 87 expected below. The first two names also pin the
    // column padding: 表 is two columns wide and the half-width ｱ one, so their lines differ by one
    // space.
    WriteAll(Path("names.pak"), Entry(1, 1, "\x95\x5C.BMP", {1}) + Entry(1, 1, "\xB1.BMP", {1}) +  // 表, half-width ｱ
                                    Entry(1, 1, "lower.bmp", {1}) + Entry(1, 1, "", {1}) + Entry(1, 1, longName, {1}));
    // CAFÉ.BMP as the converter stored it before such names were refused.
    WriteAll(Path("esc.pak"), Entry(1, 1, platform::sjis::FromHostName("CAF\xC3\x89.BMP"), {1}));
    // Little-endian fields: format 1, 1 channel, rate 0x1F40 = 8000, 8000 bytes a second, 1 byte a
    // frame, 8 bits, and no extra bytes.
    const Bytes pcm{1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 0, 0};  // 8000 Hz 8-bit mono
    WriteAll(Path("s.pak"), oxSound::pack::EntryBytes("low.wav", pcm, {0x80}) +
                                oxSound::pack::EntryBytes("", pcm, {0x80}));

    const std::string note = "  (no game can ask for this name: ";
    // In the cases where the pack would lie among its own sources, NEW.png need not exist, the
    // extension matches in any case, and odd/../pics counts as pics. A pack written there would be
    // taken for a picture by the next build of that folder.
    const struct {
        const char* args;
        // Ignoring XFSZ is inherited by the tool, so going over the size limit makes its write
        // fail with an error it can report. Left alone, the signal would end the process without a
        // message.
        const char* before;  // shell commands run first
        int status;
        std::string err;     // what standard error begins with
        std::string out;     // what standard output holds ("" for anything)
    } cases[] = {
        {"images d.pak pics --append", "", 1,
         "oxpack: d.pak: damaged image pack: entry 1 at byte offset 15: the header is cut short (2 bytes left of 4); "
         "nothing appended\n", ""},
        {"images pics/a.bmp pics", "", 1,
         "oxpack: pics/a.bmp: lies among the BMP or PNG pictures of pics (*.bmp, *.png); not written\n", ""},
        {"images pics/NEW.png pics", "", 1,
         "oxpack: pics/NEW.png: lies among the BMP or PNG pictures of pics (*.bmp, *.png); not written\n", ""},
        {"images odd/../pics/NEW.Bmp pics", "", 1,
         "oxpack: odd/../pics/NEW.Bmp: lies among the BMP or PNG pictures of pics (*.bmp, *.png); not written\n", ""},
        {"sounds snd/a.wav snd", "", 1, "oxpack: snd/a.wav: lies among the WAVE files of snd (*.wav); not written\n", ""},
        {"images o.pak odd", "", 1,
         "oxpack: caf\xC3\xA9.bmp: has characters the engine's file names cannot carry\noxpack: o.pak not written\n", ""},
        {"sounds o.pak odd", "", 1,
         "oxpack: caf\xC3\xA9.wav: has characters the engine's file names cannot carry\noxpack: o.pak not written\n", ""},
        {"list pics", "", 1, "oxpack: pics: is a folder, not a pack\n", ""},
        {"list --sounds pics", "", 1, "oxpack: pics: is a folder, not a pack\n", ""},
        {"extract pics a.bmp x.bmp", "", 1, "oxpack: pics: is a folder, not a pack\n", ""},
        {"images nodir/p.pak pics", "", 1, "oxpack: nodir/p.pak: cannot be written: No such file or directory\n", ""},
        // A copy cut short by the file size limit leaves no part file.
        {"images big.pak pics --append", "trap '' XFSZ; ulimit -f 8;", 1, "oxpack: big.pak: cannot be copied: ", ""},
        {"list names.pak", "", 0, "",
         " index     offset  name                          size      bytes  format\n"
         "     0          0  \xE8\xA1\xA8.BMP                       1 x 1         13  15-bit RGB 5-5-5\n"
         "     1         13  \xEF\xBD\xB1.BMP                        1 x 1         12  15-bit RGB 5-5-5\n"
         "     2         25  lower.bmp                    1 x 1         16  15-bit RGB 5-5-5" + note +
             "it has lower-case letters)\n"
             "     3         41                               1 x 1          7  15-bit RGB 5-5-5" + note +
             "it is empty)\n"
             "     4         48  " + longName + "         1 x 1         39  15-bit RGB 5-5-5" + note +
             "it is longer than 31 bytes)\n"
             "5 images, 5 pixels, 87 bytes\n"},
    };
    // Takes names together with contents, so a leftover part file shows up just as a changed pack
    // does.
    auto snapshot = [&] {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const std::string& f : Files()) files.emplace_back(f, ReadAll(Path(f)));
        return files;
    };
    // Taken once and compared after each case, so a file that one case changes makes the later
    // cases fail too; look at the first failure.
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
#ifdef _WIN32
        if (*c.before) continue;  // a POSIX shell's file size limit, which Windows has no form of
#endif
        const Result r = Oxpack(c.args, c.before);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Compares only the beginning, since the last line may end in a system message that
        // differs between platforms. An expected text of "" passes here whatever was printed; the
        // line count below is what catches stray output.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // One line more where only the start of the last one is known.
        const long lines = std::count(c.err.begin(), c.err.end(), '\n') + (!c.err.empty() && c.err.back() != '\n');
        // For big.pak the expected text has no newline at its end, so the count is 0 + 1 = 1.
        // Without this check, extra messages after the expected ones would go unnoticed.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), lines) << r.err;
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_EQ(snapshot(), before);
    }
    const Result escaped = Oxpack("list esc.pak");
    // A name no game can ask for is a remark in the listing and not damage, so the status stays 0.
    EXPECT_EQ(escaped.status, 0) << escaped.err;
    EXPECT_NE(escaped.out.find(note + "it holds a character outside code page 932)\n"), std::string::npos)
        << escaped.out;
    // Sound entries: a game may ask for the empty name.
    const Result sounds = Oxpack("list s.pak");
    ASSERT_EQ(sounds.status, 0) << sounds.err;
    const size_t low = sounds.out.find("low.wav"), end = sounds.out.find('\n', low);
    // Covers both searches: when low.wav is missing, low is npos, and a search for the newline
    // from there gives npos as well.
    ASSERT_NE(end, std::string::npos) << sounds.out;
    const std::string lower = note + "it has lower-case letters)";
    // Reads back from the end of the line, so the remark must be the last thing on it.
    EXPECT_EQ(sounds.out.substr(end - lower.size(), lower.size()), lower) << sounds.out;
    // A single opening bracket in the whole listing means that low.wav carries the one remark and
    // the empty-named entry has none.
    EXPECT_EQ(std::count(sounds.out.begin(), sounds.out.end(), '('), 1) << sounds.out;
}

TEST_F(OxpackTest, CommandLines) {
    // The statuses follow one rule: 0 for help, 2 when the command line itself is wrong, and 1
    // when it is well formed but a file or folder it names cannot be used. An empty command line
    // prints the same usage text as --help, but with status 2 and on standard error.
    const struct {
        const char* args;
        int status;
        const char* says;  // on standard output for help, else standard error
    } cases[] = {
        {"--help", 0, "usage: oxpack COMMAND"},
        {"images --help", 0, "usage: oxpack images PACK FOLDER [--append]"},
        {"sounds --help", 0, "usage: oxpack sounds PACK FOLDER [--append]"},
        {"list --help", 0, "usage: oxpack list"},
        {"extract --help", 0, "usage: oxpack extract"},
        {"", 2, "usage: oxpack COMMAND"},
        {"pack x y", 2, "unknown command pack"},
        {"images only.pak", 2, "usage: oxpack images"},
        {"images a.pak b --fresh", 2, "unknown option --fresh"},
        {"list", 2, "usage: oxpack list"},
        {"extract a.pak b", 2, "usage: oxpack extract"},
        {"list missing.pak", 1, "missing.pak: cannot be opened"},
        {"sounds only.pak", 2, "usage: oxpack sounds PACK FOLDER [--append]"},
        {"sounds s.pak folder", 1, "folder: not a folder"},
        {"list --sounds missing.pak", 1, "missing.pak: cannot be opened"},
        {"list --pictures a.pak", 2, "unknown option --pictures"},
    };
    for (const auto& c : cases) {
        Result r = Oxpack(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        // Picks the stream by the expected status, so usage text that is printed on the wrong
        // stream fails the check.
        const std::string& text = c.status == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.args << "\n" << text;
    }
}

}  // namespace
