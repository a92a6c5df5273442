// Presenting: the fade in both directions (the closing one through the real
// main loop), the scroller's limits, keys and drift, the present itself.
#include <cmath>

#include "app/shell.h"
#include "engine/system/system.h"
#include "platform/platform.h"
#include "tests/support/draw_fixture.h"

namespace hl = platform::headless;
using ox::SHELL;
using oxDraw::DRAW;

namespace {

// Frame k of the fade strip: one colour, exact in 5-6-5 and never black.
uint32_t FadeColor(int k) { return static_cast<uint32_t>(((k + 1) * 16) << 16 | 0x0000FC00u | 0x08u); }
uint32_t FadeStrip(int x, int) { return FadeColor(x / 64); }

class PresentTest : public drawtest::DrawTest {
protected:
    void TearDown() override {
        SHELL.input.scrollerKey = 0;
        SHELL.frame.delta = 0;
        DrawTest::TearDown();
    }
};

TEST_F(PresentTest, OpeningFadeShowsFramesNineToZero) {
    width = 800;
    height = 600;
    oxtest::StopEngine();
    Start();
    Picture("fade.bmp", 640, 48, FadeStrip);
    int fade = oxDraw::SetFade("fade.bmp");
    ASSERT_GE(fade, 4);
    EXPECT_EQ(DRAW.objects[fade].colorKey, 0);
    oxDraw::FadeIn();
    uint64_t presents = platform::PresentCount();
    for (int k = 9; k >= 0; --k) {
        SCOPED_TRACE(k);
        oxDraw::FillRect(0, 0, 800, 600, 0x1234);  // the new scene's picture
        oxDraw::Flip();
        for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {64 * 3 + 5, 48 * 7 + 9}})
            EXPECT_EQ(At(Back(), x, y), drawtest::Raw565(FadeColor(k)));
        EXPECT_EQ(At(Back(), 640, 0), 0x1234u);  // the fade covers 640 x 480
        EXPECT_EQ(At(Back(), 0, 480), 0x1234u);
    }
    EXPECT_EQ(DRAW.transitionStep, 0);
    EXPECT_EQ(DRAW.transitionDir, 0);
    EXPECT_EQ(platform::PresentCount(), presents + 10);
    oxDraw::FillRect(0, 0, 800, 600, 0x1234);
    oxDraw::Flip();
    EXPECT_EQ(At(Back(), 0, 0), 0x1234u);
    // What was presented is the back buffer.
    const hl::Frame& f = hl::LastFrame();
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
}

TEST_F(PresentTest, AFadeIsClippedAndKeyed) {
    Picture("fade.bmp", 640, 48, [](int x, int y) { return x % 64 == 1 && y == 1 ? 0u : FadeStrip(x, y); });
    oxDraw::SetFade("fade.bmp");
    oxDraw::SetClip(0, 0, 100, 100);
    oxDraw::FillRect(0, 0, width, height, 0x1234);
    oxDraw::FadeOut();
    oxDraw::Flip();
    EXPECT_EQ(At(Back(), 0, 0), drawtest::Raw565(FadeColor(0)));
    EXPECT_EQ(At(Back(), 1, 1), 0x1234u);  // black is the fade's key
    EXPECT_EQ(At(Back(), 99, 99), drawtest::Raw565(FadeColor(0)));
    EXPECT_EQ(At(Back(), 100, 0), 0x1234u);
    EXPECT_EQ(DRAW.transitionStep, 2);
    EXPECT_EQ(DRAW.transitionDir, 1);
}

