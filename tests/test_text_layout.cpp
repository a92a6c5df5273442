// Laid-out text, its typewriter reveal, and the smoothed text: line breaks,
// hanging punctuation, the bottom limit, the near-black rule, the reveal's
// timing, the reduction filter in every depth and its clipping.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/text/text_state.h"
#include "ox.h"
#include "platform/dc.h"
#include "tests/support/back_buffer.h"
#include "tests/support/harness.h"

namespace {

const char kA[] = "\x82\xA0";      /* あ */
const char kI[] = "\x82\xA2";      /* い */
const char kU[] = "\x82\xA4";      /* う */
const char kKa[] = "\x82\xA9";     /* か */
const char kMaru[] = "\x81\x42";   /* 。 */

using oxText::TEXT;
using oxtest::At;
using oxtest::Stored;

int InkIn(const platform::Rect& r) {
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, 600); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, 800); ++x) n += At(x, y) != 0;
    return n;
}
bool BackIsBlack() { return InkIn(platform::Rect{0, 0, 800, 600}) == 0; }

uint32_t ObjectRaw(int number, int x, int y) { return platform::ReadRaw(oxDraw::DRAW.objects[number].surface, x, y); }

// Size of a character in the open pass (px).
platform::Size Extent(const char* ch) {
    platform::Size s{0, 0};
    platform::GetTextExtentPoint32(TEXT.dc, ch, static_cast<int>(std::strlen(ch)), &s);
    return s;
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        oxtest::Clear();
        oxText::SetFont(1, 16, 0, 0, 0, 0);
        oxText::SetColor(0xFFFFFF, 0x000080, 1);
    }
    void TearDown() override {
        oxText::ReleaseFont();
        oxtest::StopEngine();
    }
    // Width of a character in the open pass (px).
    static int Width(const char* ch) { return Extent(ch).cx; }
};

}  // namespace

TEST_F(Layout, LineFeedStartsALineWithoutARectangleAndThePassStaysOpen) {
    oxText::DrawLayout(10, 20, 400, 300, "AB\nC", 0);
    ASSERT_EQ(TEXT.charCount, 4) << "box, A, B, C: the line feed has no rectangle";
    EXPECT_EQ(TEXT.chars[1].left, 10);
    EXPECT_EQ(TEXT.chars[2].left, 10 + Width("A"));
    EXPECT_EQ(TEXT.chars[3].left, 10);
    EXPECT_EQ(TEXT.chars[3].top, 20 + 16) << "one line of the font's cell height lower";
    // The box reaches one character width past the last character's right
    // edge (the pen is already past it), and down to the last line's cells.
    const platform::Rect box = TEXT.chars[0];
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, TEXT.chars[2].right + Width("B"));
    EXPECT_EQ(box.bottom, TEXT.chars[3].bottom);
    EXPECT_TRUE(TEXT.passOpen);
    EXPECT_EQ(TEXT.surface, oxDraw::DRAW.back) << "the caller's pass is open again on the back buffer";
    EXPECT_GT(InkIn(TEXT.chars[3]), 0) << "shown at once";
}

TEST_F(Layout, ALeadingLineFeedOnALineOfNoHeightKeepsTheText) {
    // A font height of 0 (the default cell) or below (a character height)
    // gives a line height of no more than 0 until a character is measured;
    // the line feed's own height of 0 lifts it to 0. A leading line feed then
    // leaves the pen on its line and the text follows there.
    struct Case {
        int height, style, top;
    };
    const Case cases[] = {{0, 0, 20}, {-16, 0, 20}, {-16, 6, 20}, {0, 6, 26}, {16, 0, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " style " << c.style);
        oxText::ReleaseFont();
        oxtest::Clear();
        oxText::SetFont(1, c.height, 0, 0, 0, 0);
        oxText::SetColor(0xFFFFFF, 0x000080, 1);
        oxText::DrawLayout(10, 20, 400, 300, "\nA", c.style);
        ASSERT_EQ(TEXT.charCount, 2);
        EXPECT_EQ(TEXT.chars[1].left, 10);
        EXPECT_EQ(TEXT.chars[1].top, c.top);
        EXPECT_GT(InkIn(TEXT.chars[1]), 0);
    }
}

