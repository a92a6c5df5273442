// Screen set-up: pixel formats, sizes, every failure in its order, the
// full-screen fallbacks, SurfaceColor and the colour-depth check.
#include <fstream>

#include "app/shell.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_messages.h"
#include "engine/system/system.h"
#include "engine/text/text.h"
#include "platform/dc.h"
#include "tests/support/draw_fixture.h"

namespace hl = platform::headless;
using oxDraw::DRAW;

namespace {

// Runs the engine on a headless platform and checks what screen set-up leaves behind: the shared
// DRAW state, the surfaces and the recorded message boxes. Tests of failures, full screen and the
// depth check call StartEngine(0), adjust SHELL.fullscreen, SetDepth or the platform faults, and
// then call Screen or CheckDepth themselves. Those settings and OX_DEPTH belong to the whole
// process, so the fixture puts them back after each test. Box builds the text expected for a
// set-up failure, a fixed prefix followed by the step's message.
std::string Box(const char* message) { return std::string("oxDraw::Screen : ") + message; }

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { drawtest::ResetDrawState(); }
    // A failed ASSERT leaves the test body early, so clean-up that must happen belongs here. Some
    // tests have already stopped the engine by now, so StopEngine has to accept a second call.
    void TearDown() override {
        oxtest::StopEngine();
        platform::faults::ClearAll();
        unsetenv("OX_DEPTH");
        ox::SHELL.fullscreen = 0;
    }
};

// One desktop depth and the layout it must give, with the arrays in red, green, blue order. shift5
// places a five-bit component in its channel: in 5-6-5 green starts at bit 5, but a five-bit green
// goes to bit 6, into the upper five of its six bits. half is the colour mask with each channel's
// top bit removed, so 0xFFFF gives 0x7BEF.
struct FormatCase {
    const char* depth;
    int bits;
    uint32_t shift[3], max[3], shift5[3], half, color;
};

TEST_F(ScreenTest, PixelFormatFollowsTheDesktop) {
    // Depth 15 is reported as 16 bits per pixel and is told apart by its shifts and by the colour
    // mask 0x7FFF, which leaves the top bit out.
    const FormatCase cases[] = {
        {"16", 16, {11, 5, 0}, {31, 63, 31}, {11, 6, 0}, 0x7BEF, 0xFFFF},
        {"15", 16, {10, 5, 0}, {31, 31, 31}, {10, 5, 0}, 0x3DEF, 0x7FFF},
        {"32", 32, {16, 8, 0}, {255, 255, 255}, {16, 8, 0}, 0x7F7F7F, 0xFFFFFF},
        {"24", 24, {16, 8, 0}, {255, 255, 255}, {16, 8, 0}, 0x7F7F7F, 0xFFFFFF},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.depth);
        // The depth must be set before the engine starts, since set-up derives the pixel format
        // from the desktop it finds.
        setenv("OX_DEPTH", c.depth, 1);
        ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
        const oxDraw::PixelInfo& pf = DRAW.pf;
        EXPECT_EQ(pf.bitsPerPixel, c.bits);
        EXPECT_EQ(oxSystem::GetDepth(), c.bits);
        EXPECT_EQ(DRAW.displayDepth, c.bits);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(pf.shift[ch], c.shift[ch]) << ch;
            EXPECT_EQ(pf.max[ch], c.max[ch]) << ch;
            EXPECT_EQ(pf.shift5[ch], c.shift5[ch]) << ch;
        }
        EXPECT_EQ(pf.halfMask, c.half);
        EXPECT_EQ(pf.colorMask, c.color);
        oxtest::StopEngine();
    }
}

