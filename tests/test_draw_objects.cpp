// The object table: loading, names, the table's limit, failed loads, colour
// keys of new objects, blank objects, swapping, resources, restoring.
#include <filesystem>

#include "engine/draw/draw_messages.h"
#include "engine/system/system.h"
#include "platform/resources.h"
#include "tests/support/draw_fixture.h"

namespace hl = platform::headless;
namespace t = oxDraw::text;
using oxDraw::DRAW;

namespace {

// The text a message box is expected to hold, in the form that LastBox() is compared with.
std::string Box(const char* context, const char* message) { return std::string(context) + " : " + message; }

class ObjectTest : public drawtest::DrawTest {};

TEST_F(ObjectTest, LoadsAFileBesideTheProgram) {
    Picture("bmp/a.bmp", 5, 3);
    // The picture was written with a forward slash and is loaded with a backslash: both must reach
    // the same file, while the entry keeps the name as it was passed.
    int n = oxDraw::LoadObject("bmp\\a.bmp", 2);
    ASSERT_EQ(n, 4);
    const oxDraw::DrawObject& o = DRAW.objects[n];
    EXPECT_STREQ(o.name, "bmp\\a.bmp");
    EXPECT_EQ(o.width, 5);
    EXPECT_EQ(o.height, 3);
    EXPECT_EQ(o.source, 0);
    EXPECT_EQ(o.memory, 2);
    EXPECT_EQ(o.colorKey, 0);
    // Memory argument 2 puts the surface in Device memory; argument 1, used for the second load
    // below, puts it in System memory.
    EXPECT_EQ(o.surface->memory, platform::MemoryKind::Device);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(At(o.surface, x, y), drawtest::Raw565(drawtest::Pattern(x, y)));
    EXPECT_EQ(oxDraw::LoadObject("bmp\\a.bmp", 1), 5);  // the same name again: another entry
    EXPECT_EQ(DRAW.objects[5].surface->memory, platform::MemoryKind::System);
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(ObjectTest, NamesUpToThirtyCharacters) {
    const std::string name30 = "bmp\\abcdefghijklmnopqrstuv.bmp";  // 30 characters
    ASSERT_EQ(name30.size(), 30u);
    Picture("bmp/abcdefghijklmnopqrstuv.bmp", 2, 2);
    EXPECT_EQ(oxDraw::LoadObject(name30.c_str(), 2), 4);
    const std::string name31 = "bmp\\abcdefghijklmnopqrstuvw.bmp";
    Picture("bmp/abcdefghijklmnopqrstuvw.bmp", 2, 2);
    EXPECT_EQ(oxDraw::LoadObject(name31.c_str(), 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kNameTooLong));
    EXPECT_EQ(DRAW.objects[5].name[0], 0);  // no entry taken
    // Swapping has the same limit of 30 characters, even though the target entry 4 is valid.
    EXPECT_EQ(oxDraw::SwapObject(name31.c_str(), 4, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::SwapObject", t::kNameTooLong));
    EXPECT_EQ(oxSystem::GetError(), 1);
}

TEST_F(ObjectTest, TheTableHoldsFiveHundredAndEightObjects) {
    Picture("p.bmp", 1, 1);
    // Numbers 4 to 511 make 508 objects. Loading one name over and over works because a repeated
    // name takes a new entry, and the check on n shows that the numbers are handed out in rising
    // order.
    for (int n = 4; n < 512; ++n) ASSERT_EQ(oxDraw::LoadObject("p.bmp", 2), n);
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_EQ(oxDraw::LoadObject("p.bmp", 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kTooManyObjects));
    EXPECT_EQ(oxDraw::CreateObject(4, 4, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::CreateObject", t::kTooManyObjects));
    // A released entry is the next one handed out.
    oxDraw::ReleaseObject(100);
    const oxDraw::DrawObject& o = DRAW.objects[100];
    EXPECT_EQ(o.surface, nullptr);
    EXPECT_EQ(o.name[0], 0);
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(oxDraw::CreateObject(4, 4, 2), 100);
}

TEST_F(ObjectTest, AMissingPictureKeepsItsEntryTaken) {
    // The failed load leaves its name in entry 4. That marks the entry as taken, so the next load
    // gets 5.
    EXPECT_EQ(oxDraw::LoadObject("bmp\\none.bmp", 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kCannotReadBmp));
    EXPECT_STREQ(DRAW.objects[4].name, "bmp\\none.bmp");
    EXPECT_EQ(DRAW.objects[4].surface, nullptr);
    Picture("b.bmp", 2, 2);
    EXPECT_EQ(oxDraw::LoadObject("b.bmp", 2), 5);
    // Drawing the failed entry draws nothing.
    oxDraw::FillRect(0, 0, 2, 2, 0x1234);
    oxDraw::Put(0, 0, 4, 0, 0, 2, 2);
    oxDraw::Copy(0, 0, 4, 0, 0, 2, 2);
    // Here the failed entry is the source and a good object the target, whose pixels must stay as
    // loaded.
    oxDraw::CopyTo(5, 0, 0, 4, 0, 0, 2, 2);
    EXPECT_EQ(At(Back(), 1, 1), 0x1234u);
    EXPECT_EQ(At(Object(5), 1, 1), drawtest::Raw565(drawtest::Pattern(1, 1)));
}

TEST_F(ObjectTest, DamagedFilesAreRefused) {
    std::vector<uint8_t> good = drawtest::Bmp24(4, 4, drawtest::Pattern);
    const std::vector<uint8_t> cases[] = {
        {},                                                   // empty
        std::vector<uint8_t>(good.begin(), good.begin() + 30),  // header cut short
        std::vector<uint8_t>(good.begin(), good.end() - 20),  // pixels cut short
    };
    // Each refused load uses up one entry, so the three cases fill 4, 5 and 6 in turn.
    int entry = oxDraw::kFirstObject;
    for (const auto& bytes : cases) {
        drawtest::WriteBytes(dir + "/bad.bmp", bytes);
        // Without this, LastBox() could still return the message of the previous case.
        hl::ClearBoxes();
        EXPECT_EQ(oxDraw::LoadObject("bad.bmp", 2), 0);
        EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kCannotReadBmp));
        // The entry stays taken, without a surface.
        EXPECT_STREQ(DRAW.objects[entry].name, "bad.bmp");
        EXPECT_EQ(DRAW.objects[entry++].surface, nullptr);
    }
}

TEST_F(ObjectTest, APathOverTheLimitIsRefused) {
    // A program folder so deep that folder + name reaches the 256-character
    // path buffer: 255 characters load, 256 are refused (never cut short).
    const std::string deep = dir + "/" + std::string(229 - dir.size() - 1, 'd');
    std::filesystem::create_directories(deep);
    oxtest::SetProgramDir(deep);
    const std::string folder = oxSystem::GetPath(0);
    // The folder text is one character longer than the 229 of deep, and the name is appended to it
    // directly.
    ASSERT_EQ(folder.size(), 230u);
    for (size_t pathLength : {255u, 256u}) {
        SCOPED_TRACE(pathLength);
        // The 8 stands for "bmp\" and ".bmp". For 255 this gives 255 - 230 - 8 = 17 letters and a
        // name of 25 characters, for 256 one more. Both stay under the 30-character name limit, so
        // only the path length can cause the refusal.
        const std::string file = std::string(pathLength - folder.size() - 8, 'x') + ".bmp";
        const std::string name = "bmp\\" + file;
        ASSERT_EQ(folder.size() + name.size(), pathLength);
        drawtest::WriteBytes(deep + "/bmp/" + file, drawtest::Bmp24(2, 2, drawtest::Pattern));
        hl::ClearBoxes();
        int n = oxDraw::LoadObject(name.c_str(), 2);
        if (pathLength < 256) {
            EXPECT_GE(n, 4);
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kCannotReadBmp));
        }
    }
}

TEST_F(ObjectTest, BitmapResourcesLoadWhenNoFileExists) {
    platform::resources::Register("BITMAP", "TITLE", drawtest::Bmp24(3, 2, [](int, int) { return 0x00FF0000u; }));
    // Registered as "TITLE" and asked for as "title": resource names match without regard to case.
    int n = oxDraw::LoadObject("title", 2);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(DRAW.objects[n].width, 3);
    EXPECT_EQ(DRAW.objects[n].height, 2);
    EXPECT_EQ(At(Object(n), 2, 1), 0xF800u);
    // A file of the same name comes first.
    Picture("title", 1, 1, [](int, int) { return 0x000000FFu; });
    int m = oxDraw::LoadObject("title", 2);
    EXPECT_EQ(DRAW.objects[m].width, 1);
    EXPECT_EQ(At(Object(m), 0, 0), 0x001Fu);
    // Swapping into an entry takes the resource too, keeping the number.
    std::filesystem::remove(dir + "/title");
    EXPECT_EQ(oxDraw::SwapObject("TITLE", m, 2), 1);
    EXPECT_EQ(DRAW.objects[m].width, 3);
    EXPECT_EQ(At(Object(m), 0, 0), 0xF800u);
    // Damaged resource data is refused like a damaged file.
    platform::resources::Register("BITMAP", "broken", {'B', 'M', 1, 2, 3});
    EXPECT_EQ(oxDraw::LoadObject("broken", 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kCannotReadBmp));
}

TEST_F(ObjectTest, NewObjectsTakeTheDefaultKey) {
    // Top-left green, the rest blue with one red pixel.
    Picture("k.bmp", 3, 1, [](int x, int) { return x == 0 ? 0x0000FF00u : x == 1 ? 0x00FF0000u : 0x000000FFu; });
    uint32_t key = 0;
    struct Case {
        int defaultKey;  // -2: corner mode
        int recorded;
        uint32_t raw;
    };
    // Keys hold red in the low byte, while the test pictures hold it in the high one: key 0x0000FF
    // is red, raw 0xF800. Corner mode is recorded as -1, and the surface key is then the green
    // top-left pixel, 0x07E0. It must stay the last case, because the code after the loop relies
    // on corner mode still being on.
    const Case cases[] = {{0, 0, 0x0000}, {0x0000FF, 0x0000FF, 0xF800}, {-2, -1, 0x07E0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultKey);
        // -2 is only this table's marker and is never passed to SetDefaultKey.
        if (c.defaultKey == -2) oxDraw::UseCornerKeys();
        else oxDraw::SetDefaultKey(c.defaultKey);
        int n = oxDraw::LoadObject("k.bmp", 2);
        ASSERT_GE(n, 4);
        EXPECT_EQ(DRAW.objects[n].colorKey, c.recorded);
        ASSERT_EQ(platform::GetColorKey(Object(n), &key), DD_OK);
        EXPECT_EQ(key, c.raw);
        int b = oxDraw::CreateObject(2, 2, 2);
        EXPECT_EQ(DRAW.objects[b].colorKey, c.recorded);
    }
    // In corner mode the top-left colour is transparent when drawn.
    int n = oxDraw::LoadObject("k.bmp", 2);
    oxDraw::FillRect(0, 0, 3, 1, 0x1234);
    oxDraw::Put(0, 0, n, 0, 0, 3, 1);
    EXPECT_EQ(At(Back(), 0, 0), 0x1234u);
    EXPECT_EQ(At(Back(), 1, 0), 0xF800u);
    EXPECT_EQ(At(Back(), 2, 0), 0x001Fu);
    // CopyKey moves the surface key, not the record.
    oxDraw::SetDefaultKey(0);
    int m = oxDraw::CreateObject(2, 2, 2);
    // The first argument receives the key. m was created with key 0 and now has n's green on its
    // surface, while its record still says 0.
    EXPECT_EQ(oxDraw::CopyKey(m, n), DD_OK);
    ASSERT_EQ(platform::GetColorKey(Object(m), &key), DD_OK);
    EXPECT_EQ(key, 0x07E0u);
    EXPECT_EQ(DRAW.objects[m].colorKey, 0);
    EXPECT_NE(oxDraw::CopyKey(m, 600), DD_OK);
}

TEST_F(ObjectTest, BlankObjects) {
    int n = oxDraw::CreateObject(7, 5, 1);
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(DRAW.objects[n].name, "*");
    EXPECT_EQ(DRAW.objects[n].width, 7);
    EXPECT_EQ(Object(n)->width, 7);
    EXPECT_EQ(Object(n)->height, 5);
    EXPECT_EQ(Object(n)->memory, platform::MemoryKind::System);
    // Makes the surface creation in the next call fail.
    platform::faults::Set("surface.create", 1);
    EXPECT_EQ(oxDraw::CreateObject(7, 5, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::CreateObject", t::kCannotCreateSprite));
    EXPECT_STREQ(DRAW.objects[5].name, "*");  // the entry stays taken
    EXPECT_EQ(oxDraw::CreateObject(0, 5, 2), 0);
    // Entry 5 went to the injected failure and entry 6 to the zero width, so this object gets 7.
    EXPECT_EQ(oxDraw::CreateObject(6, 6, 2), 7);
}

TEST_F(ObjectTest, SwapReplacesTheImageInPlace) {
    Picture("one.bmp", 4, 4);
    Picture("two.bmp", 8, 2, [](int, int) { return 0x00FFFFFFu; });
    int n = oxDraw::LoadObject("one.bmp", 2);
    EXPECT_EQ(oxDraw::SwapObject("two.bmp", n, 2), 1);
    EXPECT_STREQ(DRAW.objects[n].name, "two.bmp");
    EXPECT_EQ(DRAW.objects[n].width, 8);
    EXPECT_EQ(Object(n)->height, 2);
    EXPECT_EQ(At(Object(n), 7, 1), 0xFFFFu);
    // A failed swap does not bring the old picture back: the entry loses its surface and keeps the
    // new name.
    EXPECT_EQ(oxDraw::SwapObject("none.bmp", n, 2), 0);
    EXPECT_EQ(LastBox(), Box("oxDraw::SwapObject", t::kCannotReadBmp));
    EXPECT_EQ(Object(n), nullptr);
    EXPECT_STREQ(DRAW.objects[n].name, "none.bmp");
    EXPECT_EQ(oxDraw::SwapObject("one.bmp", 512, 2), 0);
    EXPECT_EQ(oxDraw::SwapObject("one.bmp", -1, 2), 0);
}

TEST_F(ObjectTest, RestoreAllReloadsFileObjectsWithTheirKeys) {
    Picture("a.bmp", 6, 4);
    // The corner pixel has a colour of its own, so that the corner key of this object differs from
    // the red key of the other.
    Picture("c.bmp", 6, 4, [](int x, int y) { return x == 0 && y == 0 ? 0x00102030u : drawtest::Pattern(y, x); });
    oxDraw::SetDefaultKey(0x0000FF);
    int a = oxDraw::LoadObject("a.bmp", 2);
    oxDraw::UseCornerKeys();
    int c = oxDraw::LoadObject("c.bmp", 2);
    int blank = oxDraw::CreateObject(6, 4, 2);
    // Changed after all objects exist. A restore that used the current default instead of each
    // object's record would give a and c the wrong keys.
    oxDraw::SetDefaultKey(0x00FFFFFF);

    auto picture = [&](int n) {
        std::vector<uint32_t> px;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) px.push_back(At(Object(n), x, y));
        return px;
    };
    const auto pictureA = picture(a), pictureC = picture(c);
    uint32_t keyA, keyC;
    platform::GetColorKey(Object(a), &keyA);
    platform::GetColorKey(Object(c), &keyC);
    // Overwrites both pictures, so the later match with the saved pixels can only come from
    // reading the files again.
    for (int n : {a, c})
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) platform::WriteRaw(Object(n), x, y, 0x5555);

    platform::MarkAllLostForTest();
    oxDraw::RestoreAll();
    EXPECT_TRUE(hl::Boxes().empty());
    // Covers the screen surfaces, two of the entries below the first loadable number, both file
    // objects and the blank one.
    for (platform::Surface* s : {DRAW.primary, DRAW.back, Object(0), Object(3), Object(a), Object(c), Object(blank)})
        EXPECT_FALSE(platform::IsLost(s));
    EXPECT_EQ(picture(a), pictureA);
    EXPECT_EQ(picture(c), pictureC);
    EXPECT_STREQ(DRAW.objects[a].name, "a.bmp");
    EXPECT_EQ(DRAW.objects[a].colorKey, 0x0000FF);
    EXPECT_EQ(DRAW.objects[c].colorKey, -1);
    uint32_t key;
    platform::GetColorKey(Object(a), &key);
    EXPECT_EQ(key, keyA);
    platform::GetColorKey(Object(c), &key);
    EXPECT_EQ(key, keyC);
    // A blank object has no file to reload, so only its surface, name and size are checked, not
    // its pixels.
    EXPECT_STREQ(DRAW.objects[blank].name, "*");
    EXPECT_EQ(Object(blank)->width, 6);
}

TEST_F(ObjectTest, ALossMetByACopyRestoresEverything) {
    Picture("a.bmp", 4, 4);
    int a = oxDraw::LoadObject("a.bmp", 2);
    platform::MarkAllLostForTest();
    oxDraw::Copy(0, 0, a, 0, 0, 4, 4);  // meets the loss; not repeated
    EXPECT_FALSE(platform::IsLost(Back()));
    EXPECT_FALSE(platform::IsLost(Object(a)));
    // The copy that met the loss only triggered the restore, so the picture reaches the back
    // buffer with this second call.
    oxDraw::Copy(0, 0, a, 0, 0, 4, 4);
    EXPECT_EQ(At(Back(), 3, 3), At(Object(a), 3, 3));
    // Presenting meets a loss the same way.
    platform::MarkAllLostForTest();
    oxDraw::Flip();
    EXPECT_FALSE(platform::IsLost(DRAW.primary));
    EXPECT_FALSE(platform::IsLost(Back()));
}

}  // namespace
