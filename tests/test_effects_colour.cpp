// Gradients, additive and subtractive drawing, colour filters, smoothing,
// mirroring and colour transforms, drawn through the object-effect frame.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"
#include "tests/support/effect_fixture.h"

using namespace oxDraw;
using effecttest::Effects;

namespace {

// Pixels from components: 5-6-5 takes a 6-bit green, 5-5-5 a 5-bit one.
constexpr uint32_t P565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }
constexpr uint32_t P555(uint32_t r, uint32_t g, uint32_t b) { return r << 10 | g << 5 | b; }
// 5-bit components placed on a 5-6-5 screen (green at its 5-bit shift 6).
constexpr uint32_t Placed565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 6 | b; }

const float kNan = std::nanf("");

struct PixelCase {
    int depth;
    uint32_t s, d;
    std::function<int(int number)> draw;  // draws object `number` (1 x 1) at (0, 0)
    uint32_t expect;
};

class Pixel : public Effects {
protected:
    // Draws a 1 x 1 object of value s over d and checks the result and that
    // the neighbouring pixel is untouched.
    void Check(const PixelCase& c, int line) {
        Screen(c.depth, 4, 4);
        Object(5, 1, 1, [&](int, int) { return c.s; });
        FillBack(c.d);
        ASSERT_EQ(c.draw(5), 1) << "case at line " << line;
        EXPECT_EQ(Back(0, 0), c.expect) << std::hex << "s " << c.s << " d " << c.d << " (case at line " << std::dec
                                        << line << ")";
        EXPECT_EQ(Back(1, 0), c.d);
        TearDown();
    }
    void CheckAll(std::initializer_list<std::pair<int, PixelCase>> cases) {
        for (const auto& [line, c] : cases) Check(c, line);
    }
};
#define CASE(...) std::pair<int, PixelCase> { __LINE__, PixelCase{__VA_ARGS__} }

// ---- additive and subtractive drawing ----

TEST_F(Pixel, DrawAddAddsComponentsCappedAt31) {
    auto add = [](int n) { return DrawAdd(0, 0, n, 0, 0, 1, 1); };
    CheckAll({
        CASE(16, P565(20, 40, 5), P565(20, 20, 10), add, Placed565(31, 30, 15)),  // 20 + 20 capped, 5 + 10
        CASE(16, 0xFFFF, 0x0000, add, 0xFFDF),                     // over black: the source's 5-bit components
        CASE(16, P565(5, 11, 7), 0x0000, add, Placed565(5, 5, 7)),  // green's lowest bit lost
        CASE(15, P555(20, 5, 31), P555(20, 10, 1), add, P555(31, 15, 31)),
        CASE(15, P555(3, 4, 5), 0x8000 | P555(9, 9, 9), add, P555(3, 4, 5)),  // a top-bit pixel splits to black
    });
}

TEST_F(Pixel, DrawAddAlphaLowersTheSourceByTheIntensity) {
    auto at = [](float intensity) {
        return [intensity](int n) { return DrawAddAlpha(0, 0, intensity, n, 0, 0, 1, 1); };
    };
    CheckAll({
        CASE(16, 0xFFFF, 0xFFFF, at(0.0f), 0xFFDF),                            // nothing added, rebuilt
        CASE(16, 0xFFFF, P565(3, 9, 1), at(0.0f), Placed565(3, 4, 1)),
        CASE(16, P565(20, 40, 31), P565(10, 20, 0), at(0.5f), Placed565(15, 15, 16)),  // L = 15
        CASE(16, P565(20, 40, 5), P565(20, 20, 10), at(1.0f), Placed565(31, 30, 15)),  // as DrawAdd
        CASE(16, P565(20, 40, 5), P565(20, 20, 10), at(0.9f), Placed565(31, 27, 12)),  // L = 3 (3.1 truncated)
        CASE(15, P555(31, 31, 31), P555(0, 0, 0), at(0.25f), P555(8, 8, 8)),           // L = 23 (23.25)
        // Out of range: clamped to 0..1.
        CASE(16, P565(20, 40, 5), P565(20, 20, 10), at(7.0f), Placed565(31, 30, 15)),
        CASE(16, 0xFFFF, P565(3, 9, 1), at(-2.0f), Placed565(3, 4, 1)),
        CASE(16, 0xFFFF, P565(3, 9, 1), at(kNan), Placed565(3, 4, 1)),
    });
}