TEST_F(Layout, LineEndPunctuationHangsAndAnythingElseWraps) {
    struct Case {
        const char* ch;
        bool hangs;
    };
    const Case cases[] = {
        {"\x81\x41", true}, {"\x81\x42", true}, {"\x81\x43", true}, {"\x81\x44", true}, {"\x81\x45", true},
        {"\x81\x63", true}, {"\x81\x64", true}, {"\x81\x68", true}, {"\x81\x66", true}, {"\x81\x69", true},
        {"\x81\x76", true}, {",", true},        {".", true},        {"\x81\x40", true}, {" ", true},
        {kKa, false},       {"A", false},       {"\x81\x75", false} /* 「 */, {"\x81\x67", false} /* “ */,
    };
    const int w = Width(kA);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << std::hex << (static_cast<unsigned char>(c.ch[0]) & 0xFF));
        oxtest::Clear();
        const std::string text = std::string(kA) + kA + kA + c.ch + kI;
        const int right = 10 + 3 * w;  // the pen reaches the limit exactly after three characters
        oxText::DrawLayout(10, 20, right, 300, text.c_str(), 0);
        if (c.hangs) {
            ASSERT_EQ(TEXT.charCount, 5) << "box, three, and the next line's character";
            EXPECT_EQ(TEXT.chars[4].left, 10);
            EXPECT_EQ(TEXT.chars[4].top, 36);
        } else {
            ASSERT_EQ(TEXT.charCount, 6) << "the character moves to the next line";
            EXPECT_EQ(TEXT.chars[4].left, 10);
            EXPECT_EQ(TEXT.chars[4].top, 36);
            EXPECT_EQ(TEXT.chars[5].left, 10 + Width(c.ch));
        }
    }
    // The hanging full stop is drawn past the limit on its own line.
    oxtest::Clear();
    const std::string text = std::string(kA) + kA + kA + kMaru;
    oxText::DrawLayout(10, 20, 10 + 3 * w, 300, text.c_str(), 0);
    oxDraw::Put(0, 0, 2, 0, 0, 800, 600);
    EXPECT_GT(InkIn(platform::Rect{10 + 3 * w, 20, 10 + 4 * w, 36}), 0);
}

namespace {

// What a character's cell holds on a work surface: 0 nothing, 1 the text
// colour, 2 the shadow colour, 3 anything else.
using Cells = std::vector<int>;
constexpr int kCellW = 40, kCellH = 40;
Cells CellsOf(int object, int x0, int y0, uint32_t textColour, uint32_t shadowColour) {
    const platform::Surface* s = oxDraw::DRAW.objects[object].surface;
    Cells out;
    for (int y = y0; y < y0 + kCellH; ++y)
        for (int x = x0; x < x0 + kCellW; ++x) {
            const uint32_t raw = platform::ReadRaw(s, x, y);
            const uint32_t c = platform::ColorRefFromRaw(s->format, raw);
            out.push_back(raw == 0 ? 0 : c == Stored(textColour) ? 1 : c == Stored(shadowColour) ? 2 : 3);
        }
    return out;
}
// The cells of the plain glyph drawn at each text offset, then under them
// the shadow's (one offset).
Cells Decorated(const Cells& plain, const std::vector<std::array<int, 2>>& text, std::array<int, 2> shadow) {
    Cells out(plain.size(), 0);
    auto stamp = [&](std::array<int, 2> d, int value, bool under) {
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x) {
                const int sx = x - d[0], sy = y - d[1];
                if (sx < 0 || sy < 0 || plain[sy * kCellW + sx] != 1) continue;
                int& cell = out[y * kCellW + x];
                if (!under || cell == 0) cell = value;
            }
    };
    for (const auto& d : text) stamp(d, 1, false);
    if (shadow[0] >= 0) stamp(shadow, 2, true);
    return out;
}

struct DecorationCase {
    int style;
    std::vector<std::array<int, 2>> text;  // offsets of the text-colour draws
    std::array<int, 2> shadow;             // offset of the shadow for a one-pixel shadow (-1: none)
};
const DecorationCase kDecorations[] = {
    {0, {{0, 0}}, {-1, -1}},
    {oxText::kThickenRight, {{0, 0}, {1, 0}}, {-1, -1}},
    {oxText::kThickenDown, {{0, 0}, {0, 1}}, {-1, -1}},
    {oxText::kThickenRight | oxText::kThickenDown, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {-1, -1}},
    {oxText::kShadow, {{0, 0}}, {1, 1}},
    {oxText::kShadow | oxText::kThickenRight, {{0, 0}, {1, 0}}, {2, 1}},
    {oxText::kShadow | oxText::kThickenDown, {{0, 0}, {0, 1}}, {1, 2}},
    {oxText::kShadow | oxText::kThickenRight | oxText::kThickenDown, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {2, 2}},
};

}  // namespace

