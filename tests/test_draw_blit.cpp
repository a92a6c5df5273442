// Object copies and their clipping, fills, FrameRect and BlendRect.
#include <random>

#include "engine/draw/draw_internal.h"
#include "tests/support/draw_fixture.h"

using oxDraw::DRAW;

namespace {

// Sprite pixels run from 0x8000 to 0x8BFF and clears give 0, so a pixel showing this value was not
// drawn on.
constexpr uint32_t kBackground = 0x0841;

class BlitTest : public drawtest::DrawTest {
protected:
    int sprite = 0;  // 64 x 48, every pixel distinct and never black

    void SetUp() override {
        DrawTest::SetUp();
        sprite = oxDraw::CreateObject(64, 48, 2);
        // Objects are handed out from 4 up and 0 means failure, so the writes below need a number
        // of at least 4.
        ASSERT_GE(sprite, 4);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) platform::WriteRaw(Object(sprite), x, y, SpritePixel(x, y));
        oxDraw::FillRect(0, 0, width, height, kBackground);
    }
    // y * 64 + x is at most 47 * 64 + 63 = 3071 (0x0BFF) and never reaches bit 15. That bit keeps
    // pixel (0, 0) from being black, which Put would skip.
    static uint32_t SpritePixel(int x, int y) { return 0x8000u | static_cast<uint32_t>(y * 64 + x); }