TEST_F(Pixel, DrawSubtractTakesTheSourceRedFromEveryChannel) {
    auto sub = [](int n) { return DrawSubtract(0, 0, n, 0, 0, 1, 1); };
    CheckAll({
        CASE(16, 0x001F, 0xFFFF, sub, 0xFFDF),                                // red 0: only green's low bit lost
        CASE(16, 0xF800, 0xFFFF, sub, 0x0000),                                // red 31: black
        CASE(16, P565(10, 63, 31), P565(20, 10, 31), sub, Placed565(10, 0, 21)),  // green and blue ignored
        CASE(16, P565(8, 16, 8), P565(8, 32, 30), sub, Placed565(0, 8, 22)),   // a grey darkens by its level
        CASE(15, P555(5, 0, 0), P555(31, 4, 6), sub, P555(26, 0, 1)),
        CASE(15, 0x8000 | P555(31, 0, 0), P555(31, 4, 6), sub, P555(31, 4, 6)),  // top-bit source: red 0
    });
}

// ---- colour filters ----

TEST_F(Pixel, DrawChannelsKeepsTheFlaggedChannels) {
    auto keep = [](int r, int g, int b) {
        return [=](int n) { return DrawChannels(0, 0, r, g, b, n, 0, 0, 1, 1); };
    };
    CheckAll({
        CASE(16, 0x1234, 0xAAAA, keep(0, 0, 0), 0x0000),
        CASE(16, 0x1234, 0xAAAA, keep(1, 1, 1), 0x1234),
        CASE(16, 0x1234, 0xAAAA, keep(1, 0, 0), 0x1000),
        CASE(16, 0x1234, 0xAAAA, keep(0, 5, -1), 0x0234),  // any non-zero flag keeps
        CASE(16, 0xFFFF, 0x0000, keep(0, 1, 0), 0x07E0),
        CASE(15, 0xFFFF, 0x0000, keep(1, 1, 1), 0x7FFF),
        CASE(15, 0x7FFF, 0x0000, keep(0, 0, 1), 0x001F),
    });
}

TEST_F(Pixel, DrawShadeScalesEveryChannelValue) {
    auto shade = [](float f) {
        return [f](int n) { return DrawShade(0, 0, f, n, 0, 0, 1, 1); };
    };
    CheckAll({
        CASE(16, 0xFFFF, 0x1111, shade(0.5f), P565(15, 31, 15)),  // 31 gives 15, a 6-bit 63 gives 31
        CASE(16, 0xFFFF, 0x1111, shade(0.0f), 0x0000),
        CASE(16, 0x1234, 0x1111, shade(1.0f), 0x1234),
        CASE(16, 0xFFFF, 0x1111, shade(0.9f), P565(27, 56, 27)),  // 27.9 and 56.7 truncated
        CASE(15, 0xFFFF, 0x1111, shade(0.5f), P555(15, 15, 15)),  // the spare bit is dropped
        // Out of range: clamped to 0..1, nothing spills into a neighbour.
        CASE(16, 0x1234, 0x1111, shade(2.0f), 0x1234),
        CASE(16, 0x1234, 0x1111, shade(-1.0f), 0x0000),
        CASE(16, 0x1234, 0x1111, shade(kNan), 0x0000),
    });
}

TEST_F(Pixel, DrawShadeRGBScalesEachChannelByItsOwnFactor) {
    auto shade = [](float r, float g, float b) {
        return [=](int n) { return DrawShadeRGB(0, 0, r, g, b, n, 0, 0, 1, 1); };
    };
    CheckAll({
        CASE(16, 0x1234, 0x1111, shade(1.0f, 1.0f, 1.0f), 0x1234),
        CASE(16, 0xFFFF, 0x1111, shade(0.5f, 0.5f, 0.5f), P565(15, 31, 15)),
        CASE(16, 0xFFFF, 0x1111, shade(1.0f, 0.0f, 0.5f), P565(31, 0, 15)),
        CASE(15, 0x7FFF, 0x1111, shade(0.25f, 1.0f, 0.75f), P555(7, 31, 23)),
        CASE(16, 0xFFFF, 0x1111, shade(3.0f, -2.0f, 0.5f), P565(31, 0, 15)),
    });
}

// ---- colour transforms ----