TEST_F(Layout, DecorationsLieAtTheirOffsetsInTheirColours) {
    const uint32_t text = 0xFFFFFF, shadow = 0x0000FF;
    oxText::SetColor(text, shadow, 1);
    oxText::PrepareLayout(10, 10, 400, 300, kKa, 0);
    const Cells plain = CellsOf(2, 10, 10, text, shadow);
    ASSERT_GT(std::count(plain.begin(), plain.end(), 1), 10);
    ASSERT_EQ(std::count(plain.begin(), plain.end(), 3), 0) << "glyphs are drawn in the text colour only";
    for (const DecorationCase& c : kDecorations) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        oxText::PrepareLayout(10, 10, 400, 300, kKa, c.style);
        EXPECT_EQ(CellsOf(2, 10, 10, text, shadow), Decorated(plain, c.text, c.shadow));
        // The cell grows by a pixel for the shadow and for each thickening.
        const platform::Size size = Extent(kKa);
        const int shadowed = (c.style & oxText::kShadow) ? 1 : 0;
        EXPECT_EQ(TEXT.chars[1].right - TEXT.chars[1].left,
                  size.cx + shadowed + ((c.style & oxText::kThickenRight) ? 1 : 0));
        EXPECT_EQ(TEXT.chars[1].bottom - TEXT.chars[1].top,
                  size.cy + shadowed + ((c.style & oxText::kThickenDown) ? 1 : 0));
    }
}

TEST_F(Layout, ACharacterWiderThanTheBoxEndsAtTheBottom) {
    oxText::DrawLayout(10, 10, 15, 100, kA, 0);
    EXPECT_EQ(TEXT.charCount, 1) << "every line takes it back";
    EXPECT_EQ(TEXT.chars[0].right, 10);
    EXPECT_TRUE(BackIsBlack());
}

TEST_F(Layout, ATextLongerThanTheListEndsAtItsLastEntry) {
    const std::string text(3400, 'i');
    oxText::DrawLayout(0, 0, 790, 100000, text.c_str(), 0);
    EXPECT_EQ(TEXT.charCount, oxText::kCharRectCount);
}

TEST_F(Layout, NearBlackColoursAreLiftedTo101010) {
    struct Case {
        uint32_t text, back, textAfter, backAfter;
    };
    const Case cases[] = {
        {0x000000, 0x0F0F0F, 0x101010, 0x101010},
        {0x000010, 0x100000, 0x000010, 0x100000},  // one channel at 16 is enough to keep a colour
        {0xFFFFFF, 0x000000, 0xFFFFFF, 0x101010},
    };
    for (const Case& c : cases) {
        oxtest::Clear();
        oxText::SetColor(c.text, c.back, 1);
        oxText::DrawLayout(10, 10, 400, 300, "AAA", oxText::kShadow);
        EXPECT_EQ(TEXT.textColor, c.textAfter);
        EXPECT_EQ(TEXT.backColor, c.backAfter);
    }
    // Black text is visible on the transparent work surface.
    oxtest::Clear();
    oxText::SetColor(0x000000, 0x000000, 1);
    oxText::DrawLayout(10, 10, 400, 300, "AAA", 0);
    int lifted = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 10; x < 40; ++x) lifted += At(x, y) == Stored(0x101010);
    EXPECT_GT(lifted, 10);
}

TEST_F(Layout, NullTextLaysOutNothing) {
    oxText::DrawLayout(10, 10, 400, 300, nullptr, 0);
    EXPECT_EQ(TEXT.charCount, 1);
    EXPECT_TRUE(TEXT.passOpen);
    EXPECT_TRUE(BackIsBlack());
}

