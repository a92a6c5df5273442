// Image packs: the file a folder of BMP files converts into, loading entries
// by name into new or given objects on every screen depth, reloading after a
// loss, and packs that are damaged or hostile.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/pack_entry.h"
#include "engine/draw/draw_messages.h"
#include "engine/draw/pack_format.h"
#include "engine/draw/pack_messages.h"
#include "engine/system/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/draw_fixture.h"

namespace hl = platform::headless;
namespace t = oxDraw::text;
using oxDraw::DRAW;
using Bytes = std::vector<uint8_t>;

namespace {

// LastBox() is compared with this whole string, so a test also pins which function reported the
// error. The entry without pixels, for example, has to be reported by oxDraw::CreateObject
// although the call was to LoadPack.
std::string Box(const char* context, const char* message) { return std::string(context) + " : " + message; }

using oxtest::ReadAll;

using packtest::Entry;

// Takes its left side by value and appends to that copy, so a chain such as Entry + Entry + Bytes
// builds a pack file from left to right and leaves constants like `good` unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Number of entries 4-511 that are taken.
int TakenEntries() {
    int n = 0;
    // A non-empty name is what marks an entry as taken. Entries that a failed load leaves named
    // are therefore counted too, and some tests expect 1 after a failure.
    for (int i = oxDraw::kFirstObject; i < oxDraw::kObjectCount; ++i) n += DRAW.objects[i].name[0] != 0;
    return n;
}

// The engine on a desktop of the given OX_DEPTH.
class PackTest : public drawtest::DrawTest {
protected:
    // SetUp() reads this, and gtest calls SetUp() after construction, so a derived fixture has to
    // choose its depth in its constructor.
    const char* depth = "32";
    void SetUp() override {
        setenv("OX_DEPTH", depth, 1);
        // Tests can share one process, so a pack set by an earlier test is cleared here. The depth
        // is put in the environment before Start() so that the engine comes up with it.
        oxDraw::SetPack(nullptr);
        Start();
    }
    void Pack(const std::string& name, const Bytes& bytes) { drawtest::WriteBytes(dir + "/" + name, bytes); }
    std::string File(const std::string& name) const { return dir + "/" + name; }
    // Raw pixels in the screen's own format, row by row from the top. The size comes from the
    // object record, so a record that disagrees with the picture changes the length of the result.
    std::vector<uint32_t> Pixels(int n) {
        std::vector<uint32_t> px;
        for (int y = 0; y < DRAW.objects[n].height; ++y)
            for (int x = 0; x < DRAW.objects[n].width; ++x) px.push_back(At(Object(n), x, y));
        return px;
    }
};

TEST_F(PackTest, ConvertWritesOneEntryPerPicture) {
    Picture("pics/a.bmp", 2, 1, [](int x, int) { return x == 0 ? 0xFF0000u : 0xFFFFFFu; });
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    // Width 2 and height 1 as little-endian 16-bit values, the name in capitals with its NUL, then
    // one 16-bit value per pixel. Red is 31 << 10 = 0x7C00, stored as 00 7C, and white is 0x7FFF,
    // stored as FF 7F.
    const Bytes expected{0x02, 0x00, 0x01, 0x00, 'A', '.', 'B', 'M', 'P', 0, 0x00, 0x7C, 0xFF, 0x7F};
    EXPECT_EQ(ReadAll(File("p.pak")), expected);
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(PackTest, ColoursKeepTheirTopFiveBitsAndOnlyBlackIsZero) {
    struct Case {
        uint32_t rgb;
        uint16_t stored;
    };
    // 0x8040F8 keeps 16, 8 and 31 of its channels: 16 << 10 | 8 << 5 | 31 = 0x411F. 0x070000 loses
    // everything to the cut and would become 0, but 0 is kept for true black, so it is stored as
    // 1.
    const Case cases[] = {{0x040404, 0x0001}, {0x000000, 0x0000}, {0x080808, 0x0421}, {0x070000, 0x0001},
                          {0x000001, 0x0001}, {0xFFFFFF, 0x7FFF}, {0x00FF00, 0x03E0}, {0x8040F8, 0x411F}};
    const int n = static_cast<int>(std::size(cases));
    Picture("c.bmp", n, 1, [&](int x, int) { return cases[x].rgb; });
    ASSERT_EQ(oxDraw::Convert("c.pak", "", 1), 1);
    const Bytes pack = ReadAll(File("c.pak"));
    // Four bytes of size, six for "C.BMP" with its NUL, and two per pixel. With eight cases that
    // is 26 bytes, and pixel i starts at byte 10 + 2 * i.
    ASSERT_EQ(pack.size(), 4u + 6u + 2u * n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(pack[10 + 2 * i] | pack[11 + 2 * i] << 8, cases[i].stored) << std::hex << cases[i].rgb;
}

TEST_F(PackTest, TheFolderSearchTakesBmpFilesInByteOrderOfTheirNames) {
    Picture("pics/b.BMP", 1, 1);
    Picture("pics/C.bmp", 1, 2);
    Picture("pics/a.Bmp", 1, 3);
    // The name is UTF-8 on disk and Shift-JIS in the pack. 0x5C is also the backslash, so code
    // that looked for a folder separator byte by byte would cut this name in two.
    Picture("pics/\xE8\xA1\xA8.bmp", 1, 4);  // 表: its second Shift-JIS byte is 0x5C
    Picture("pics/skip.bmpx", 1, 5);
    Picture("pics/d.bmp/inner.bmp", 1, 6);  // a folder named like a picture
    Picture("pics/sub/e.bmp", 1, 7);        // not searched: folders are not entered
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    const Bytes first = ReadAll(File("p.pak"));
    // The order follows the names on disk, before they are put in capitals: 'C' is 0x43, 'a' 0x61,
    // 'b' 0x62 and the last name starts with 0xE8. Sorting the capital names would put A.BMP
    // first.
    const std::vector<std::string> names{"C.BMP", "A.BMP", "B.BMP", "\x95\x5C.BMP"};
    // Every picture was given its own height, so these values show that a name is stored with the
    // right picture.
    const int heights[] = {2, 3, 1, 4};
    // The stream reads straight from the memory of `first`, which must stay unchanged until
    // fclose. Mode "rb" does not write, which is what makes the const_cast acceptable.
    FILE* f = fmemopen(const_cast<uint8_t*>(first.data()), first.size(), "rb");
    ASSERT_NE(f, nullptr);
    std::string why;
    for (size_t i = 0; i < names.size(); ++i) {
        oxDraw::pack::Entry e;
        ASSERT_EQ(oxDraw::pack::ReadEntry(f, first.size(), &e, &why), oxDraw::pack::Read::Entry) << why;
        EXPECT_EQ(e.name, names[i]);
        EXPECT_EQ(e.height, heights[i]);
        // ReadEntry leaves the stream at the entry's pixels, so they have to be passed over before
        // the next header can be read.
        ASSERT_TRUE(oxDraw::pack::SkipPixels(f, e));
    }
    oxDraw::pack::Entry e;
    // A clean end right after the fourth entry proves that skip.bmpx, the folder d.bmp and the
    // picture under sub added nothing.
    EXPECT_EQ(oxDraw::pack::ReadEntry(f, first.size(), &e, &why), oxDraw::pack::Read::End);
    std::fclose(f);
    // The same folder gives the same bytes again.
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    EXPECT_EQ(ReadAll(File("p.pak")), first);
}

TEST_F(PackTest, NamesMatchInAnyCaseAndWithoutAFolder) {
    Picture("pics/Block.bmp", 3, 2);
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    oxDraw::SetPack("p.pak");
    for (const char* name : {"block.bmp", "BLOCK.BMP", "bLoCk.BmP"}) {
        int n = oxDraw::LoadPack(name, 2);
        ASSERT_NE(n, 0) << name;
        // The record takes the pack's spelling of the name, not the caller's.
        EXPECT_STREQ(DRAW.objects[n].name, "BLOCK.BMP");
    }
    // The wanted name is compared as a whole: a folder in front, a missing extension or a trailing
    // space each make it a different name.
    for (const char* name : {"pics\\block.bmp", "block", "BLOCK.BMP "}) {
        EXPECT_EQ(oxDraw::LoadPack(name, 2), 0) << name;
        EXPECT_EQ(LastBox(), Box("oxDraw::LoadPack", t::kCannotReadBmp));
    }
    // A wanted name must fit the object record: 31 characters at most.
    Pack("long.pak", Entry(1, 1, std::string(27, 'N') + ".BMP", {0x7FFF}));
    oxDraw::SetPack("long.pak");
    EXPECT_NE(oxDraw::LoadPack((std::string(27, 'n') + ".bmp").c_str(), 2), 0);
    // 28 + 4 = 32 characters is one too many, and the message gives the length as the reason
    // instead of saying that the picture cannot be read.
    EXPECT_EQ(oxDraw::LoadPack((std::string(28, 'n') + ".bmp").c_str(), 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadPack", t::kNameTooLong));
}

TEST_F(PackTest, WithoutAPackNothingLoadsWhateverTheName) {
    // The pack is opened before the name is looked at: with no pack (none
    // set, or a missing file) every load says so, even for a name it would
    // refuse.
    const std::string tooLong(32, 'n');
    // The numbers 512 and -1 lie outside the object table. Without a pack they still have to give
    // the message about the pack, which shows that SwapPack checks the pack before the number.
    struct {
        const char* pack;  // nullptr: none set
        const char* name;
        int number;        // for SwapPack
    } cases[] = {{nullptr, "a.bmp", 4}, {nullptr, "", 4}, {nullptr, tooLong.c_str(), 4},
                 {"missing.pak", "a.bmp", 4}, {"missing.pak", "", 4}, {"missing.pak", tooLong.c_str(), 4},
                 {"missing.pak", "a.bmp", 512}, {nullptr, "a.bmp", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pack ? c.pack : "no pack") + ", \"" + c.name + "\"");
        oxDraw::SetPack(c.pack);
        EXPECT_EQ(oxDraw::LoadPack(c.name, 2), 0);
        EXPECT_EQ(LastBox(), Box("oxDraw::LoadPack", t::kNoPackName));
        EXPECT_EQ(oxDraw::SwapPack(c.name, c.number, 2), 0);
        EXPECT_EQ(LastBox(), Box("oxDraw::SwapPack", t::kNoPackName));
    }
    // Sixteen refusals leave this value at 1, so it is not a count of errors.
    EXPECT_EQ(oxSystem::GetError(), 1);
    EXPECT_EQ(TakenEntries(), 0);
    // With a pack, the name's own refusals.
    Pack("p.pak", Entry(1, 1, "A.BMP", {1}));
    oxDraw::SetPack("p.pak");
    EXPECT_EQ(oxDraw::LoadPack(tooLong.c_str(), 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadPack", t::kNameTooLong));
    // The last object number is 511. Once a pack is there, a number past it is refused with the
    // same message as an unreadable picture.
    EXPECT_EQ(oxDraw::SwapPack("a.bmp", 512, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::SwapPack", t::kCannotReadBmp));
}

TEST_F(PackTest, NamesThatDifferOnlyInCaseAreTwoPictures) {
    // Two files on a disk that tells case apart, one name in the pack.
    Picture("pics/Title.BMP", 1, 1, [](int, int) { return 0xFF0000u; });
    Picture("pics/title.bmp", 1, 1, [](int, int) { return 0x0000FFu; });
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    // 'T' (0x54) sorts before 't' (0x74), so the red picture comes first. Neither entry replaces
    // the other, even though their names are now equal.
    EXPECT_EQ(ReadAll(File("p.pak")), Entry(1, 1, "TITLE.BMP", {0x7C00}) + Entry(1, 1, "TITLE.BMP", {0x001F}));
}

TEST_F(PackTest, AppendingStoresTheImagesAgainAndTheFirstIsFound) {
    Picture("pics/a.bmp", 2, 2, [](int, int) { return 0xFF0000u; });
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    const size_t once = ReadAll(File("p.pak")).size();
    // The new picture has the same size and name length, so its entry is again 4 + 6 + 8 = 18
    // bytes and appending doubles the file exactly. Only the colour tells the two entries apart.
    Picture("pics/a.bmp", 2, 2, [](int, int) { return 0x0000FFu; });
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 0), 1);
    EXPECT_EQ(ReadAll(File("p.pak")).size(), 2 * once);
    oxDraw::SetPack("p.pak");
    int n = oxDraw::LoadPack("a.bmp", 2);
    ASSERT_NE(n, 0);
    EXPECT_EQ(At(Object(n), 1, 1), 0xFF0000u);  // red, the first entry
    // Fresh again: one entry.
    ASSERT_EQ(oxDraw::Convert("p.pak", "pics", 1), 1);
    EXPECT_EQ(ReadAll(File("p.pak")).size(), once);
}

TEST_F(PackTest, AnEmptyFolderLeavesThePackOrDeletesItWhenFresh) {
    std::filesystem::create_directories(dir + "/empty");
    Pack("p.pak", Entry(1, 1, "A.BMP", {1}));
    EXPECT_EQ(oxDraw::Convert("p.pak", "empty", 0), 1);
    EXPECT_EQ(ReadAll(File("p.pak")), Entry(1, 1, "A.BMP", {1}));
    // A fresh conversion that finds no pictures still counts as a success: the old pack goes and
    // no empty file takes its place.
    EXPECT_EQ(oxDraw::Convert("p.pak", "empty", 1), 1);
    EXPECT_FALSE(std::filesystem::exists(File("p.pak")));
}

TEST_F(PackTest, APictureThatCannotBeLoadedStopsTheConversion) {
    Picture("pics/a.bmp", 1, 1);
    // Starts like a BMP but ends after five bytes, inside the header. It sorts between a.bmp and
    // c.bmp, so one picture is converted before the failure and one would follow it.
    drawtest::WriteBytes(dir + "/pics/b.bmp", Bytes{'B', 'M', 1, 2, 3});
    Picture("pics/c.bmp", 1, 1);
    EXPECT_EQ(oxDraw::Convert("p.pak", "pics", 1), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kCannotReadBmp));
    // Entries written before the failure stay in the file, so a return value of 0 does not mean
    // that the old pack is still intact.
    EXPECT_EQ(ReadAll(File("p.pak")), Entry(1, 1, "A.BMP", {oxDraw::pack::FromRgb(0x80, 0x80, 0x80)}));
    EXPECT_EQ(TakenEntries(), 1);  // the failed load keeps its entry, as every failed load does
}

class PackOn16Bits : public PackTest {
protected:
    PackOn16Bits() { depth = "16"; }
};

TEST_F(PackOn16Bits, ASixteenBitDesktopRefusesToConvert) {
    Picture("pics/a.bmp", 1, 1);
    Pack("p.pak", Entry(1, 1, "OLD.BMP", {1}));
    for (const char* d : {"16", "15"}) {
        setenv("OX_DEPTH", d, 1);
        EXPECT_EQ(oxDraw::Convert("p.pak", "pics", 1), 0);
        EXPECT_EQ(LastBox(), Box("oxDraw::Convert", t::kNeedFullColour));
        // The last argument asks for a fresh pack, yet the old one is unchanged: the depth has to
        // be checked before the file is deleted or opened for writing.
        EXPECT_EQ(ReadAll(File("p.pak")), Entry(1, 1, "OLD.BMP", {1}));
    }
}

// Pack pixels on each screen: red 31, green 16, blue 1 and white.
struct DepthCase {
    const char* depth;
    uint32_t mixed, white;  // raw pixels of the two colours
    // Kept apart from `white` because they differ on a 5-6-5 screen: a white pack pixel becomes
    // 0xFFDF, while GDI white gives the key 0xFFFF. White pack pixels do not match a white key
    // there.
    uint32_t key;           // the raw key of GDI white
};

class PackDepth : public PackTest, public ::testing::WithParamInterface<DepthCase> {
protected:
    PackDepth() { depth = GetParam().depth; }
};

TEST_P(PackDepth, PixelsTakeTheScreenFormat) {
    const uint16_t mixed = 31 << 10 | 16 << 5 | 1;
    // Two wide and three high with no symmetry between the rows, so a picture stored upside down
    // or with width and height exchanged would not compare equal.
    Pack("p.pak", Entry(2, 3, "X.BMP", {mixed, 0x7FFF, 0, mixed, 0x7FFF, mixed}));
    oxDraw::SetPack("p.pak");
    oxDraw::SetDefaultKey(0x00FFFFFF);
    int n = oxDraw::LoadPack("x.bmp", 1);
    ASSERT_EQ(n, 4);
    const oxDraw::DrawObject& o = DRAW.objects[n];
    EXPECT_EQ(o.width, 2);
    EXPECT_EQ(o.height, 3);
    EXPECT_EQ(o.source, 1);
    // The record does not repeat the argument: 1 was passed to LoadPack, 2 is kept here, and the
    // surface is in system memory.
    EXPECT_EQ(o.memory, 2);
    EXPECT_EQ(o.colorKey, 0x00FFFFFF);
    EXPECT_EQ(o.surface->memory, platform::MemoryKind::System);
    const std::vector<uint32_t> expected{GetParam().mixed, GetParam().white, 0, GetParam().mixed, GetParam().white,
                                         GetParam().mixed};
    EXPECT_EQ(Pixels(n), expected);
    uint32_t key = 0;
    ASSERT_EQ(platform::GetColorKey(o.surface, &key), DD_OK);
    EXPECT_EQ(key, GetParam().key);
    EXPECT_EQ(TakenEntries(), 1);  // the temporary object is gone
    EXPECT_TRUE(hl::Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, PackDepth,
                         ::testing::Values(DepthCase{"16", 31u << 11 | 16u << 6 | 1u, 0xFFDF, 0xFFFF},  // 5-6-5: low green bit 0
                                           DepthCase{"15", 31u << 10 | 16u << 5 | 1u, 0x7FFF, 0x7FFF},
                                           DepthCase{"24", 0xFF8408u, 0xFFFFFFu, 0xFFFFFFu},  // scaled: 16 -> 132, 1 -> 8
                                           DepthCase{"32", 0xFF8408u, 0xFFFFFFu, 0xFFFFFFu}),
                         [](const auto& info) { return std::string("depth") + info.param.depth; });

TEST_F(PackTest, CornerKeysTakeTheTopLeftPixel) {
    Pack("p.pak", Entry(2, 1, "K.BMP", {0x1234, 0x7FFF}));
    oxDraw::SetPack("p.pak");
    oxDraw::UseCornerKeys();
    int n = oxDraw::LoadPack("k.bmp", 2);
    ASSERT_NE(n, 0);
    // -1 in the record stands for corner mode. The key in use has to be read from the surface,
    // where it is the corner pixel in screen format and not the pack's 0x1234.
    EXPECT_EQ(DRAW.objects[n].colorKey, -1);
    uint32_t key = 0;
    platform::GetColorKey(Object(n), &key);
    EXPECT_EQ(key, At(Object(n), 0, 0));
}

TEST_F(PackTest, SwapPackReplacesTheImageInPlace) {
    Pack("p.pak", Entry(1, 1, "ONE.BMP", {0x7C00}) + Entry(3, 2, "TWO.BMP", std::vector<uint16_t>(6, 0x001F)));
    oxDraw::SetPack("p.pak");
    int n = oxDraw::LoadPack("one.bmp", 2);
    ASSERT_EQ(n, 4);
    // The picture grows from 1 x 1 to 3 x 2 and the last argument goes from 2 to 1, so size,
    // memory kind and name must all change while the number stays the same.
    EXPECT_EQ(oxDraw::SwapPack("two.bmp", n, 1), n);
    EXPECT_STREQ(DRAW.objects[n].name, "TWO.BMP");
    EXPECT_EQ(Object(n)->width, 3);
    EXPECT_EQ(DRAW.objects[n].height, 2);
    EXPECT_EQ(Object(n)->memory, platform::MemoryKind::System);
    EXPECT_EQ(At(Object(n), 2, 1), 0x0000FFu);
    // Into a free entry that is also the first free one: the temporary object
    // must not be made in it.
    EXPECT_EQ(oxDraw::SwapPack("one.bmp", 5, 2), 5);
    EXPECT_EQ(At(Object(5), 0, 0), 0xFF0000u);
    EXPECT_EQ(TakenEntries(), 2);
    // A name that is not there leaves the object as it was.
    EXPECT_EQ(oxDraw::SwapPack("three.bmp", n, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::SwapPack", t::kCannotReadBmp));
    EXPECT_STREQ(DRAW.objects[n].name, "TWO.BMP");
    EXPECT_EQ(At(Object(n), 2, 1), 0x0000FFu);
    EXPECT_EQ(oxDraw::SwapPack("one.bmp", 512, 2), 0);
    EXPECT_EQ(oxDraw::SwapPack("one.bmp", -1, 2), 0);
}

TEST_F(PackTest, RestoreAllReloadsPackObjectsWithTheirKeys) {
    Pack("p.pak", Entry(2, 2, "A.BMP", {0x7C00, 0x03E0, 0x001F, 0x7FFF}));
    oxDraw::SetPack("p.pak");
    oxDraw::SetDefaultKey(0x0000FF);
    int a = oxDraw::LoadPack("a.bmp", 2);
    oxDraw::UseCornerKeys();
    int c = oxDraw::LoadPack("a.bmp", 2);
    // Changes the default after both loads, so the keys checked below can only come from what each
    // object recorded, not from the setting in force during RestoreAll().
    oxDraw::SetDefaultKey(0);
    const std::vector<uint32_t> picture = Pixels(a);
    // Overwrites both images first, so that the old pixels can only come back by being read from
    // the pack again.
    for (int n : {a, c})
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) platform::WriteRaw(Object(n), x, y, 0x123456);
    platform::MarkAllLostForTest();
    oxDraw::RestoreAll();
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_EQ(Pixels(a), picture);
    EXPECT_EQ(Pixels(c), picture);
    EXPECT_EQ(DRAW.objects[a].source, 1);
    EXPECT_EQ(DRAW.objects[a].colorKey, 0x0000FF);
    EXPECT_EQ(DRAW.objects[c].colorKey, -1);
    uint32_t key = 0;
    platform::GetColorKey(Object(c), &key);
    EXPECT_EQ(key, 0xFF0000u);
    EXPECT_EQ(TakenEntries(), 2);
}

TEST_F(PackTest, DamagedPacksAreRefusedWithoutReadingPastThem) {
    const Bytes good = Entry(1, 1, "GOOD.BMP", {0x7FFF});
    struct Case {
        const char* what;
        Bytes pack;
    };
    // 4 x 4 needs 16 pixels and has 15. 65535 x 65535 pixels take 8,589,672,450 bytes, which does
    // not fit in 32 bits. The 300 x 300 entry claims 180,000 bytes that are not there, and as
    // seeking past the end of a file is no error in itself, the skip must be checked against the
    // file size.
    const Case cases[] = {
        {"pixels past the end", Entry(4, 4, "A.BMP", std::vector<uint16_t>(15, 1))},
        {"a huge size in a small file", Entry(65535, 65535, "A.BMP", {1, 2, 3})},
        {"an earlier entry running past the end", Entry(300, 300, "B.BMP", {}) + Entry(1, 1, "A.BMP", {1})},
        {"a name without its NUL", Bytes{1, 0, 1, 0} + Bytes(200, 'A')},
        {"a name of 128 bytes", Entry(1, 1, std::string(128, 'A'), {1}) + Entry(1, 1, "A.BMP", {1})},
        {"a header cut short", good + Bytes{1, 0, 1}},
        {"an empty file", Bytes{}},
    };
    // The file does not exist yet. SetPack only has to keep the name, since the pack is opened at
    // each load, and so every rewrite in the loop is seen.
    oxDraw::SetPack("bad.pak");
    for (const Case& c : cases) {
        Pack("bad.pak", c.pack);
        // The same message is expected in every pass, so a box left from the pass before would
        // hide a refusal that showed none.
        hl::ClearBoxes();
        EXPECT_EQ(oxDraw::LoadPack("a.bmp", 2), 0) << c.what;
        EXPECT_EQ(LastBox(), Box("oxDraw::LoadPack", t::kCannotReadBmp)) << c.what;
        EXPECT_EQ(TakenEntries(), 0) << c.what;
    }
    // What comes before the damage is still found.
    Pack("bad.pak", good + Bytes{1, 0, 1});
    // The search stops at the first match and does not reach the broken header behind it.
    EXPECT_NE(oxDraw::LoadPack("good.bmp", 2), 0);
    // An entry of 127 name bytes is whole.
    Pack("bad.pak", Entry(1, 1, std::string(127, 'A'), {1}) + good);
    EXPECT_NE(oxDraw::LoadPack("good.bmp", 2), 0);
}

TEST_F(PackTest, AnEntryWithAnEmptyNameIsNotLoaded) {
    // An object recorded without a name would be a free entry still holding
    // its surface, which the next load would take over.
    Pack("p.pak", Entry(1, 1, "", {0x7FFF}));
    oxDraw::SetPack("p.pak");
    EXPECT_EQ(oxDraw::LoadPack("", 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadPack", t::kCannotReadBmp));
    // Created objects are named "*". The failed swap must leave that name, because an empty one
    // would turn the entry free while its surface still exists.
    int n = oxDraw::CreateObject(1, 1, 2);
    EXPECT_EQ(oxDraw::SwapPack("", n, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::SwapPack", t::kCannotReadBmp));
    EXPECT_STREQ(DRAW.objects[n].name, "*");
    EXPECT_EQ(TakenEntries(), 1);
}

TEST_F(PackTest, AnEntryWithoutPixelsCannotBeMadeAnObject) {
    // The entry is well formed, with width 0 and so no pixel bytes. The search finds it, and the
    // refusal comes only when an object of 0 x 5 is to be made.
    Pack("p.pak", Entry(0, 5, "Z.BMP", {}));
    oxDraw::SetPack("p.pak");
    EXPECT_EQ(oxDraw::LoadPack("z.bmp", 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::CreateObject", t::kCannotCreateSprite));
    EXPECT_EQ(TakenEntries(), 1);  // CreateObject's failed entry stays taken, as it always does
}

}  // namespace