TEST_F(Pixel, DrawBrightLowersComponentsThroughTheDarkenRule) {
    auto bright = [](int level) {
        return [level](int n) { return DrawBright(0, 0, level, n, 0, 0, 1, 1); };
    };
    auto brightRGB = [](int r, int g, int b) {
        return [=](int n) { return DrawBrightRGB(0, 0, r, g, b, n, 0, 0, 1, 1); };
    };
    CheckAll({
        CASE(16, 0xFFFF, 0x1111, bright(31), 0xFFDF),  // green's low bit cleared
        CASE(15, 0x7FFF, 0x1111, bright(31), 0x7FFF),  // unchanged
        CASE(16, P565(31, 40, 10), 0x1111, bright(16), Placed565(16, 5, 0)),  // each drops by 15, floored
        CASE(16, 0xFFFF, 0x1111, bright(0), 0x0000),
        CASE(16, 0xFFFF, 0x1111, brightRGB(31, 0, 0), 0xF800),
        CASE(15, P555(20, 20, 20), 0x1111, brightRGB(20, 31, 11), P555(9, 20, 0)),
        // Out of range: clamped to 0..31.
        CASE(16, 0xFFFF, 0x1111, bright(40), 0xFFDF),
        CASE(16, 0xFFFF, 0x1111, bright(-3), 0x0000),
        CASE(16, 0xFFFF, 0x1111, brightRGB(INT_MAX, INT_MIN, 31), 0xF81F),
    });
}

TEST_F(Pixel, DrawGreyPutsTheMeanComponentInEveryChannel) {
    auto grey = [](int n) { return DrawGrey(0, 0, n, 0, 0, 1, 1); };
    CheckAll({
        CASE(16, 0xF800, 0x1111, grey, Placed565(10, 10, 10)),  // pure red
        CASE(16, 0xFFFF, 0x1111, grey, 0xFFDF),                 // white stays white
        CASE(16, P565(1, 2, 0), 0x1111, grey, 0x0000),          // (1 + 1 + 0) / 3 is 0: black is stored
        CASE(15, P555(31, 0, 0), 0x1111, grey, P555(10, 10, 10)),
        CASE(15, 0x7FFF, 0x1111, grey, 0x7FFF),
        CASE(15, P555(30, 20, 11), 0x1111, grey, P555(20, 20, 20)),
    });
}

// Every operation leaves the destination under transparent source pixels
// untouched, in both layouts and on the vector paths and the narrow ones.
TEST_F(Effects, TransparentSourcePixelsLeaveTheDestinationAloneInEveryOperation) {
    const std::function<int(int)> ops[] = {
        [](int n) { return DrawAdd(0, 0, n, 0, 0, 40, 9); },
        [](int n) { return DrawAddAlpha(0, 0, 0.5f, n, 0, 0, 40, 9); },
        [](int n) { return DrawSubtract(0, 0, n, 0, 0, 40, 9); },
        [](int n) { return DrawChannels(0, 0, 1, 0, 1, n, 0, 0, 40, 9); },
        [](int n) { return DrawShade(0, 0, 0.3f, n, 0, 0, 40, 9); },
        [](int n) { return DrawShadeRGB(0, 0, 0.3f, 0.0f, 1.0f, n, 0, 0, 40, 9); },
        [](int n) { return DrawBright(0, 0, 3, n, 0, 0, 40, 9); },
        [](int n) { return DrawBrightRGB(0, 0, 3, 31, 0, n, 0, 0, 40, 9); },
        [](int n) { return DrawGrey(0, 0, n, 0, 0, 40, 9); },
        [](int n) { return DrawSmooth(0, 0, n, 0, 0, 40, 9); },
        [](int n) { return DrawBlur(0, 0, 2, n, 0, 0, 40, 9); },
        [](int n) { return DrawBlur(0, 0, 5, n, 0, 0, 40, 9); },
        [](int n) { return DrawMirror(0, 0, 0, n, 0, 0, 40, 9); },
        [](int n) { return DrawMirror(0, 0, 2, n, 0, 0, 40, 9); },
        [](int n) { return DrawAlphaGradient(0, 0, 0.1f, 0.5f, 0.9f, 0, 3, 2, n, 0, 0, 40, 9); },
        [](int n) { return DrawAlphaGradient(0, 0, 0.1f, 0.5f, 0.9f, 1, 3, 2, n, 0, 0, 40, 9); },
        [](int n) { return DrawBlendGradient(0, 0, 1, 15, 30, 0, 3, 2, n, 0, 0, 40, 9); },
    };
    // A checkerboard, which turning upside down keeps (40 x 9: the mirrored
    // row 8 - y has the parity of y); the other modes are covered by the
    // frame test of DrawMirror.
    auto src = [](int x, int y) -> uint32_t { return (x + y) % 2 ? 0u : 0x7FFFu - x; };
    for (bool avx2 : {true, false})
        for (int depth : {16, 15}) {
            platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
            Screen(depth, 40, 9);
            Object(5, 40, 9, src);
            for (const auto& op : ops) {
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 40; ++x) platform::WriteRaw(DRAW.back, x, y, 0x4000 + x * 16 + y);
                ASSERT_EQ(op(5), 1);
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 40; ++x)
                        if ((x + y) % 2) {
                            ASSERT_EQ(Back(x, y), 0x4000u + x * 16 + y) << depth << " " << x << "," << y;
                        }
            }
            TearDown();
        }
}