TEST_F(Layout, RevealShowsCharactersOnItsClock) {
    const std::string text = std::string(kA) + kI + kU;
    oxText::PrepareLayout(10, 10, 400, 300, text.c_str(), 0);
    oxText::ReleaseFont();  // the back buffer takes copies only outside a pass
    EXPECT_TRUE(BackIsBlack()) << "a prepared layout shows nothing by itself";
    EXPECT_EQ(TEXT.showNow, 1) << "the flag is back for the next layout";
    ASSERT_EQ(TEXT.charCount, 4);

    // With interval T and frames of T: nothing, nothing, then one character
    // more per frame, then the whole box and 1.
    ox::SHELL.frame.delta = 0.1f;
    const int visible[] = {0, 0, 1, 2, 3, 3};
    const int done[] = {0, 0, 0, 0, 0, 1};
    for (int call = 0; call < 6; ++call) {
        oxtest::Clear();
        EXPECT_EQ(oxText::Reveal(0.1f), done[call]) << "call " << call;
        int shown = 0;
        for (int k = 1; k <= 3; ++k) shown += InkIn(TEXT.chars[k]) > 0;
        EXPECT_EQ(shown, visible[call]) << "call " << call;
    }
    // Frames without time reveal nothing more.
    oxText::PrepareLayout(10, 10, 400, 300, text.c_str(), 0);
    oxText::ReleaseFont();
    ox::SHELL.frame.delta = 0.0f;
    for (int call = 0; call < 5; ++call) EXPECT_EQ(oxText::Reveal(0.1f), 0);
    oxtest::Clear();
    oxText::Reveal(0.1f);
    EXPECT_TRUE(BackIsBlack());
}

TEST_F(Layout, RevealZeroShowsEverythingAtOnce) {
    oxText::PrepareLayout(10, 10, 400, 300, "ABC", 0);
    oxText::ReleaseFont();
    EXPECT_EQ(oxText::Reveal(0.0f), 1);
    for (int k = 1; k <= 3; ++k) EXPECT_GT(InkIn(TEXT.chars[k]), 0);
}

// ---- the reduction filter ----

namespace {

struct Depth {
    const char* env;
    int maxComp;  // of the filter's components
};

class SmoothDepth : public ::testing::TestWithParam<Depth> {
protected:
    void SetUp() override {
        setenv("OX_DEPTH", GetParam().env, 1);
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        oxDraw::ClearObject(2);
        oxDraw::ClearObject(3);
        oxtest::Clear();
    }
    void TearDown() override {
        oxtest::StopEngine();
        unsetenv("OX_DEPTH");
    }
    // A raw pixel of the filter's components, and back.
    static uint32_t Make(const uint32_t comp[3]) {
        const auto& pf = oxDraw::DRAW.pf;
        const int bpp = oxDraw::DRAW.back->format.bitsPerPixel;
        if (bpp == 16) return (comp[0] << pf.shift5[0]) | (comp[1] << pf.shift5[1]) | (comp[2] << pf.shift5[2]);
        if (bpp == 32) return (comp[0] << pf.shift[0]) | (comp[1] << pf.shift[1]) | (comp[2] << pf.shift[2]);
        return comp[0] | (comp[1] << 8) | (comp[2] << 16);  // the bytes in memory order
    }
    static void Set(platform::Surface* s, int x, int y, const uint32_t comp[3]) {
        platform::WriteRaw(s, x, y, Make(comp));
    }
};

}  // namespace

TEST_P(SmoothDepth, AnIsolatedGlyphPixelMixesWithFullIntensityAndTheBackground) {
    const int max = GetParam().maxComp;
    platform::Surface* line = oxDraw::DRAW.objects[3].surface;
    const uint32_t c[3] = {static_cast<uint32_t>(max), static_cast<uint32_t>(max / 2), 3};
    const uint32_t bg[3] = {static_cast<uint32_t>(max / 4), 0, static_cast<uint32_t>(max)};
    Set(line, 10, 10, c);  // on the centre of destination (5, 5)
    for (int y = 29; y < 32; ++y)  // a full 3 x 3 block round the centre of (10, 15)
        for (int x = 19; x < 22; ++x) Set(line, x, y, c);
    Set(oxDraw::DRAW.back, 100 + 10, 50 + 15, bg);

    ASSERT_EQ(oxText::SmoothLine(100, 50, 0, 0, 60, 60), 1);
    uint32_t isolated[3], full[3];
    for (int k = 0; k < 3; ++k) {
        isolated[k] = (c[k] + max) / 8;  // one glyph sample, full intensity, six of black
        full[k] = std::min<uint32_t>((9 * c[k] + max) / 8, max);  // nine glyph samples: no background
    }
    EXPECT_EQ(ObjectRaw(2, 105, 55), Make(isolated));
    EXPECT_EQ(ObjectRaw(2, 110, 65), Make(full));
    EXPECT_EQ(ObjectRaw(2, 104, 55), 0u) << "no glyph sample: left transparent";
    EXPECT_EQ(ObjectRaw(2, 111, 65), Make(std::array<uint32_t, 3>{
                                          (3 * c[0] + max) / 8, (3 * c[1] + max) / 8, (3 * c[2] + max) / 8}
                                          .data()))
        << "three glyph samples, five of black";
}