    // Every pixel of the surface is the background, except (dx, dy, w, h)
    // which shows the sprite from (sx, sy).
    void ExpectDrawn(platform::Surface* s, int dx, int dy, int w, int h, int sx, int sy) {
        int wrong = 0;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                // Right and bottom are exclusive. With w or h 0 no pixel is inside, so the whole
                // surface must be background and sx, sy do not matter.
                bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
                uint32_t want = inside ? SpritePixel(sx + x - dx, sy + y - dy) : kBackground;
                // wrong++ runs on a mismatch only, so every wrong pixel is counted but just the
                // first three are printed.
                if (At(s, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") " << At(s, x, y) << " want " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
};

// (x, y) is where source corner (sx1, sy1) would land unclipped. In "inner clip, part of source"
// the copy would cover x 40-72, y 50-90; the clip leaves x 50-70, y 60-90. Ten columns and ten
// rows are cut off first, so the source starts at (8 + 10, 4 + 10) = (18, 14).
struct ClipCase {
    const char* what;
    oxDraw::ClipRect clip;
    int x, y, sx1, sy1, sx2, sy2;
    int dx, dy, w, h, sx, sy;  // what must be drawn (w or h 0: nothing)
};

TEST_F(BlitTest, CopiesAreClippedToTheClipRectangle) {
    const ClipCase cases[] = {
        {"inside", {0, 0, 320, 240}, 10, 20, 0, 0, 64, 48, 10, 20, 64, 48, 0, 0},
        {"left", {0, 0, 320, 240}, -10, 0, 0, 0, 64, 48, 0, 0, 54, 48, 10, 0},
        {"top", {0, 0, 320, 240}, 5, -7, 0, 0, 64, 48, 5, 0, 64, 41, 0, 7},
        {"right edge on clip right", {0, 0, 200, 240}, 136, 0, 0, 0, 64, 48, 136, 0, 64, 48, 0, 0},
        {"over clip right", {0, 0, 200, 240}, 180, 0, 0, 0, 64, 48, 180, 0, 20, 48, 0, 0},
        {"over clip bottom", {0, 0, 320, 100}, 0, 80, 0, 0, 64, 48, 0, 80, 64, 20, 0, 0},
        {"fully right of clip", {0, 0, 200, 240}, 250, 0, 0, 0, 64, 48, 0, 0, 0, 0, 0, 0},
        {"fully above clip", {0, 100, 320, 240}, 0, 10, 0, 0, 64, 48, 0, 0, 0, 0, 0, 0},
        {"empty clip rectangle", {100, 100, 100, 100}, 80, 80, 0, 0, 64, 48, 0, 0, 0, 0, 0, 0},
        {"inner clip, part of source", {50, 60, 70, 90}, 40, 50, 8, 4, 40, 44, 50, 60, 20, 30, 18, 14},
        // The clip rectangle is taken as given, but nothing is drawn outside the back buffer.
        {"clip larger than the screen, right", {0, 0, 1000, 1000}, 300, 220, 0, 0, 64, 48, 300, 220, 20, 20, 0, 0},
        {"clip larger than the screen, left", {-100, -100, 1000, 1000}, -20, -30, 0, 0, 64, 48, 0, 0, 44, 18, 20, 30},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sprite has no pixel of the key colour, so the keyed and the plain copy must give the
        // same picture.
        for (bool keyed : {false, true}) {
            // Fills ignore the clip rectangle, so the one left by the previous round does not keep
            // this from repainting everything.
            oxDraw::FillRect(0, 0, width, height, kBackground);
            oxDraw::SetClip(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
            if (keyed) oxDraw::Put(c.x, c.y, sprite, c.sx1, c.sy1, c.sx2, c.sy2);
            else oxDraw::Copy(c.x, c.y, sprite, c.sx1, c.sy1, c.sx2, c.sy2);
            ExpectDrawn(Back(), c.dx, c.dy, c.w, c.h, c.sx, c.sy);
        }
    }
}

TEST_F(BlitTest, CopiesIntoObjectsAreClippedToo) {
    int target = oxDraw::CreateObject(100, 80, 2);
    platform::BltFill(Object(target), nullptr, kBackground);
    oxDraw::SetClip(0, 0, 90, 320);
    // Columns 60-124 stop at the clip's 90, leaving 30. Rows -8 to 40 lose the first 8, leaving 40
    // from source row 8.
    oxDraw::CopyTo(target, 60, -8, sprite, 0, 0, 64, 48);
    ExpectDrawn(Object(target), 60, 0, 30, 40, 0, 8);
    // The target is smaller than the clip rectangle: limited to the object.
    platform::BltFill(Object(target), nullptr, kBackground);
    oxDraw::SetClip(0, 0, 320, 240);
    // 50 + 64 and 50 + 48 both pass the 100 x 80 target, so 50 columns and 30 rows remain.
    oxDraw::PutTo(target, 50, 50, sprite, 0, 0, 64, 48);
    ExpectDrawn(Object(target), 50, 50, 50, 30, 0, 0);
}

TEST_F(BlitTest, PutLeavesKeyedPixelsAndCopyDoesNot) {
    platform::WriteRaw(Object(sprite), 3, 2, 0);  // black: the default key
    oxDraw::Put(0, 0, sprite, 0, 0, 64, 48);
    EXPECT_EQ(At(Back(), 3, 2), kBackground);
    EXPECT_EQ(At(Back(), 4, 2), SpritePixel(4, 2));
    oxDraw::Copy(0, 0, sprite, 0, 0, 64, 48);
    EXPECT_EQ(At(Back(), 3, 2), 0u);
}

TEST_F(BlitTest, BadObjectNumbersDrawNothing) {
    int released = oxDraw::CreateObject(8, 8, 2);
    oxDraw::ReleaseObject(released);
    // In turn: below the table, just past its last number 511, far past it, an entry emptied
    // again, and an entry never filled.
    for (int n : {-1, 512, 100000, released, 300}) {
        SCOPED_TRACE(n);
        oxDraw::Put(0, 0, n, 0, 0, 8, 8);
        oxDraw::Copy(0, 0, n, 0, 0, 8, 8);
        oxDraw::PutTo(sprite, 0, 0, n, 0, 0, 8, 8);
        oxDraw::CopyTo(n, 0, 0, sprite, 0, 0, 8, 8);
        EXPECT_NE(oxDraw::ClearObject(n), DD_OK);
    }
    ExpectDrawn(Back(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(At(Object(sprite), 0, 0), SpritePixel(0, 0));
    // A source rectangle outside the object is refused by the blitter.
    oxDraw::Copy(0, 0, sprite, 0, 0, 65, 48);
    // The source is one column too wide, and not even its 64 valid columns may be drawn.
    ExpectDrawn(Back(), 0, 0, 0, 0, 0, 0);
}

TEST_F(BlitTest, Fills) {
    struct Fill {
        const char* what;
        std::function<int32_t()> run;
        int x1, y1, x2, y2;
        uint32_t raw;
    };
    const Fill fills[] = {
        {"FillRect keeps the low 16 bits", [] { return oxDraw::FillRect(10, 20, 30, 25, 0x12345); }, 10, 20, 30, 25,
         0x2345},
        {"ClearRect", [] { return oxDraw::ClearRect(1, 2, 3, 4); }, 1, 2, 3, 4, 0},
        {"WhiteRect", [] { return oxDraw::WhiteRect(5, 5, 6, 9); }, 5, 5, 6, 9, 0xFFFF},
        {"ClearWhite", [] { return oxDraw::ClearWhite(); }, 0, 0, 320, 240, 0xFFFF},
        {"Clear", [] { return oxDraw::Clear(); }, 0, 0, 320, 240, 0},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.what);
        oxDraw::FillRect(0, 0, width, height, kBackground);
        oxDraw::SetClip(100, 100, 110, 110);  // fills are not clipped
        EXPECT_EQ(f.run(), DD_OK);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool inside = x >= f.x1 && x < f.x2 && y >= f.y1 && y < f.y2;
                wrong += At(Back(), x, y) != (inside ? f.raw : kBackground);
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(oxDraw::ClearObject(sprite), DD_OK);
    EXPECT_EQ(At(Object(sprite), 63, 47), 0u);
    // A rectangle reaching outside the surface is refused whole.
    oxDraw::FillRect(0, 0, width, height, kBackground);
    // Only column 320 lies outside the screen, yet pixel (300, 0) must keep the background: the
    // fill is not trimmed to fit.
    EXPECT_EQ(oxDraw::FillRect(300, 0, 321, 10, 0x1111), DDERR_INVALIDRECT);
    EXPECT_EQ(At(Back(), 300, 0), kBackground);
}

TEST_F(BlitTest, FrameRectDrawsTheEdgesOnly) {
    oxDraw::ClearWhite();
    EXPECT_EQ(oxDraw::FrameRect(0, 0, 10, 10), DD_OK);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Right and bottom are exclusive, so the frame lies on 0 and 9. The loops run to 12 to
            // catch a line drawn too far out.
            bool edge = x < 10 && y < 10 && (x == 0 || x == 9 || y == 0 || y == 9);
            EXPECT_EQ(At(Back(), x, y), edge ? 0u : 0xFFFFu) << x << "," << y;
        }
}

TEST_F(BlitTest, BlendRectHalvesBothSides) {
    oxDraw::Clear();
    EXPECT_EQ(oxDraw::BlendRect(0, 0, 8, 8, 0xFFFF), 1);
    // Half of white is 0xFFFF >> 1 = 0x7FFF, masked with 0x7BEF to drop the bits that slid into
    // the next channel; half of black adds 0.
    EXPECT_EQ(At(Back(), 0, 0), 0x7BEFu);
    EXPECT_EQ(At(Back(), 7, 7), 0x7BEFu);
    EXPECT_EQ(At(Back(), 8, 0), 0u);
    // White over white: each channel loses its lowest bit only.
    oxDraw::ClearWhite();
    oxDraw::BlendRect(0, 0, 1, 1, 0xFFFF);
    // 0x7BEF + 0x7BEF: a 5-bit channel gives 15 + 15 = 30, the 6-bit one 31 + 31 = 62.
    EXPECT_EQ(At(Back(), 0, 0), 0xF7DEu);
    // Clipped to the clip rectangle, and never beyond the back buffer.
    oxDraw::Clear();
    oxDraw::SetClip(-50, 230, 5000, 5000);
    EXPECT_EQ(oxDraw::BlendRect(-100, 0, 400, 400, 0xFFFF), 1);
    EXPECT_EQ(At(Back(), 0, 229), 0u);
    EXPECT_EQ(At(Back(), 0, 230), 0x7BEFu);
    EXPECT_EQ(At(Back(), 319, 239), 0x7BEFu);
    EXPECT_EQ(oxDraw::BlendRect(10, 10, 5, 5, 0xFFFF), 1);  // empty: nothing to do
    // A back buffer that cannot be locked.
    void* bits;
    int pitch;
    ASSERT_EQ(platform::Lock(Back(), &bits, &pitch), DD_OK);
    // The rectangle lies inside the clip set above, so the 0 comes from the lock held here; an
    // empty rectangle would return 1.
    EXPECT_EQ(oxDraw::BlendRect(0, 230, 10, 240, 0), 0);
    platform::Unlock(Back());
}

TEST(BlendKernel, MatchesTheScalarReference) {
    // The fixed seed repeats the same data on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int count : {0, 1, 7, 15, 16, 17, 31, 33, 64, 799, 800}) {
        for (int offset : {0, 1, 3}) {
            // The offset leaves elements before the row and the 4 leaves some after it. Whole
            // vectors are compared, so a write outside the row shows up too.
            std::vector<uint16_t> a(static_cast<size_t>(count + offset + 4));
            for (auto& v : a) v = static_cast<uint16_t>(rng());
            std::vector<uint16_t> b = a;
            uint16_t c = static_cast<uint16_t>(rng()), half = rng() & 1 ? 0x7BEF : 0x3DEF;
            // The row functions take the colour already halved. 0x7BEF is the mask for 5-6-5 and
            // 0x3DEF for 5-5-5; with both sides halved, no channel's sum carries into its
            // neighbour.
            c = static_cast<uint16_t>((c >> 1) & half);
            oxDraw::BlendRow16(a.data() + offset, count, half, c);
            oxDraw::BlendRow16Reference(b.data() + offset, count, half, c);
            ASSERT_EQ(a, b) << count << " at " << offset;
        }
    }
}

TEST(BlendOtherDepths, ThirtyTwoBitScreens) {
    drawtest::ResetDrawState();
    // Set before the engine starts, so the screen opens with 32 bits, and unset at the end so that
    // later tests in this process do not inherit it.
    setenv("OX_DEPTH", "32", 1);
    ASSERT_EQ(oxtest::StartEngine(40, 30, 1), 1);
    oxDraw::ClearWhite();
    EXPECT_EQ(oxDraw::BlendRect(0, 0, 40, 30, 0), 1);
    EXPECT_EQ(platform::ReadRaw(DRAW.back, 39, 29), 0x7F7F7Fu);
    oxtest::StopEngine();
    unsetenv("OX_DEPTH");
}

}  // namespace