// Large sprites take the vector kernels; every pixel must be the one the same
// pixel drawn alone gives.
TEST_F(Effects, LargeDrawingsAgreeWithSinglePixels) {
    using Draw = std::function<int(int n, int sx1, int sx2)>;  // draws [sx1, sx2) x [0, 1) or the whole height
    const Draw draws[] = {
        [](int n, int a, int b) { return DrawAdd(0, 0, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawAddAlpha(0, 0, 0.3f, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawSubtract(0, 0, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawChannels(0, 0, 1, 0, 1, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawShade(0, 0, 0.6f, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawShadeRGB(0, 0, 0.1f, 0.77f, 1.0f, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawBright(0, 0, 19, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawBrightRGB(0, 0, 2, 31, 17, n, a, 0, b, 120); },
        [](int n, int a, int b) { return DrawGrey(0, 0, n, a, 0, b, 120); },
    };
    auto src = [](int x, int y) -> uint32_t {
        uint32_t h = (x * 2654435761u) ^ (y * 40503u);
        h ^= h >> 13;
        return h % 10 < 3 ? 0 : (h * 2246822519u) >> 16;
    };
    auto dst = [](int x, int y) -> uint32_t { return ((x * 73856093u) ^ (y * 19349663u)) & 0xFFFF; };
    for (bool avx2 : {true, false})
        for (int depth : {16, 15}) {
            platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
            Screen(depth, 160, 120);
            Object(5, 160, 120, src);
            Object(6, 1, 120, [](int, int) { return 0u; });
            for (const Draw& draw : draws) {
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 160; ++x) platform::WriteRaw(DRAW.back, x, y, dst(x, y));
                ASSERT_EQ(draw(5, 0, 160), 1);
                const std::vector<uint32_t> whole = BackPixels();
                for (int x = 0; x < 160; x += 3) {
                    for (int y = 0; y < 120; ++y) {
                        platform::WriteRaw(DRAW.objects[6].surface, 0, y, src(x, y));
                        platform::WriteRaw(DRAW.back, 0, y, dst(x, y));
                    }
                    ASSERT_EQ(draw(6, 0, 1), 1);
                    for (int y = 0; y < 120; ++y)
                        ASSERT_EQ(Back(0, y), whole[y * 160 + x]) << depth << " " << x << "," << y << " avx2 " << avx2;
                }
            }
            TearDown();
        }
}

// ---- gradients ----

// Source red 31 over destination blue 31: at stage k (k steps taken) the
// opacity mix gives red floor(31 k / 32) and blue floor(31 (32 - k) / 32),
// the cross-fade from level 0 gives red k and blue 31 - k.
uint32_t AlphaStage(int k) {
    k = std::min(k, 32);
    return P565(31 * k / 32, 0, 31 * (32 - k) / 32);
}
uint32_t BlendStage(int k) {
    k = std::min(k, 31);
    return Placed565(k, 0, 31 - k);
}

TEST_F(Effects, GradientsStepFromTheStartPosition) {
    struct Case {
        int vertical, start, step;
        int stageAt[6][2];  // position, stage
    } cases[] = {
        {0, 0, 1, {{0, 0}, {1, 1}, {2, 2}, {16, 16}, {32, 32}, {69, 32}}},
        {0, 10, 4, {{0, 0}, {13, 0}, {14, 1}, {17, 1}, {18, 2}, {69, 14}}},
        {0, 0, 0, {{0, 0}, {1, 1}, {5, 5}, {31, 31}, {40, 32}, {69, 32}}},   // step 0 is step 1
        {0, 3, -7, {{0, 0}, {3, 0}, {4, 1}, {10, 7}, {40, 32}, {69, 32}}},   // so is a negative step
        {0, 100, 1, {{0, 0}, {1, 0}, {30, 0}, {50, 0}, {68, 0}, {69, 0}}},   // start beyond the last column
        {1, 2, 3, {{0, 0}, {2, 0}, {4, 0}, {5, 1}, {8, 2}, {69, 22}}},       // vertical: by rows
    };
    for (bool avx2 : {true, false})
    for (const Case& c : cases) {
        for (int blend = 0; blend < 2; ++blend) {
            platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
            Screen(16, 72, 72);
            Object(5, 70, 70, [](int, int) { return 0xF800u; });
            FillBack(0x001F);
            const int done = blend ? DrawBlendGradient(0, 0, 0, 0, 0, c.vertical, static_cast<uint16_t>(c.start),
                                                       c.step, 5, 0, 0, 70, 70)
                                   : DrawAlphaGradient(0, 0, 0.0f, 0.0f, 0.0f, c.vertical,
                                                       static_cast<uint16_t>(c.start), c.step, 5, 0, 0, 70, 70);
            ASSERT_EQ(done, 1);
            for (const auto& [p, k] : c.stageAt) {
                const uint32_t want = blend ? BlendStage(k) : AlphaStage(k);
                // Horizontal: the same gradient on every row; vertical: on every column.
                for (int q : {0, 1, 37, 69}) {
                    const int x = c.vertical ? q : p, y = c.vertical ? p : q;
                    ASSERT_EQ(Back(x, y), want) << "start " << c.start << " step " << c.step << " position " << p
                                                << " at " << x << "," << y << (blend ? " blend" : " alpha")
                                                << " avx2 " << avx2;
                }
            }
            TearDown();
        }
    }
}

TEST_F(Effects, GradientPositionsCountFromTheFirstDrawnColumn) {
    for (bool avx2 : {true, false})
    for (int blend = 0; blend < 2; ++blend) {
        platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
        Screen(16, 72, 8);
        // Column 1 of the drawn part is transparent: it still takes its step.
        Object(5, 70, 4, [](int x, int) { return x == 6 ? 0u : 0xF800u; });
        FillBack(0x001F);
        DRAW.clip = ClipRect{3, 0, 72, 8};
        auto draw = [&](int x) {
            return blend ? DrawBlendGradient(x, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 70, 4)
                         : DrawAlphaGradient(x, 0, 0.0f, 0.0f, 0.0f, 0, 0, 1, 5, 0, 0, 70, 4);
        };
        ASSERT_EQ(draw(-2), 1);  // the clip cuts 5 columns: object column 5 is position 0
        for (int x = 3; x < 70 - 2; ++x) {
            const uint32_t want = x == 4 ? 0x001Fu : blend ? BlendStage(x - 3) : AlphaStage(x - 3);
            ASSERT_EQ(Back(x, 2), want) << x << (blend ? " blend" : " alpha");
        }
        EXPECT_EQ(Back(2, 2), 0x001Fu);
        TearDown();
    }
}

TEST_F(Effects, GradientsMixAsTheirTranslucentCounterparts) {
    auto src = [](int x, int y) -> uint32_t { return (x * 7 + y * 13) % 11 == 0 ? 0 : 0x8000 + x * 517 + y * 77; };
    for (int depth : {16, 15}) {
        Screen(depth, 64, 8);
        Object(5, 60, 6, src);
        // Start beyond the rectangle: the given opacities everywhere, and
        // a_c stored as 1 - (1 - a_c) as the stepping rule does.
        FillBack(0x5A5A);
        ASSERT_EQ(DrawAlphaGradient(0, 0, 0.25f, 0.5f, 0.75f, 0, 999, 1, 5, 0, 0, 60, 6), 1);
        const std::vector<uint32_t> gradient = BackPixels();
        FillBack(0x5A5A);
        ASSERT_EQ(DrawAlphaRGB(0, 0, 0.25f, 0.5f, 0.75f, 5, 0, 0, 60, 6), 1);
        EXPECT_EQ(BackPixels(), gradient);
        FillBack(0x5A5A);
        ASSERT_EQ(DrawBlendGradient(0, 0, 3, 17, 31, 1, 999, 1, 5, 0, 0, 60, 6), 1);
        const std::vector<uint32_t> blend = BackPixels();
        FillBack(0x5A5A);
        ASSERT_EQ(DrawBlendRGB(0, 0, 3, 17, 31, 5, 0, 0, 60, 6), 1);
        EXPECT_EQ(BackPixels(), blend);
        TearDown();
    }
    // Level 31 keeps its level index at 0 (opaque throughout); opacities
    // and levels out of range are clamped.
    Screen(16, 64, 4);
    Object(5, 60, 2, [](int, int) { return 0xFFFFu; });
    FillBack(0x0000);
    ASSERT_EQ(DrawBlendGradient(0, 0, 31, 0, 99, 0, 1000, 1, 5, 0, 0, 60, 2), 1);
    EXPECT_EQ(Back(0, 0), Placed565(31, 0, 31));
    EXPECT_EQ(Back(59, 1), Placed565(31, 0, 31));
    ASSERT_EQ(DrawAlphaGradient(0, 0, 5.0f, -5.0f, kNan, 0, 1000, 1, 5, 0, 0, 60, 2), 1);
    EXPECT_EQ(Back(30, 1), Placed565(31, 0, 31));
}

// ---- edge smoothing ----

TEST_F(Effects, DrawSmoothAveragesOutlinePixelsWithTheBackgroundTheyTouch) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<uint32_t> object;  // w x h, row by row
        int sx1, sx2;                  // columns drawn (all rows)
        std::vector<std::pair<int, uint32_t>> background;  // back-buffer pixel (y * 8 + x) values; others black
        int x, y;                                          // the pixel checked (back buffer)
        uint32_t expect;
    } cases[] = {
        // All four neighbours transparent: the mean of five pixels.
        {"isolated", 3, 3, {0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0}, 0, 3, {{8 + 0, 0xF800}}, 1, 1, Placed565(12, 6, 6)},
        // The top-left corner of the rectangle: only right and down count.
        {"corner", 2, 2, {0xFFFF, 0, 0, 0}, 0, 2, {{0, 0xFFFF}}, 0, 0, Placed565(10, 10, 10)},
        // One transparent neighbour over black: half the components.
        {"black neighbour", 2, 1, {0xF800, 0}, 0, 2, {}, 0, 0, Placed565(15, 0, 0)},
        // No transparent neighbour: unchanged, the 6-bit green kept.
        {"inside", 3, 3, {0x0821, 0x0821, 0x0821, 0x0821, 0x0821, 0x0821, 0x0821, 0x0821, 0x0821}, 0, 3, {}, 1, 1,
         0x0821},
        // The rectangle's edge is no neighbour, even where the object goes on.
        {"edge of the rectangle", 3, 1, {0, 0xFFFF, 0}, 1, 2, {}, 0, 0, 0xFFFF},
        // Right and up are transparent, left is not.
        {"two of four", 3, 2, {0xFFFF, 0, 0, 0x07E0, 0x07E0, 0}, 0, 3, {{1, 0x001F}}, 1, 1, Placed565(0, 10, 10)},
    };
    for (const Case& c : cases) {
        Screen(16, 8, 8);
        Object(5, c.w, c.h, [&](int x, int y) { return c.object[y * c.w + x]; });
        FillBack(0);
        for (const auto& [at, v] : c.background) platform::WriteRaw(DRAW.back, at % 8, at / 8, v);
        ASSERT_EQ(DrawSmooth(0, 0, 5, c.sx1, 0, c.sx2, c.h), 1);
        EXPECT_EQ(Back(c.x, c.y), c.expect) << c.name;
        TearDown();
    }
}

// Smoothing on large sprites (vector kernels) against the table rule applied
// row by row to the same pixels.
TEST_F(Effects, DrawSmoothOnLargeSpritesFollowsTheTableRule) {
    auto src = [](int x, int y) -> uint32_t {
        uint32_t h = (x * 2654435761u) ^ (y * 40503u);
        h ^= h >> 15;
        return h % 10 < 4 ? 0 : (h * 2246822519u) >> 16;
    };
    auto dst = [](int x, int y) -> uint32_t { return ((x * 73856093u) ^ (y * 19349663u)) & 0xFFFF; };
    for (bool avx2 : {true, false})
        for (int depth : {16, 15}) {
            platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
            Screen(depth, 100, 50);
            Object(5, 90, 45, src);
            std::vector<uint16_t> s(90 * 45), d(90 * 45);
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 90; ++x) {
                    s[y * 90 + x] = static_cast<uint16_t>(src(x, y));
                    d[y * 90 + x] = static_cast<uint16_t>(dst(x + 3, y + 2));
                    platform::WriteRaw(DRAW.back, x + 3, y + 2, dst(x + 3, y + 2));
                }
            for (int y = 0; y < 45; ++y)
                colour::SmoothRowTable(
                    {&s[y * 90], y > 0 ? &s[(y - 1) * 90] : nullptr, y < 44 ? &s[(y + 1) * 90] : nullptr, &d[y * 90],
                     y > 0 ? &d[(y - 1) * 90] : nullptr, y < 44 ? &d[(y + 1) * 90] : nullptr},
                    90, DRAW.pf.shift5);
            ASSERT_EQ(DrawSmooth(3, 2, 5, 0, 0, 90, 45), 1);
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 90; ++x) ASSERT_EQ(Back(x + 3, y + 2), d[y * 90 + x]) << x << "," << y;
            TearDown();
        }
}

// ---- mirrored drawing ----

// Every back-buffer pixel is the one the unclipped mirrored picture has there
// (destination (x0 + i, y0 + j) shows source column sx2 - 1 - i in modes 1
// and 3, row sy2 - 1 - j in modes 2 and 3) when it lies in the clip
// rectangle, in the source rectangle and in the object and is not
// transparent; otherwise it is untouched.
TEST_F(Effects, DrawMirrorShowsTheUnclippedMirroredPicture) {
    const int W = 30, H = 20, OW = 7, OH = 5;
    auto source = [](int x, int y) -> uint32_t { return (x * 3 + y * 5) % 4 == 0 ? 0 : 0x100u * (y + 1) + x + 1; };
    struct Case {
        int x, y, sx1, sy1, sx2, sy2;
        ClipRect clip;
    } cases[] = {
        {5, 4, 0, 0, OW, OH, {0, 0, W, H}},
        {5, 4, 2, 1, 6, 4, {0, 0, W, H}},             // part of the object
        {-3, -2, 0, 0, OW, OH, {0, 0, W, H}},         // left of and above the clip
        {2, 2, 0, 0, OW, OH, {4, 3, 7, 6}},           // clipped on both sides, clip not at 0
        {26, 17, 0, 0, OW, OH, {0, 0, W, H}},         // right and bottom of the back buffer
        {5, 4, 3, 2, OW + 3, OH + 4, {0, 0, W, H}},   // source past the object's right and bottom
        {5, 4, -2, -1, 5, 4, {0, 0, W, H}},           // source before its left and top
        {5, 4, -2, -2, OW + 2, OH + 3, {0, 0, W, H}}, // both
        {-2, -1, 2, 1, 12, 9, {1, 1, 29, 19}},        // past the edge and clipped
        {0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, W, H}},
        {INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX, {0, 0, W, H}},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, 3, 3, {0, 0, W, H}},
    };
    for (bool avx2 : {true, false})
        for (int mode = 0; mode < 4; ++mode)
            for (const Case& c : cases) {
                platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
                Screen(16, W, H);
                Object(7, OW, OH, source);
                FillBack(0x0001);
                DRAW.clip = c.clip;
                ASSERT_EQ(DrawMirror(c.x, c.y, mode, 7, c.sx1, c.sy1, c.sx2, c.sy2), 1);
                const bool mirrored = mode & 1, flipped = mode & 2;
                for (int py = 0; py < H; ++py)
                    for (int px = 0; px < W; ++px) {
                        const int64_t i = int64_t(px) - c.x, j = int64_t(py) - c.y;
                        const int64_t sx = mirrored ? int64_t(c.sx2) - 1 - i : c.sx1 + i;
                        const int64_t sy = flipped ? int64_t(c.sy2) - 1 - j : c.sy1 + j;
                        const bool inClip =
                            px >= c.clip.left && px < c.clip.right && py >= c.clip.top && py < c.clip.bottom;
                        const bool inSource = i >= 0 && i < int64_t(c.sx2) - c.sx1 && j >= 0 &&
                                              j < int64_t(c.sy2) - c.sy1 && sx >= 0 && sx < OW && sy >= 0 && sy < OH;
                        uint32_t expect = 0x0001;
                        if (inClip && inSource && source(int(sx), int(sy)) != 0) expect = source(int(sx), int(sy));
                        ASSERT_EQ(Back(px, py), expect) << "mode " << mode << " case " << c.x << "," << c.y << ","
                                                        << c.sx1 << "," << c.sx2 << " pixel " << px << "," << py;
                    }
                TearDown();
            }
}