TEST_P(SmoothDepth, AnEdgePixelTakesTheBackgroundToMakeUpEight) {
    const int max = GetParam().maxComp;
    const uint32_t c[3] = {static_cast<uint32_t>(max), 0, static_cast<uint32_t>(max)};
    const uint32_t bg[3] = {0, static_cast<uint32_t>(max), static_cast<uint32_t>(max / 3)};
    Set(oxDraw::DRAW.objects[3].surface, 4, 4, c);
    Set(oxDraw::DRAW.back, 2, 2, bg);
    ASSERT_EQ(oxText::SmoothLine(0, 0, 0, 0, 20, 20), 1);
    uint32_t want[3];
    for (int k = 0; k < 3; ++k) want[k] = std::min<uint32_t>((c[k] + max + 7 * bg[k]) / 8, max);
    EXPECT_EQ(ObjectRaw(2, 2, 2), Make(want));
}

TEST_P(SmoothDepth, OnlyTheSourceRectangleFeedsTheFilter) {
    // The source starts at (2, 2): destination (0, 0) has its centre there,
    // and its left and upper neighbours lie outside the rectangle.
    const int max = GetParam().maxComp;
    const uint32_t c[3] = {static_cast<uint32_t>(max), static_cast<uint32_t>(max), static_cast<uint32_t>(max)};
    struct Case {
        int x, y;
        bool counted;
    };
    const Case cases[] = {{1, 2, false}, {2, 1, false}, {1, 1, false}, {1, 3, false},
                          {2, 2, true},  {2, 3, true},  {3, 2, true}};
    uint32_t one[3], two[3];  // glyph samples on black
    for (int k = 0; k < 3; ++k) one[k] = (c[k] + max) / 8, two[k] = (2 * c[k] + max) / 8;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "glyph pixel at " << k.x << ", " << k.y);
        oxDraw::ClearObject(2);
        oxDraw::ClearObject(3);
        Set(oxDraw::DRAW.objects[3].surface, 3, 3, c);  // always a neighbour
        Set(oxDraw::DRAW.objects[3].surface, k.x, k.y, c);
        ASSERT_EQ(oxText::SmoothLine(0, 0, 2, 2, 22, 22), 1);
        EXPECT_EQ(ObjectRaw(2, 0, 0), Make(k.counted ? two : one));
    }
}

TEST_P(SmoothDepth, RandomLinesGiveTheThreeByThreeRulesPixels) {
    // Sparse random glyph pixels over a random back buffer, reduced across
    // whole rows, odd widths, rectangles starting inside the line buffer and
    // cut by the clip rectangle, against the rule applied pixel by pixel.
    const int max = GetParam().maxComp;
    const auto& pf = oxDraw::DRAW.pf;
    const int bpp = oxDraw::DRAW.back->format.bitsPerPixel;
    auto component = [&](uint32_t raw, int c) -> uint32_t {
        if (bpp == 16) return (raw >> pf.shift5[c]) & 31;
        if (bpp == 32) return (raw >> pf.shift[c]) & 255;
        return (raw >> (8 * c)) & 255;
    };
    platform::Surface* line = oxDraw::DRAW.objects[3].surface;
    platform::Surface* back = oxDraw::DRAW.back;
    std::mt19937 rng(5);
    const uint32_t bits = bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 800; ++x) {
            platform::WriteRaw(line, x, y, rng() % 3 == 0 ? rng() & bits : 0);
            platform::WriteRaw(back, x, y, rng() & bits);
        }
    struct Case {
        int dx, dy, sx1, sy1, sx2, sy2;
        int clipLeft, clipTop;
    } cases[] = {
        {0, 0, 0, 0, 800, 120, 0, 0},      // every column: runs of the filter meet inside
        {3, 7, 5, 3, 766, 96, 0, 0},       // starting at an odd column and row
        {100, 40, 2, 1, 39, 30, 0, 0},     // an odd width
        {10, 10, 0, 0, 600, 60, 37, 21},   // cut on the left and the top by the clip rectangle
        {790, 590, 0, 0, 100, 100, 0, 0},  // cut at the screen's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.dx << "," << c.dy << " from " << c.sx1 << "," << c.sy1 << "-"
                                        << c.sx2 << "," << c.sy2 << ", clip from " << c.clipLeft << "," << c.clipTop);
        oxDraw::SetClip(c.clipLeft, c.clipTop, 800, 600);
        std::vector<uint32_t> want(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) want[y * 800 + x] = rng() & bits;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) platform::WriteRaw(oxDraw::DRAW.objects[2].surface, x, y, want[y * 800 + x]);
        // The clipping of the rule, then every destination pixel.
        int w = (c.sx2 - c.sx1) / 2, h = (c.sy2 - c.sy1) / 2, dx = c.dx, dy = c.dy, sx = c.sx1, sy = c.sy1;
        w = std::min(w, 800 - dx), h = std::min(h, 600 - dy);
        if (dx < c.clipLeft) sx += 2 * (c.clipLeft - dx), w -= c.clipLeft - dx, dx = c.clipLeft;
        if (dy < c.clipTop) sy += 2 * (c.clipTop - dy), h -= c.clipTop - dy, dy = c.clipTop;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                uint32_t sum[3] = {0, 0, 0}, count = 0;
                for (int r = -1; r <= 1; ++r)
                    for (int q = -1; q <= 1; ++q) {
                        const int cx = 2 * i + q, cy = 2 * j + r;
                        if (cx < 0 || cy < 0 || cx >= 2 * w || cy >= 2 * h) continue;
                        const uint32_t v = platform::ReadRaw(line, sx + cx, sy + cy);
                        if (v == 0) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += component(v, k);
                        ++count;
                    }
                if (count == 0) continue;
                const uint32_t under = platform::ReadRaw(back, dx + i, dy + j);
                uint32_t comp[3];
                for (int k = 0; k < 3; ++k) {
                    sum[k] += max;
                    for (uint32_t n = count; n < 8; ++n) sum[k] += component(under, k);
                    comp[k] = std::min<uint32_t>(sum[k] >> 3, max);
                }
                want[(dy + j) * 800 + dx + i] = Make(comp);
            }
        ASSERT_EQ(oxText::SmoothLine(c.dx, c.dy, c.sx1, c.sy1, c.sx2, c.sy2), 1);
        int wrong = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (ObjectRaw(2, x, y) != want[y * 800 + x] && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") " << ObjectRaw(2, x, y) << " want "
                                  << want[y * 800 + x];
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, SmoothDepth,
                         ::testing::Values(Depth{"16", 31}, Depth{"15", 31}, Depth{"32", 255}, Depth{"24", 255}),
                         [](const auto& info) { return std::string("bits") + info.param.env; });