// The closing fade through the real main loop: the frame that starts it and
// nine loop frames show fade frames 0-9, then the next scene is current.
TEST(FadeLoop, ClosingFadeSwitchesTheSceneAfterTenFrames) {
    oxtest::ResetHeadless();
    drawtest::ResetDrawState();
    const std::string dir = oxtest::TempDir();
    drawtest::WriteBytes(dir + "/fade.bmp", drawtest::Bmp24(640, 48, FadeStrip));
    int gameFrames = 0;
    std::vector<uint32_t> shown;  // back-buffer pixel after each present
    std::vector<int> scenes;      // scene number after each present
    oxtest::gameInit = [&] {
        oxtest::SetProgramDir(dir);
        oxDraw::Screen(800, 600, 1);
        oxDraw::SetFade("fade.bmp");
        SHELL.frame.scene = 1;
    };
    oxtest::gameFrame = [&] {
        ++gameFrames;
        oxDraw::FillRect(0, 0, 800, 600, 0x1234);
        if (gameFrames == 1) {
            SHELL.frame.nextScene = 2;
            oxDraw::FadeOut();
        }
        oxDraw::Flip();
    };
    uint64_t presents = platform::PresentCount();
    int pumps = 0;
    hl::SetPumpHook([&] {
        if (platform::PresentCount() != presents) {
            presents = platform::PresentCount();
            shown.push_back(platform::ReadRaw(DRAW.back, 0, 0));
            scenes.push_back(SHELL.frame.scene);
        }
        if (++pumps == 16) oxSystem::Quit();
    });
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    EXPECT_EQ(gameFrames, 1);  // not called during the fade, and scene 2 has no routine
    ASSERT_EQ(shown.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(shown[k], drawtest::Raw565(FadeColor(k))) << k;
        EXPECT_EQ(scenes[k], k < 9 ? 1 : 2) << k;
    }
    EXPECT_EQ(DRAW.transitionStep, 0);
    EXPECT_EQ(DRAW.transitionDir, 0);
}

// ---- the scroller ----

// Row y of the foreground has its own 5-6-5-exact colour.
uint32_t ForeRow(int, int y) {
    return static_cast<uint32_t>((y & 31) << 19 | ((y >> 5) & 63) << 10 | 0x80);
}

class ScrollerTest : public PresentTest {
protected:
    void SetUp() override {
        PresentTest::SetUp();
        Picture("fore.bmp", 320, 1000, ForeRow);
        Picture("tile.bmp", 64, 48, [](int, int) { return 0x00FF00FFu; });
        oxDraw::SetScroller("fore.bmp", "tile.bmp", 1000);
        ASSERT_GE(DRAW.scrollerFore, 4);
        ASSERT_GE(DRAW.scrollerBack, 4);
        oxDraw::ToggleScroller();
        ASSERT_EQ(DRAW.scrollerMode, 1);
    }
    void Frames(int count, float delta, int key) {
        SHELL.frame.delta = delta;
        SHELL.input.scrollerKey = key;
        for (int i = 0; i < count; ++i) oxDraw::Flip();
    }
};

TEST_F(ScrollerTest, KeysScrollAtTheirSpeeds) {
    struct Case {
        int key;
        float perSecond;
    };
    const Case cases[] = {{VK_RIGHT, 300}, {VK_DOWN, 100}, {VK_UP, -100}, {VK_LEFT, -300}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        DRAW.scrollPos = 400;
        Frames(10, 0.1f, c.key);  // one second
        EXPECT_NEAR(DRAW.scrollPos, 400 + c.perSecond, 1e-3);
    }
    // The picture shows the rows from the scroll position on.
    DRAW.scrollPos = 123.75f;
    Frames(1, 0, 0);
    EXPECT_EQ(At(Back(), 0, 0), drawtest::Raw565(ForeRow(0, 123)));
    EXPECT_EQ(At(Back(), 319, 239), drawtest::Raw565(ForeRow(0, 123 + 239)));
}