TEST_F(Effects, DrawMirrorModesOutsideZeroToThreeDrawNothing) {
    Screen(16, 16, 16);
    Object(5, 8, 8, [](int, int) { return 0xFFFFu; });
    FillBack(0x1111);
    void* bits;
    int pitch;
    for (int mode : {4, -1, 100, INT_MIN}) {
        EXPECT_EQ(DrawMirror(0, 0, mode, 5, 0, 0, 8, 8), 1) << mode;
        // Both surfaces are still locked: with the object held, it fails.
        ASSERT_EQ(platform::Lock(DRAW.objects[5].surface, &bits, &pitch), DD_OK);
        EXPECT_EQ(DrawMirror(0, 0, mode, 5, 0, 0, 8, 8), 0) << mode;
        EXPECT_EQ(DrawMirror(-20, 0, mode, 5, 0, 0, 8, 8), 1) << mode;  // clipped away: nothing locked
        platform::Unlock(DRAW.objects[5].surface);
    }
    EXPECT_EQ(BackPixels(), std::vector<uint32_t>(16 * 16, 0x1111));
    EXPECT_EQ(DrawMirror(0, 0, 1, 6, 0, 0, 8, 8), 0);  // no such object
}

// ---- blur ----

TEST_F(Effects, DrawBlurAveragesTheWindowRightOfAndBelowEachPixel) {
    struct Case {
        const char* name;
        int size, w, h;
        std::function<uint32_t(int, int)> object;
        int x, y;
        uint32_t expect;
    } cases[] = {
        {"size 1 keeps 5-bit components", 1, 3, 1, [](int x, int) { return x == 0 ? 0xFFFFu : 0x0821u; }, 1, 0,
         0x0801},
        {"size 1 at the last column", 1, 4, 3, [](int x, int) { return P565(3 + 9 * x, 0, 1); }, 3, 1,
         Placed565(30, 0, 1)},
        // Red 3, 6, 9, 30 across four columns: the last three columns all
        // average columns 1-3 (45 x 3 / 9), column 0 averages 0-2.
        {"size 3 at the last column", 3, 4, 3,
         [](int x, int) { return P565(x == 3 ? 30 : 3 * (x + 1), 0, 9); }, 3, 2, Placed565(15, 0, 9)},
        {"size 3 before the last column", 3, 4, 3,
         [](int x, int) { return P565(x == 3 ? 30 : 3 * (x + 1), 0, 9); }, 1, 0, Placed565(15, 0, 9)},
        {"size 3 from the first column", 3, 4, 3,
         [](int x, int) { return P565(x == 3 ? 30 : 3 * (x + 1), 0, 9); }, 0, 1, Placed565(6, 0, 9)},
        // A transparent corner counts as black in the windows that hold it.
        {"size 3 next to transparent", 3, 5, 5, [](int x, int y) { return x == 4 && y == 4 ? 0u : 0xFFFFu; }, 2, 2,
         Placed565(27, 27, 27)},
        {"size 3 away from it", 3, 5, 5, [](int x, int y) { return x == 4 && y == 4 ? 0u : 0xFFFFu; }, 3, 1,
         0xFFDF},
        {"size 2", 2, 3, 3, [](int x, int y) { return P565(4 * x + y, 0, 0) | 1; }, 0, 0,
         Placed565((0 + 4 + 1 + 5) / 4, 0, 1)},
        {"size 2 at the last column and row", 2, 3, 3, [](int x, int y) { return P565(4 * x + y, 0, 0) | 1; }, 2,
         2, Placed565((5 + 9 + 6 + 10) / 4, 0, 1)},
        // Larger than the rectangle: the window shrinks to 3 x 2.
        {"size 9 on 3 x 2", 9, 3, 2, [](int x, int y) { return x == 1 && y == 0 ? 0u : 0xFFFFu; }, 0, 1,
         Placed565(25, 25, 25)},
        {"size 0 is size 1", 0, 2, 2, [](int, int) { return 0xFFFFu; }, 1, 1, 0xFFDF},
        {"negative size is size 1", -5, 2, 2, [](int x, int) { return x ? 0xFFFFu : 0xF800u; }, 0, 1, 0xF800},
    };
    for (const Case& c : cases) {
        Screen(16, 8, 8);
        Object(5, c.w, c.h, c.object);
        FillBack(0x1111);
        ASSERT_EQ(DrawBlur(0, 0, c.size, 5, 0, 0, c.w, c.h), 1);
        EXPECT_EQ(Back(c.x, c.y), c.expect) << c.name;
        TearDown();
    }
}