TEST_F(ScreenTest, SetUpMakesTheScreenAndTheInternalObjects) {
    // A width of -1 selects 800 x 600, and the height passed with it, 123, is ignored.
    ASSERT_EQ(oxtest::StartEngine(-1, 123, 3), 1);
    EXPECT_EQ(DRAW.screenWidth, 800);
    EXPECT_EQ(DRAW.screenHeight, 600);
    EXPECT_EQ(DRAW.back->width, 800);
    EXPECT_EQ(DRAW.back->height, 600);
    EXPECT_EQ(DRAW.clip.left, 0);
    EXPECT_EQ(DRAW.clip.top, 0);
    EXPECT_EQ(DRAW.clip.right, 800);
    EXPECT_EQ(DRAW.clip.bottom, 600);
    EXPECT_TRUE(DRAW.primary->primary);
    EXPECT_EQ(DRAW.back->memory, platform::MemoryKind::Device);
    const char* names[4] = {oxDraw::text::kInternal1, oxDraw::text::kInternal2, oxDraw::text::kInternal3,
                            oxDraw::text::kInternal4};
    for (int n = 0; n < 4; ++n) {
        const oxDraw::DrawObject& o = DRAW.objects[n];
        ASSERT_NE(o.surface, nullptr) << n;
        EXPECT_STREQ(o.name, names[n]);
        EXPECT_EQ(o.width, 800);
        EXPECT_EQ(o.height, 600);
        EXPECT_EQ(o.memory, 2);
        EXPECT_EQ(o.colorKey, 0);
        // Type 3 keeps every internal object in system memory.
        EXPECT_EQ(o.surface->memory, platform::MemoryKind::System) << n;
    }
    // A slot without an object has an empty name. ASSERT stops at the first slot in use instead of
    // reporting every one.
    for (int n = oxDraw::kFirstObject; n < oxDraw::kObjectCount; ++n) ASSERT_EQ(DRAW.objects[n].name[0], 0);
    EXPECT_EQ(oxSystem::GetError(), 0);
}

// The last argument chooses where surfaces live. Type 1 puts objects 0 and 1 in device memory but
// object 2 in system memory; type 0 puts even the back buffer in system memory.
TEST_F(ScreenTest, InternalObjectsOfTypeOneAreInDeviceMemory) {
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    EXPECT_EQ(DRAW.objects[0].surface->memory, platform::MemoryKind::Device);
    EXPECT_EQ(DRAW.objects[1].surface->memory, platform::MemoryKind::Device);
    EXPECT_EQ(DRAW.objects[2].surface->memory, platform::MemoryKind::System);
    ASSERT_EQ(oxtest::StartEngine(64, 48, 0), 1);
    EXPECT_EQ(DRAW.back->memory, platform::MemoryKind::System);
    EXPECT_EQ(DRAW.objects[0].surface->memory, platform::MemoryKind::System);
}

// Every step that can fail is told to fail at once; each call reports the
// first step still failing, so the boxes come in the order of the steps.
TEST_F(ScreenTest, EachFailureReportsItsMessageInOrder) {
    namespace t = oxDraw::text;
    // The table order is the expected order of the steps inside Screen, so a new step has to be
    // entered at the position where it runs.
    const std::pair<const char*, const char*> steps[] = {
        {"draw.device", t::kNoDevice},
        {"draw.cooperative", t::kNoFullscreen},
        {"draw.primary", t::kNoPrimary},
        {"draw.back", t::kNoBack},
        {"draw.clipper.create", t::kNoClipper},
        {"draw.clipper.window", t::kNoClipperWindow},
        {"draw.clipper.attach", t::kNoClipperAttach},
        {"draw.object0", t::kNoBufferSprite},
        {"draw.object1", t::kNoScreenSprite},
        {"draw.object2", t::kNoFontSprite},
        {"draw.object3", t::kNoFontBufferSprite},
        {"draw.pixelformat", t::kNoPixelFormat},
    };
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    for (const auto& s : steps) platform::faults::Set(s.first);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.first);
        hl::ClearBoxes();
        EXPECT_EQ(oxDraw::Screen(64, 48, 1), 0);
        ASSERT_EQ(hl::Boxes().size(), 1u);
        EXPECT_EQ(hl::Boxes()[0].textSjis, Box(s.second));
        EXPECT_EQ(oxSystem::GetError(), 1);
        // Clearing only the fault just seen moves the next failure one step on: the first call
        // stops at draw.device, the second at draw.cooperative, and so on until nothing is left to
        // fail.
        platform::faults::Clear(s.first);
    }
    hl::ClearBoxes();
    EXPECT_EQ(oxDraw::Screen(64, 48, 1), 1);
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_EQ(oxSystem::GetError(), 0);
}

TEST_F(ScreenTest, SurfaceLayerRefusalReachesTheFirstSurface) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    // The count of 1 makes a single creation fail. The primary is the first surface made, so its
    // message is the one expected.
    platform::faults::Set("surface.create", 1);
    EXPECT_EQ(oxDraw::Screen(64, 48, 1), 0);
    EXPECT_EQ(hl::Boxes().back().textSjis, Box(oxDraw::text::kNoPrimary));
}