namespace {

class Smooth : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        oxtest::Clear();
        Open();
    }
    void TearDown() override {
        oxText::ReleaseSmoothFont();
        oxtest::StopEngine();
    }
    static void Open() {
        oxText::SetSmoothFont(1, 16);
        oxText::SetColor(0xFFFFFF, 0x000080, 1);
    }
    static int ObjectInk(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ObjectRaw(2, x, y) != 0;
        return n;
    }
};

}  // namespace

TEST_F(Smooth, DecorationsInTheLineBufferAndTheHalvedCells) {
    // One character that fits is never flushed inside the loop, so the line
    // buffer still holds it as drawn at twice the size. This font's "A" is
    // odd in both directions.
    oxText::ReleaseSmoothFont();
    oxText::SetSmoothFont(1, -11);
    const uint32_t text = 0xFFFFFF, shadow = 0x0000FF;
    oxText::SetColor(text, shadow, 1);
    const platform::Size size = Extent("A");
    ASSERT_EQ(size.cx % 2, 1);
    ASSERT_EQ(size.cy % 2, 1);
    oxText::PrepareSmooth(10, 10, 400, 300, "A", 0);
    const Cells plain = CellsOf(3, 0, 0, text, shadow);
    ASSERT_GT(std::count(plain.begin(), plain.end(), 1), 10);
    for (const DecorationCase& c : kDecorations) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        oxText::PrepareSmooth(10, 10, 400, 300, "A", c.style);
        // The shadow lies a double-size pixel further out.
        const std::array<int, 2> away = c.shadow[0] < 0 ? c.shadow : std::array<int, 2>{c.shadow[0] + 1, c.shadow[1] + 1};
        EXPECT_EQ(CellsOf(3, 0, 0, text, shadow), Decorated(plain, c.text, away));
        // Odd sizes are made even before the decorations are added; the
        // rectangle is half of it, rounded down.
        const int shadowed = (c.style & oxText::kShadow) ? 2 : 0;
        const int w = size.cx + (size.cx & 1) + shadowed + ((c.style & oxText::kThickenRight) ? 1 : 0);
        const int h = size.cy + (size.cy & 1) + shadowed + ((c.style & oxText::kThickenDown) ? 1 : 0);
        EXPECT_EQ(TEXT.chars[1].right - TEXT.chars[1].left, w / 2);
        EXPECT_EQ(TEXT.chars[1].bottom - TEXT.chars[1].top, h / 2);
    }
}