// Blurs of every path on a clipped sprite against the window rule on the
// clipped rectangle.
TEST_F(Effects, DrawBlurOnLargeSpritesFollowsTheWindowRule) {
    auto src = [](int x, int y) -> uint32_t {
        uint32_t h = (x * 2654435761u) ^ (y * 40503u);
        h ^= h >> 15;
        return h % 10 < 3 ? 0 : (h * 2246822519u) >> 16;
    };
    for (bool avx2 : {true, false})
        for (int depth : {16, 15})
            for (int size : {1, 2, 3, 9, 45, 100}) {
                platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
                Screen(depth, 80, 60);
                Object(5, 90, 70, src);
                FillBack(0x2222);
                DRAW.clip = ClipRect{0, 0, 70, 50};
                // Drawn at (-4, -6): the clipped rectangle is object columns 4..73, rows 6..55.
                ASSERT_EQ(DrawBlur(-4, -6, size, 5, 0, 0, 90, 70), 1);
                const int w = 70, h = 50, n = std::min(size, 45);
                std::vector<uint16_t> s(w * h), d(w * h, 0x2222);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) s[y * w + x] = static_cast<uint16_t>(src(x + 4, y + 6));
                colour::BlurRectTable(s.data(), w, d.data(), w, w, h, std::min(n, w), std::min(n, h), DRAW.pf.shift5);
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 80; ++x) {
                        const uint32_t want = x < w && y < h ? d[y * w + x] : 0x2222u;
                        ASSERT_EQ(Back(x, y), want) << "size " << size << " at " << x << "," << y << " avx2 " << avx2;
                    }
                TearDown();
            }
}

}  // namespace