// A requested depth with two fallbacks, where 0 means no fallback and is skipped: 24, 0, 32 goes
// straight on to 32. finalDepth is the last depth tried, even on failure, so 24, 8, 0 ends at 8.
struct ModeCase {
    int depth, fallback1, fallback2;
    int ok, finalDepth;
};

TEST_F(ScreenTest, FullScreenTriesTheFallbackDepths) {
    // The display takes 16 and 32 bits only.
    const ModeCase cases[] = {
        {16, 0, 0, 1, 16}, {24, 32, 0, 1, 32}, {24, 8, 32, 1, 32}, {24, 0, 32, 1, 32},
        {24, 8, 0, 0, 8},  {24, 0, 0, 0, 24},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << "," << c.fallback1 << "," << c.fallback2);
        ASSERT_EQ(oxtest::StartEngine(0), 1);
        ox::SHELL.fullscreen = 1;
        oxDraw::SetDepth(c.depth, c.fallback1, c.fallback2);
        hl::ClearBoxes();
        EXPECT_EQ(oxDraw::Screen(64, 48, 1), c.ok);
        EXPECT_EQ(DRAW.displayDepth, c.finalDepth);
        if (c.ok) {
            EXPECT_EQ(DRAW.back->format.bitsPerPixel, c.finalDepth);
            EXPECT_EQ(oxSystem::IsWindowed(), 0);
        } else {
            EXPECT_EQ(hl::Boxes().back().textSjis, Box(oxDraw::text::kNoDisplayMode));
        }
        oxtest::StopEngine();
        ox::SHELL.fullscreen = 0;
    }
}

TEST_F(ScreenTest, RefusedModeFaultFailsOneAttempt) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    ox::SHELL.fullscreen = 1;
    oxDraw::SetDepth(32, 16, 0);
    // Refuses one mode change only, so 32 bits fails although the display has it, and the fallback
    // of 16 succeeds. The half mask then shows that the pixel format follows the depth obtained,
    // not the one asked for.
    platform::faults::Set("draw.displaymode", 1);
    EXPECT_EQ(oxDraw::Screen(64, 48, 1), 1);
    EXPECT_EQ(DRAW.displayDepth, 16);
    EXPECT_EQ(DRAW.pf.halfMask, 0x7BEFu);
}

TEST_F(ScreenTest, WindowedSetUpDoesNotTakeTheDisplay) {
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    EXPECT_EQ(oxSystem::IsWindowed(), 1);
    EXPECT_EQ(DRAW.clipperCreated, 1);
    EXPECT_EQ(DRAW.exclusive, 0);
}

// SurfaceColor must leave the picture as it found it.
TEST_F(ScreenTest, SurfaceColorLeavesTheSurfaceUnchanged) {
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    int n = oxDraw::CreateObject(4, 3, 2);
    // Numbers 0 to 3 belong to the internal objects, so a created object gets 4 or more.
    ASSERT_GE(n, 4);
    platform::Surface* s = DRAW.objects[n].surface;
    // Each pixel gets a different value, for example 0x1234 at (0, 0) and 0x1605 at (1, 0), so a
    // changed or moved pixel shows up in the comparison.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) platform::WriteRaw(s, x, y, 0x1234u + static_cast<uint32_t>(x * 977 + y * 31));
    std::vector<uint32_t> before;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) before.push_back(platform::ReadRaw(s, x, y));

    struct Case {
        int color;
        uint32_t raw;
    };
    // Colours are in GDI order with red in the low byte, so 0x0000FF becomes 0xF800. For 0x080808
    // red and blue keep 8 >> 3 = 1 and green 8 >> 2 = 2, which gives 0x0800 + 0x0040 + 0x0001 =
    // 0x0841.
    const Case cases[] = {
        {-1, 0x1234},          // the top-left pixel as it is
        {0x0000FF, 0xF800},    // GDI red
        {0x00FF00, 0x07E0},    // green
        {0xFFFFFF, 0xFFFF},
        {0x000000, 0x0000},
        {0x00080808, 0x0841},  // channels truncated to 5-6-5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(oxDraw::SurfaceColor(s, c.color), c.raw);
        std::vector<uint32_t> after;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) after.push_back(platform::ReadRaw(s, x, y));
        EXPECT_EQ(after, before);
    }
    // A surface that cannot be locked gives all bits set.
    void* bits;
    int pitch;
    ASSERT_EQ(platform::Lock(s, &bits, &pitch), DD_OK);
    // The lock held by the test makes the one inside SurfaceColor fail. A 16-bit pixel cannot hold
    // this result, so it cannot be mistaken for a colour.
    EXPECT_EQ(oxDraw::SurfaceColor(s, 0x0000FF), 0xFFFFFFFFu);
    platform::Unlock(s);
    EXPECT_EQ(platform::ReadRaw(s, 0, 0), 0x1234u);
}