TEST_F(ScrollerTest, ScrollStaysWithinThePicture) {
    Frames(3, 10.0f, VK_DOWN);
    EXPECT_EQ(DRAW.scrollPos, 1000 - 240);
    Frames(1, 0, 0);
    EXPECT_EQ(At(Back(), 0, 239), drawtest::Raw565(ForeRow(0, 999)));
    Frames(3, 10.0f, VK_LEFT);
    EXPECT_EQ(DRAW.scrollPos, 0);
    // A smaller clip rectangle lets the picture go further.
    oxDraw::SetClip(0, 0, 320, 100);
    Frames(1, 100.0f, VK_RIGHT);
    EXPECT_EQ(DRAW.scrollPos, 900);
}

TEST_F(ScrollerTest, BackgroundDriftsAndWraps) {
    struct Case {
        int frames;
        float delta;
    };
    // 200 px of drift either way: -200 + 3 * 64 = -8 and -200 + 4 * 48 = -8.
    // One long frame (a load between two frames) drifts more than a tile.
    const Case cases[] = {{20, 1.0f}, {1, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        DRAW.backOffsetX = DRAW.backOffsetY = 0;
        for (int i = 1; i <= c.frames; ++i) {
            Frames(1, c.delta, 0);
            EXPECT_GT(DRAW.backOffsetX, -64);
            EXPECT_LE(DRAW.backOffsetX, 0);
            EXPECT_GT(DRAW.backOffsetY, -48);
            EXPECT_LE(DRAW.backOffsetY, 0);
        }
        EXPECT_NEAR(DRAW.backOffsetX, -8, 1e-3);
        EXPECT_NEAR(DRAW.backOffsetY, -8, 1e-3);
    }
}

TEST_F(ScrollerTest, SettingItAgainReloadsIntoTheSameObjects) {
    int fore = DRAW.scrollerFore, back = DRAW.scrollerBack;
    DRAW.scrollPos = 50;
    Picture("fore2.bmp", 320, 500, ForeRow);
    oxDraw::SetScroller("fore2.bmp", "tile.bmp", 500);
    EXPECT_EQ(DRAW.scrollerFore, fore);
    EXPECT_EQ(DRAW.scrollerBack, back);
    EXPECT_EQ(DRAW.objects[fore].height, 500);
    EXPECT_EQ(DRAW.scrollPos, 0);
    EXPECT_EQ(DRAW.scrollerHeight, 500);
    oxDraw::ToggleScroller();
    EXPECT_EQ(DRAW.scrollerMode, 0);
}

TEST_F(PresentTest, ScrollerNeedsAHeight) {
    oxDraw::ToggleScroller();
    EXPECT_EQ(DRAW.scrollerMode, 0);
}

TEST_F(PresentTest, AFailedScrollerPictureIsNotSwappedIntoTheWorkBuffer) {
    Picture("fore.bmp", 320, 300, ForeRow);
    oxDraw::SetScroller("fore.bmp", "missing.bmp", 300);
    EXPECT_GE(DRAW.scrollerFore, 4);
    EXPECT_EQ(DRAW.scrollerBack, 0);
    platform::Surface* work = Object(0);
    Picture("missing.bmp", 64, 48);
    oxDraw::SetScroller("fore.bmp", "missing.bmp", 300);
    EXPECT_EQ(Object(0), work);
    EXPECT_GE(DRAW.scrollerBack, 4);
}

TEST_F(PresentTest, FlipPresentsTheBackBuffer) {
    EXPECT_EQ(oxDraw::SetVSync(0), 0);
    EXPECT_EQ(DRAW.vsync, 0);
    oxDraw::FillRect(0, 0, width, height, 0xF800);
    uint64_t presents = platform::PresentCount();
    oxDraw::Flip();
    EXPECT_EQ(platform::PresentCount(), presents + 1);
    const hl::Frame& f = hl::LastFrame();
    ASSERT_EQ(f.width, width);
    ASSERT_EQ(f.height, height);
    EXPECT_EQ(f.rgb[0], 0xFF0000u);
    EXPECT_EQ(f.rgb.back(), 0xFF0000u);
}

}  // namespace