TEST_F(Smooth, ALineIsReducedOnlyDownToBottom) {
    const std::string text = std::string(kA) + kI + kU;
    oxText::DrawSmooth(20, 100, 700, 108, text.c_str(), 0);
    EXPECT_GT(ObjectInk(20, 100, 120, 108), 0);
    EXPECT_EQ(ObjectInk(0, 108, 800, 200), 0) << "nothing below bottom";
    EXPECT_EQ(TEXT.chars[0].bottom, 108);
    EXPECT_EQ(TEXT.chars[0].right, TEXT.chars[3].right) << "the box ends where the line does";
    EXPECT_TRUE(TEXT.passOpen);
    EXPECT_EQ(TEXT.surface, oxDraw::DRAW.objects[3].surface) << "the smooth pass stays open";
}

TEST_F(Smooth, ALineLongerThanTheLineBufferIsFlushedInPiecesOnTheSameLine) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += kA;
    oxText::DrawSmooth(0, 10, 790, 590, text.c_str(), 0);
    const int n = TEXT.charCount;
    ASSERT_GT(n, 3);
    int onFirst = 1;
    while (onFirst + 1 < n && TEXT.chars[onFirst + 1].top == 10) ++onFirst;
    EXPECT_GT(TEXT.chars[onFirst].right, 400) << "the first line holds more than one buffer's worth";
    for (int k = 1; k < onFirst; ++k) EXPECT_EQ(TEXT.chars[k + 1].left, TEXT.chars[k].right) << k;
    EXPECT_GT(ObjectInk(500, 10, 790, 30), 0) << "the second piece was reduced too";
    EXPECT_EQ(TEXT.chars[onFirst + 1].left, 0) << "then the next line";
}

TEST_F(Smooth, TextLeftOfTheClipRectangleStartsAtTheMatchingColumn) {
    const std::string text = std::string(kA) + kKa + kI + kU;
    oxText::PrepareSmooth(20, 100, 700, 300, text.c_str(), 0);
    std::vector<uint32_t> whole;
    for (int y = 100; y < 120; ++y)
        for (int x = 0; x < 200; ++x) whole.push_back(ObjectRaw(2, x, y));
    oxDraw::SetClip(37, 0, 800, 600);
    oxText::PrepareSmooth(20, 100, 700, 300, text.c_str(), 0);
    int differ = 0, leftInk = 0, kept = 0;
    for (int y = 100; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t v = ObjectRaw(2, x, y);
            // The first visible column has no neighbour to its left.
            if (x < 37)
                leftInk += v != 0;
            else if (x > 37)
                differ += v != whole[(y - 100) * 200 + x], kept += v != 0;
        }
    EXPECT_EQ(leftInk, 0);
    EXPECT_EQ(differ, 0) << "the visible part is the same pixels as unclipped";
    EXPECT_GT(kept, 20);
}

TEST(SmoothLines, EachLineIsReducedFromAClearLineBuffer) {
    // Lines of different characters and lengths, the second shorter than the
    // first, on two screen sizes, plain and decorated: each line's band must be
    // what that line alone gives, so nothing an earlier line drew may be left
    // in the line buffer.
    using Line = std::vector<const char*>;  // one character each
    const std::vector<Line> lines = {{kA, kKa, kA, kKa, kA, kKa, kA, kKa, kA, kKa, "W"},
                                     {kI, "j"},
                                     {kU, kMaru, "g", "Q", kKa}};
    auto join = [](const Line& l) {
        std::string s;
        for (const char* c : l) s += c;
        return s;
    };
    std::string text;
    for (const Line& l : lines) text += (text.empty() ? "" : "\n") + join(l);
    for (auto [width, height] : {std::pair{800, 600}, {320, 240}})
        for (int style : {0, oxText::kShadow | oxText::kThickenRight | oxText::kThickenDown | 3}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", style " << std::hex << style);
            ASSERT_EQ(oxtest::StartEngine(width, height, 1), 1);
            for (int band = 0; band < 6; ++band)
                oxDraw::FillRect(0, band * height / 6, width, (band + 1) * height / 6, 0x1234u * (band + 1));
            oxText::SetSmoothFont(1, 12);
            oxText::SetColor(0xFFFFFF, 0x0000FF, 1);
            oxText::PrepareSmooth(8, 6, width - 4, height - 4, text.c_str(), style);
            std::vector<int> tops;
            int index = 1;  // the first character's rectangle
            for (const Line& l : lines) {
                ASSERT_EQ(TEXT.chars[index].left, 8) << "each line fits the screen's width";
                tops.push_back(TEXT.chars[index].top);
                index += static_cast<int>(l.size());
            }
            ASSERT_EQ(index, TEXT.charCount);
            tops.push_back(height);
            std::vector<uint32_t> together;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) together.push_back(ObjectRaw(2, x, y));
            for (size_t k = 0; k < lines.size(); ++k) {
                oxText::PrepareSmooth(8, tops[k], width - 4, height - 4, join(lines[k]).c_str(), style);
                int differ = 0, ink = 0;
                for (int y = tops[k]; y < tops[k + 1]; ++y)
                    for (int x = 0; x < width; ++x) {
                        const uint32_t v = ObjectRaw(2, x, y);
                        differ += v != together[static_cast<size_t>(y) * width + x];
                        ink += v != 0;
                    }
                EXPECT_EQ(differ, 0) << "line " << k;
                EXPECT_GT(ink, 20) << "line " << k;
            }
            oxText::ReleaseSmoothFont();
            oxtest::StopEngine();
        }
}