TEST_F(ScreenTest, ObjectKeysAreRecordedAndSet) {
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    int n = oxDraw::CreateObject(2, 2, 2);
    platform::Surface* s = DRAW.objects[n].surface;
    uint32_t key = 0;
    EXPECT_EQ(oxDraw::SetObjectKey(n, 0x0000FF), DD_OK);
    // The table keeps the colour as the caller gave it, while the surface holds the converted
    // pixel value 0xF800.
    EXPECT_EQ(DRAW.objects[n].colorKey, 0x0000FF);
    ASSERT_EQ(platform::GetColorKey(s, &key), DD_OK);
    EXPECT_EQ(key, 0xF800u);
    platform::WriteRaw(s, 0, 0, 0x4321);
    EXPECT_EQ(oxDraw::SetObjectCornerKey(n), DD_OK);
    // -1 records that the key came from the top-left pixel; the surface itself gets that pixel's
    // raw value.
    EXPECT_EQ(DRAW.objects[n].colorKey, -1);
    ASSERT_EQ(platform::GetColorKey(s, &key), DD_OK);
    EXPECT_EQ(key, 0x4321u);
    // Numbers without a surface change nothing.
    EXPECT_NE(oxDraw::SetObjectKey(-1, 0), DD_OK);
    EXPECT_NE(oxDraw::SetObjectKey(512, 0), DD_OK);
    // This test creates a single object, so the slot after it has no surface.
    EXPECT_NE(oxDraw::SetObjectCornerKey(n + 1), DD_OK);
}

TEST_F(ScreenTest, ScreenAgainReplacesTheEarlierSurfaces) {
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    int n = oxDraw::CreateObject(8, 8, 2);
    ASSERT_GE(n, 4);
    ASSERT_EQ(oxDraw::Screen(32, 24, 1), 1);
    // Object numbers do not survive a second Screen: created objects are dropped, and the internal
    // ones are made again at the new size.
    EXPECT_EQ(DRAW.objects[n].surface, nullptr);
    EXPECT_EQ(DRAW.objects[n].name[0], 0);
    EXPECT_EQ(DRAW.back->width, 32);
    EXPECT_EQ(DRAW.objects[0].width, 32);
}

TEST_F(ScreenTest, ScreenAgainEndsAnOpenTextPassFirst) {
    // The pass holds the old back buffer's context; set-up frees that surface.
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    // SetFont opens a text pass, which keeps the back buffer's device context out until the pass
    // ends.
    oxText::SetFont(1, 12, 0, 0, 0, 0);
    ASSERT_TRUE(DRAW.back->dcOut);
    ASSERT_EQ(oxDraw::Screen(32, 24, 1), 1);
    EXPECT_FALSE(DRAW.back->dcOut);
    oxText::Print(0, 0, "ok");  // a new pass on the new back buffer
    EXPECT_FALSE(DRAW.back->dcOut);
}

TEST_F(ScreenTest, ReleaseAllClearsTheTableAndLeavesFullScreen) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    ox::SHELL.fullscreen = 1;
    ASSERT_EQ(oxDraw::Screen(64, 48, 1), 1);
    int n = oxDraw::CreateObject(8, 8, 2);
    oxDraw::ReleaseAll();
    EXPECT_EQ(DRAW.back, nullptr);
    EXPECT_EQ(DRAW.primary, nullptr);
    EXPECT_EQ(DRAW.deviceCreated, 0);
    EXPECT_EQ(DRAW.exclusive, 0);
    // The first and last internal objects and a created one stand for the whole table.
    for (int i : {0, 3, n}) {
        EXPECT_EQ(DRAW.objects[i].surface, nullptr);
        EXPECT_EQ(DRAW.objects[i].name[0], 0);
    }
    // Drawing after the release does nothing and does not crash.
    oxDraw::Put(0, 0, n, 0, 0, 8, 8);
    EXPECT_NE(oxDraw::Clear(), DD_OK);
    EXPECT_EQ(oxDraw::BlendRect(0, 0, 8, 8, 0), 0);
    oxDraw::Flip();
    ox::SHELL.fullscreen = 0;
}

// ---- the colour-depth check ----

class DepthCheckTest : public ScreenTest {
protected:
    // The program directory points to a temporary one because CheckDepth can write its choice file
    // there. A fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_EQ(oxtest::StartEngine(0), 1);
        oxtest::SetProgramDir(oxtest::TempDir());
    }
};

TEST_F(DepthCheckTest, EnoughColoursGoesOnWithoutABox) {
    // The desktop has 16 bits, so asking for 16 or 12 is satisfied. Asking for 32 is accepted
    // without a box only once full screen is on.
    for (int depth : {16, 12}) {
        oxDraw::SetDepth(depth, 0, 0);
        EXPECT_EQ(oxDraw::CheckDepth("*"), 1);
    }
    EXPECT_TRUE(hl::Boxes().empty());
    ox::SHELL.fullscreen = 1;
    oxDraw::SetDepth(32, 0, 0);
    EXPECT_EQ(oxDraw::CheckDepth("*"), 1);
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(DepthCheckTest, FewerColoursOffersFullScreen) {
    namespace t = oxDraw::text;
    oxDraw::SetDepth(32, 0, 0);  // the desktop has 16 bits
    // Answers are used in the order the boxes appear, so they are queued before the call: OK for
    // the message, then Yes for the question.
    hl::QueueBoxAnswer(IDOK);
    hl::QueueBoxAnswer(IDYES);
    EXPECT_EQ(oxDraw::CheckDepth("*"), 1);
    ASSERT_EQ(hl::Boxes().size(), 2u);
    char expected[256];
    std::snprintf(expected, sizeof expected, "%s%s%s%s\r\n", t::kDepthMessage1, t::kDepthMessage2, t::kDepthMessage3,
                  t::kDepthMessage4);
    char filled[256];
    // The joined text is itself a format string, so it is filled in a second pass. 65536 is the
    // number of colours 16 bits can give.
    std::snprintf(filled, sizeof filled, expected, "65536", t::kClass3);
    EXPECT_EQ(hl::Boxes()[0].textSjis, filled);
    EXPECT_FALSE(hl::Boxes()[0].yesNo);
    EXPECT_EQ(hl::Boxes()[1].textSjis, std::string(t::kAskSwitch) + "\r\n");
    EXPECT_TRUE(hl::Boxes()[1].yesNo);
    EXPECT_EQ(ox::SHELL.fullscreen, 1);
    EXPECT_EQ(ox::SHELL.quitting, 0);
}

TEST_F(DepthCheckTest, AnsweringYesWritesTheChoice) {
    oxDraw::SetDepth(24, 0, 0);
    hl::QueueBoxAnswer(IDOK);
    hl::QueueBoxAnswer(IDYES);
    EXPECT_EQ(oxDraw::CheckDepth("full.txt"), 1);
    // With a file name instead of "*" the question has another wording, and Yes is stored as the
    // value 1 for LoadValue to read back.
    EXPECT_EQ(hl::Boxes()[1].textSjis, std::string(oxDraw::text::kAskSetAgain) + "\r\n");
    EXPECT_EQ(oxSystem::LoadValue("full.txt"), 1);
    EXPECT_EQ(ox::SHELL.fullscreen, 1);
}

// An empty name quits after the message alone, without offering full screen; a file name brings
// the question, and No quits too.
TEST_F(DepthCheckTest, NoOrNoFileQuits) {
    for (const char* file : {"", "full.txt"}) {
        SCOPED_TRACE(file);
        // The box count below is per case, so each pass starts the engine afresh.
        ASSERT_EQ(oxtest::StartEngine(0), 1);
        oxtest::SetProgramDir(oxtest::TempDir());
        oxDraw::SetDepth(32, 0, 0);
        hl::QueueBoxAnswer(IDOK);
        // With the empty name no question is asked, and this answer stays unused.
        hl::QueueBoxAnswer(IDNO);
        EXPECT_EQ(oxDraw::CheckDepth(file), 0);
        EXPECT_EQ(ox::SHELL.quitting, 1);
        EXPECT_EQ(ox::SHELL.fullscreen, 0);
        EXPECT_EQ(hl::Boxes().size(), file[0] ? 2u : 1u);
    }
}

}  // namespace