// A paragraph laid out with a shadow, revealed, and the same smoothed, at 16
// and 32 bits, written as pictures to look at.
TEST(TextPicture, AParagraphLaidOutAndSmoothed) {
    // 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で
    // ニャーニャー泣いていた事だけは記憶している。
    const char* paragraph =
        "\x8C\xE1\x94\x79\x82\xCD\x94\x4C\x82\xC5\x82\xA0\x82\xE9\x81\x42\x96\xBC\x91\x4F\x82\xCD\x82\xDC\x82\xBE"
        "\x96\xB3\x82\xA2\x81\x42\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9\x82\xC6\x82\xF1\x82\xC6"
        "\x8C\xA9\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81\x42\x89\xBD\x82\xC5\x82\xE0\x94\x96\x88\xC3\x82\xA2"
        "\x82\xB6\x82\xDF\x82\xB6\x82\xDF\x82\xB5\x82\xBD\x8F\x8A\x82\xC5\x83\x6A\x83\x83\x81\x5B\x83\x6A\x83\x83"
        "\x81\x5B\x8B\x83\x82\xA2\x82\xC4\x82\xA2\x82\xBD\x8E\x96\x82\xBE\x82\xAF\x82\xCD\x8B\x4C\x89\xAF\x82\xB5"
        "\x82\xC4\x82\xA2\x82\xE9\x81\x42";
    const std::string dir = std::string(OX_BUILD_DIR) + "/pictures";
    std::filesystem::create_directories(dir);
    for (const char* depth : {"16", "32"}) {
        setenv("OX_DEPTH", depth, 1);
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        oxDraw::FillRect(0, 0, 800, 600, platform::RawFromColorRef(oxDraw::DRAW.back->format, 0x402010));
        oxText::SetFont(1, 24, 0, 0, 0, 0);
        oxText::SetColor(0xFFFFFF, 0x000000, 1);
        oxText::PrepareLayout(40, 40, 520, 280, paragraph, oxText::kShadow | 4);
        oxText::ReleaseFont();
        EXPECT_EQ(oxText::Reveal(0.0f), 1);
        oxText::SetSmoothFont(1, 24);
        oxText::SetColor(0x80FFFF, 0x000000, 1);
        oxText::DrawSmooth(40, 320, 520, 580, paragraph, 4);
        oxText::ReleaseSmoothFont();

        std::vector<uint8_t> rgb(800 * 600 * 3);
        std::set<uint32_t> smoothColours;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint32_t c = At(x, y);
                for (int k = 0; k < 3; ++k) rgb[(y * 800 + x) * 3 + k] = static_cast<uint8_t>(c >> (8 * k));
                if (y >= 320) smoothColours.insert(c);
            }
        EXPECT_GT(smoothColours.size(), 6u) << "smoothed edges give shades between the text and the ground";
        int laidOut = 0;
        for (int y = 40; y < 280; ++y)
            for (int x = 40; x < 520; ++x) laidOut += At(x, y) != Stored(0x402010);
        EXPECT_GT(laidOut, 1000);
        const std::string file = dir + "/text_layout_" + depth + ".png";
        EXPECT_NE(stbi_write_png(file.c_str(), 800, 600, 3, rgb.data(), 800 * 3), 0);
        oxtest::StopEngine();
        unsetenv("OX_DEPTH");
    }
}
