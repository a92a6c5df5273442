// The effect tables, the object-effect frame and the translucent operations.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"
#include "platform/surface.h"
#include "tests/support/effect_fixture.h"
#include "tests/support/harness.h"

using namespace oxDraw;

namespace {

using effecttest::Effects;

// The five operations behind one signature, for tables of cases.
using Op = int (*)(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);
int Half(int x, int y, int n, int a, int b, int c, int d) { return DrawHalf(x, y, n, a, b, c, d); }
int Alpha(int x, int y, int n, int a, int b, int c, int d) { return DrawAlpha(x, y, 0.25f, n, a, b, c, d); }
int AlphaRGB(int x, int y, int n, int a, int b, int c, int d) {
    return DrawAlphaRGB(x, y, 0.25f, 0.5f, 0.75f, n, a, b, c, d);
}
int Blend(int x, int y, int n, int a, int b, int c, int d) { return DrawBlend(x, y, 20, n, a, b, c, d); }
int BlendRGB(int x, int y, int n, int a, int b, int c, int d) { return DrawBlendRGB(x, y, 5, 16, 28, n, a, b, c, d); }
// DrawAlpha at full opacity copies the source exactly: the frame's own shape.
int Opaque(int x, int y, int n, int a, int b, int c, int d) { return DrawAlpha(x, y, 1.0f, n, a, b, c, d); }
const Op kAllOps[] = {Half, Alpha, AlphaRGB, Blend, BlendRGB};

// ---- tables ----

TEST_F(Effects, SineTableIsDegreesTimes360Truncated) {
    Screen();
    const struct {
        int i, value;
    } cases[] = {{0, 0}, {90, 360}, {180, 0}, {270, -360}, {360, 0}, {30, 179}, {449, 359}, {210, -180}};
    for (auto c : cases) EXPECT_EQ(EFFECTS.sine[c.i], c.value) << "entry " << c.i;
}

TEST_F(Effects, SplitTableHalvesSixBitGreenAndLeavesTopBitOf555Empty) {
    struct Case {
        int depth;
        uint32_t pixel;
        int r, g, b;
    } cases[] = {
        {16, 0xFFFF, 31, 31, 31}, {16, 0x07E0, 0, 31, 0}, {16, 0x0020, 0, 0, 0},  // green 1 halves to 0
        {16, 0x0040, 0, 1, 0},    {16, 0xF81F, 31, 0, 31}, {16, 0x1234, 2, 8, 20},
        {15, 0x7FFF, 31, 31, 31}, {15, 0x03E0, 0, 31, 0}, {15, 0x0020, 0, 1, 0},
        {15, 0x8000, 0, 0, 0},    {15, 0xFFFF, 0, 0, 0},   {15, 0x9234, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Screen(c.depth);
        const uint8_t* e = EFFECTS.split[c.pixel];
        EXPECT_EQ(e[0], c.r) << std::hex << c.pixel;
        EXPECT_EQ(e[1], c.g) << std::hex << c.pixel;
        EXPECT_EQ(e[2], c.b) << std::hex << c.pixel;
        TearDown();
    }
}

TEST_F(Effects, FadeDarkenAndGreyEntriesFollowTheirFormulas) {
    Screen(16);
    // 5-bit shifts on 5-6-5: 11, 6, 0.
    const struct {
        int ch, l, s, d;
        uint16_t crossFade, additive;
    } fades[] = {
        {0, 0, 31, 31, 31 << 11, 31 << 11},  // L 0: source whole, destination gone
        {0, 31, 5, 20, 20 << 11, 20 << 11},  // L 31: source gone, destination whole
        {1, 16, 31, 31, 31 << 6, 31 << 6},   // 15 + 16
        {1, 16, 10, 10, 0, 10 << 6},         // both below their loss
        {2, 10, 25, 30, 15 + 9, 31},         // additive saturates
        {2, 3, 2, 7, 0, 7},                  // s below L
    };
    for (auto c : fades) {
        EXPECT_EQ(EFFECTS.crossFade[FadeIndex(c.ch, c.l, c.s, c.d)], c.crossFade) << c.ch << " " << c.l << " " << c.s;
        EXPECT_EQ(EFFECTS.additive[FadeIndex(c.ch, c.l, c.s, c.d)], c.additive) << c.ch << " " << c.l << " " << c.s;
    }
    EXPECT_EQ(EFFECTS.darken[DarkenIndex(0, 10, 3)], 7 << 11);
    EXPECT_EQ(EFFECTS.darken[DarkenIndex(1, 3, 10)], 0);
    EXPECT_EQ(EFFECTS.darken[DarkenIndex(2, 31, 0)], 31);
    const struct {
        int t, grey;
    } greys[] = {{0, 0}, {2, 0}, {5, 1}, {47, 15}, {93, 31}};
    for (auto g : greys) EXPECT_EQ(EFFECTS.grey[g.t], g.grey) << g.t;

    // No cross-fade entry ever holds more than 31 in its channel.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 32768; ++i)
            ASSERT_LE(EFFECTS.crossFade[ch * 32768 + i] >> DRAW.pf.shift5[ch], 31u) << ch << " " << i;
}

TEST_F(Effects, FadeEntriesArePlacedAtThe555Shifts) {
    Screen(15);
    EXPECT_EQ(EFFECTS.crossFade[FadeIndex(0, 0, 31, 0)], 31 << 10);
    EXPECT_EQ(EFFECTS.crossFade[FadeIndex(1, 0, 31, 0)], 31 << 5);
    EXPECT_EQ(EFFECTS.additive[FadeIndex(1, 0, 1, 1)], 2 << 5);
    EXPECT_EQ(EFFECTS.darken[DarkenIndex(0, 31, 1)], 30 << 10);
}

TEST_F(Effects, RandomTableTakesTheSeededGeneratorInOrder) {
    std::srand(4321);
    Screen();
    std::srand(4321);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < kRandomSize; ++i) {
        ASSERT_EQ(EFFECTS.random[i], std::rand() % 3) << i;
        ++seen[EFFECTS.random[i]];
    }
    for (int v : seen) EXPECT_GT(v, 3000);
}

TEST_F(Effects, OtherDepthsBuildOnlyTheSineTableAndEffectsRefuse) {
    Screen(16);
    const uint16_t fade = EFFECTS.crossFade[FadeIndex(0, 0, 31, 0)];
    TearDown();
    EFFECTS.sine[90] = 0;
    Screen(32);
    EXPECT_EQ(EFFECTS.sine[90], 360);
    EXPECT_EQ(EFFECTS.crossFade[FadeIndex(0, 0, 31, 0)], fade);  // kept, not rebuilt
    Object(5, 4, 4, [](int, int) { return 0x00FFFFFFu; });
    FillBack(0x123456);
    for (Op op : kAllOps) EXPECT_EQ(op(0, 0, 5, 0, 0, 4, 4), 0);
    EXPECT_EQ(Back(0, 0), 0x123456u);
    EXPECT_FALSE(DRAW.objects[5].surface->locked);
}

// ---- the frame ----

// Every back-buffer pixel is either the source pixel that the unclipped
// drawing puts there (the same offset from (x, y) as from (sx1, sy1)), when
// it lies in the clip rectangle, on the back buffer, in the source rectangle
// and in the object, and is not transparent; or untouched.
TEST_F(Effects, ClippedDrawingStaysAlignedWithTheUnclippedOne) {
    // Widths that are not a multiple of 8 pixels, so rows are padded past
    // their last pixel and the pitch differs from the width.
    const int W = 37, H = 30, OW = 23, OH = 16;
    auto source = [](int x, int y) -> uint32_t { return (x * 7 + y * 3) % 5 == 0 ? 0 : 0x8000 + y * 64 + x; };
    struct Case {
        int x, y, sx1, sy1, sx2, sy2;
        ClipRect clip;
    } cases[] = {
        {5, 6, 0, 0, OW, OH, {0, 0, W, H}},           // inside
        {-10, 3, 0, 0, OW, OH, {0, 0, W, H}},         // left of the screen
        {4, -5, 2, 1, 20, 14, {0, 0, W, H}},          // above
        {30, 20, 0, 0, OW, OH, {0, 0, W, H}},         // over right and bottom
        {2, 2, 0, 0, OW, OH, {7, 5, 20, 12}},         // destination left of and above the clip
        {W - OW, 14, 0, 0, OW, OH, {0, 0, W, H}},     // right edge exactly on the clip
        {-3, -2, 0, 0, OW, OH, {-100, -100, 500, 500}},  // clip larger than the screen
        {6, 4, -5, -3, OW, OH, {0, 0, W, H}},         // source starts outside the object
        {6, 4, 10, 5, OW + 30, OH + 30, {0, 0, W, H}},  // source ends outside the object
        {3, 3, -4, 0, 8, 8, {5, 0, W, H}},            // both at once
        {INT_MIN, INT_MIN, 0, 0, OW, OH, {0, 0, W, H}},
        {INT_MAX, INT_MAX, 0, 0, OW, OH, {0, 0, W, H}},
        {0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, W, H}},
        {0, 0, 0, 0, OW, OH, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {10, 10, 0, 0, OW, OH, {15, 15, 15, 15}},     // empty clip
        {10, 10, 0, 0, OW, OH, {20, 20, 5, 5}},       // inverted clip
    };
    // The opacity mix on a processor with AVX2 and on one without (full
    // opacity takes the integer sum on both).
    for (bool avx2 : {true, false})
    for (const Case& c : cases) {
        platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
        Screen(16, W, H);
        Object(7, OW, OH, source);
        FillBack(0x0001);
        DRAW.clip = c.clip;
        EXPECT_EQ(Opaque(c.x, c.y, 7, c.sx1, c.sy1, c.sx2, c.sy2), 1) << c.x << "," << c.y;
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                const int64_t sx = int64_t(px) - c.x + c.sx1, sy = int64_t(py) - c.y + c.sy1;
                const bool inClip = px >= c.clip.left && px < c.clip.right && py >= c.clip.top && py < c.clip.bottom;
                const bool inSource = sx >= c.sx1 && sx < c.sx2 && sy >= c.sy1 && sy < c.sy2 && sx >= 0 && sx < OW &&
                                      sy >= 0 && sy < OH;
                uint32_t expect = 0x0001;
                if (inClip && inSource && source(int(sx), int(sy)) != 0) expect = source(int(sx), int(sy));
                ASSERT_EQ(Back(px, py), expect) << "case " << c.x << "," << c.y << "," << c.sx1 << " pixel " << px
                                                << "," << py << " avx2 " << avx2;
            }
        TearDown();
    }
    platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
}

TEST_F(Effects, NothingLeftAfterClippingReturnsOneWithoutLocking) {
    Screen(16, 40, 30);
    Object(5, 8, 8, [](int, int) { return 0xFFFFu; });
    // Held locked by the test: an effect that tried to lock it would fail.
    void* bits;
    int pitch;
    ASSERT_EQ(platform::Lock(DRAW.objects[5].surface, &bits, &pitch), DD_OK);
    const struct {
        int x, y, sx1, sy1, sx2, sy2;
    } cases[] = {
        {-9, 0, 0, 0, 8, 8},   // one column further left than the width
        {0, -9, 0, 0, 8, 8},   // above
        {41, 0, 0, 0, 8, 8},   // right of the clip
        {0, 31, 0, 0, 8, 8},   // below
        {0, 0, 5, 0, 3, 8},    // source right before left
        {0, 0, 9, 9, 20, 20},  // source wholly outside the object
    };
    for (auto c : cases)
        for (Op op : kAllOps) EXPECT_EQ(op(c.x, c.y, 5, c.sx1, c.sy1, c.sx2, c.sy2), 1) << c.x << "," << c.y;
    platform::Unlock(DRAW.objects[5].surface);
}

TEST_F(Effects, EmptyWidthOrHeightLocksUnlocksAndDrawsNothing) {
    Screen(16, 40, 30);
    Object(5, 8, 8, [](int, int) { return 0xFFFFu; });
    FillBack(0x1111);
    const struct {
        int x, y, sx1, sy1, sx2, sy2;
    } cases[] = {{3, 3, 4, 0, 4, 8}, {3, 3, 0, 2, 8, 2}, {-8, 0, 0, 0, 8, 8}, {40, 0, 0, 0, 8, 8}, {0, 30, 0, 0, 8, 8}};
    for (auto c : cases)
        for (Op op : kAllOps) {
            EXPECT_EQ(op(c.x, c.y, 5, c.sx1, c.sy1, c.sx2, c.sy2), 1);
            EXPECT_FALSE(DRAW.objects[5].surface->locked);
            EXPECT_FALSE(DRAW.back->locked);
            // It does lock: with the object held, the same call fails.
            void* bits;
            int pitch;
            ASSERT_EQ(platform::Lock(DRAW.objects[5].surface, &bits, &pitch), DD_OK);
            EXPECT_EQ(op(c.x, c.y, 5, c.sx1, c.sy1, c.sx2, c.sy2), 0);
            platform::Unlock(DRAW.objects[5].surface);
        }
    EXPECT_EQ(BackPixels(), std::vector<uint32_t>(40 * 30, 0x1111));
}

TEST_F(Effects, FailedLocksDrawNothingAndLeaveNothingLocked) {
    Screen(16, 16, 16);
    Object(5, 8, 8, [](int, int) { return 0xFFFFu; });
    FillBack(0x1111);
    void* bits;
    int pitch;
    for (Op op : kAllOps) {
        // The back buffer cannot be locked: the object is unlocked again.
        ASSERT_EQ(platform::Lock(DRAW.back, &bits, &pitch), DD_OK);
        EXPECT_EQ(op(0, 0, 5, 0, 0, 8, 8), 0);
        EXPECT_FALSE(DRAW.objects[5].surface->locked);
        platform::Unlock(DRAW.back);
        // A lost object: no lock, no restore.
        DRAW.objects[5].surface->lost = true;
        EXPECT_EQ(op(0, 0, 5, 0, 0, 8, 8), 0);
        EXPECT_TRUE(DRAW.objects[5].surface->lost);
        EXPECT_FALSE(DRAW.back->locked);
        DRAW.objects[5].surface->lost = false;
    }
    EXPECT_EQ(BackPixels(), std::vector<uint32_t>(16 * 16, 0x1111));
}

TEST_F(Effects, BadObjectNumbersDrawNothing) {
    Screen(16, 16, 16);
    Object(5, 8, 8, [](int, int) { return 0xFFFFu; });
    FillBack(0x1111);
    for (int n : {-1, 512, 100000, INT_MIN, 6})
        for (Op op : kAllOps) EXPECT_EQ(op(0, 0, n, 0, 0, 8, 8), 0) << n;
    EXPECT_EQ(BackPixels(), std::vector<uint32_t>(16 * 16, 0x1111));
}

TEST_F(Effects, TransparentSourcePixelsLeaveTheDestinationAlone) {
    for (int depth : {16, 15}) {
        Screen(depth, 16, 16);
        // A checkerboard of 0 and white, over a destination of mixed values.
        Object(5, 16, 16, [](int x, int y) { return (x + y) % 2 ? 0u : 0x7FFFu; });
        for (Op op : kAllOps) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) platform::WriteRaw(DRAW.back, x, y, 0x4000 + x * 16 + y);
            ASSERT_EQ(op(0, 0, 5, 0, 0, 16, 16), 1);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if ((x + y) % 2) {
                        ASSERT_EQ(Back(x, y), 0x4000u + x * 16 + y) << depth << " " << x << "," << y;
                    }
        }
        TearDown();
    }
}

// Effects that look beyond their pixel take the locked view whole: the
// clipped rectangle, both surfaces with their own row steps, and the clip
// rectangle cut to the back buffer.
TEST_F(Effects, LockedViewAddressesBothSurfacesFromTheClippedRectangle) {
    const struct {
        int x, y, sx1, sy1, sx2, sy2;
        ClipRect clip;
        EffectArea area;
        ClipRect bounds;
    } cases[] = {
        {3, 2, 0, 0, 9, 7, {0, 0, 37, 21}, {3, 2, 0, 0, 9, 7}, {0, 0, 37, 21}},
        {-4, -1, 1, 0, 9, 7, {0, 0, 37, 21}, {0, 0, 5, 1, 4, 6}, {0, 0, 37, 21}},
        {30, 18, 0, 0, 9, 7, {-50, -50, 500, 500}, {30, 18, 0, 0, 7, 3}, {0, 0, 37, 21}},
        {2, 2, 0, 0, 9, 7, {6, 4, 8, 20}, {6, 4, 4, 2, 2, 5}, {6, 4, 8, 20}},
        {2, 2, 0, 0, 9, 7, {11, 4, 40, 20}, {11, 4, 9, 2, 0, 5}, {11, 4, 37, 20}},  // width 0: still run
    };
    for (const auto& c : cases) {
        Screen(16, 37, 21);  // rows padded: pitch / 2 is not the width
        Object(5, 9, 7, [](int x, int y) { return 0x100u * y + x + 1; });
        DRAW.clip = c.clip;
        int runs = 0;
        EffectView seen{};
        EXPECT_EQ(LockedObjectEffect(c.x, c.y, 5, c.sx1, c.sy1, c.sx2, c.sy2,
                                     [&](const EffectView& v) {
                                         ++runs;
                                         seen = v;
                                         EXPECT_TRUE(DRAW.objects[5].surface->locked);
                                         EXPECT_TRUE(DRAW.back->locked);
                                         if (v.area.w == 0 || v.area.h == 0) return;
                                         // The first drawn pixel, and the one below it by the row step.
                                         EXPECT_EQ(*v.source.At(v.area.sx, v.area.sy),
                                                   0x100u * v.area.sy + v.area.sx + 1);
                                         if (v.area.sy + 1 < 7) {
                                             EXPECT_EQ(*v.source.At(v.area.sx, v.area.sy + 1),
                                                       0x100u * (v.area.sy + 1) + v.area.sx + 1);
                                         }
                                         *v.back.At(v.area.x, v.area.y) = 0xABCD;
                                     }),
                  1);
        ASSERT_EQ(runs, 1) << c.x << "," << c.y;
        EXPECT_EQ(seen.area.x, c.area.x);
        EXPECT_EQ(seen.area.y, c.area.y);
        EXPECT_EQ(seen.area.sx, c.area.sx);
        EXPECT_EQ(seen.area.sy, c.area.sy);
        EXPECT_EQ(seen.area.w, c.area.w);
        EXPECT_EQ(seen.area.h, c.area.h);
        EXPECT_EQ(seen.bounds.left, c.bounds.left);
        EXPECT_EQ(seen.bounds.top, c.bounds.top);
        EXPECT_EQ(seen.bounds.right, c.bounds.right);
        EXPECT_EQ(seen.bounds.bottom, c.bounds.bottom);
        EXPECT_EQ(seen.source.width, 9);
        EXPECT_EQ(seen.source.height, 7);
        EXPECT_EQ(seen.back.width, 37);
        EXPECT_EQ(seen.back.step, DRAW.back->pitch / 2);
        EXPECT_NE(seen.back.step, 37);
        EXPECT_EQ(Back(c.area.x, c.area.y), c.area.w > 0 ? 0xABCDu : 0u);
        EXPECT_FALSE(DRAW.objects[5].surface->locked);
        EXPECT_FALSE(DRAW.back->locked);
        TearDown();
    }

    // Clipped away, refused or unable to lock: the body never runs.
    Screen(16, 37, 21);
    Object(5, 9, 7, [](int, int) { return 1u; });
    int runs = 0;
    auto body = [&](const EffectView&) { ++runs; };
    EXPECT_EQ(LockedObjectEffect(-10, 0, 5, 0, 0, 9, 7, body), 1);
    EXPECT_EQ(LockedObjectEffect(0, 0, 6, 0, 0, 9, 7, body), 0);
    void* bits;
    int pitch;
    ASSERT_EQ(platform::Lock(DRAW.back, &bits, &pitch), DD_OK);
    EXPECT_EQ(LockedObjectEffect(0, 0, 5, 0, 0, 9, 7, body), 0);
    EXPECT_FALSE(DRAW.objects[5].surface->locked);
    platform::Unlock(DRAW.back);
    EXPECT_EQ(runs, 0);
}

TEST_F(Effects, BackBufferEffectsLockOnlyTheBackBuffer) {
    Screen(16, 37, 21);
    Object(5, 9, 7, [](int, int) { return 1u; });
    void* bits;
    int pitch;
    // An object held locked does not matter to them.
    ASSERT_EQ(platform::Lock(DRAW.objects[5].surface, &bits, &pitch), DD_OK);
    int runs = 0;
    EXPECT_EQ(BackBufferEffect([&](const LockedPixels& p) {
                  ++runs;
                  EXPECT_TRUE(DRAW.back->locked);
                  EXPECT_EQ(p.width, 37);
                  EXPECT_EQ(p.height, 21);
                  EXPECT_EQ(p.step, DRAW.back->pitch / 2);
                  *p.At(36, 20) = 0x1357;
              }),
              1);
    platform::Unlock(DRAW.objects[5].surface);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Back(36, 20), 0x1357u);
    EXPECT_FALSE(DRAW.back->locked);

    // A back buffer already locked: 0, body not run.
    ASSERT_EQ(platform::Lock(DRAW.back, &bits, &pitch), DD_OK);
    EXPECT_EQ(BackBufferEffect([&](const LockedPixels&) { ++runs; }), 0);
    platform::Unlock(DRAW.back);
    TearDown();
    // Not a 16-bit screen: 0, body not run.
    Screen(32, 37, 21);
    EXPECT_EQ(BackBufferEffect([&](const LockedPixels&) { ++runs; }), 0);
    EXPECT_EQ(runs, 1);
}

// ---- the operations, one pixel at a time ----

struct MixCase {
    int depth;
    uint32_t s, d;
    float a[3];
    int level[3];
    uint32_t expect;
};

class Mix : public Effects {
protected:
    // Draws a 1 x 1 object of value s over d by `op` and returns the result.
    template <class Fn>
    void Check(const MixCase& c, Fn op) {
        Screen(c.depth, 4, 4);
        Object(5, 1, 1, [&](int, int) { return c.s; });
        FillBack(c.d);
        ASSERT_EQ(op(c), 1);
        EXPECT_EQ(Back(0, 0), c.expect) << std::hex << "s " << c.s << " d " << c.d << " depth " << std::dec << c.depth
                                        << " a " << c.a[0] << " level " << c.level[0];
        EXPECT_EQ(Back(1, 0), c.d);
        TearDown();
    }
};

TEST_F(Mix, DrawHalfHalvesEachChannel) {
    const MixCase cases[] = {
        {16, 0x0800, 0x0800, {}, {}, 0x0000},       // odd red 1 over 1 loses its step
        {16, 0xF800, 0xF800, {}, {}, 30u << 11},    // 31 over 31 gives 30
        {16, 0xFFFF, 0x0000, {}, {}, 0x7BEF},       // white over black
        {16, 0x07E0, 0x07E0, {}, {}, 62u << 5},     // six-bit green: 31 + 31
        {16, 0x001F, 0xF800, {}, {}, 0x780F},       // no borrow between channels
        {15, 0x7FFF, 0x0000, {}, {}, 0x3DEF},
        {15, 0x0421, 0x0421, {}, {}, 0x0000},
        {15, 0x8000, 0x7FFF, {}, {}, 0x3DEF},  // the spare bit is masked off
    };
    for (const MixCase& c : cases) Check(c, [](const MixCase&) { return DrawHalf(0, 0, 5, 0, 0, 1, 1); });
}

TEST_F(Mix, DrawAlphaMixesByOneOpacity) {
    const float nan = std::nanf("");
    const MixCase cases[] = {
        {16, 0x1234, 0xABCD, {1.0f}, {}, 0x1234},
        {16, 0x1234, 0xABCD, {0.0f}, {}, 0xABCD},
        {16, 0xF800, 0x0000, {0.5f}, {}, 15u << 11},          // 15.5 truncates
        {16, 0x07E0, 0x0020, {0.5f}, {}, 32u << 5},           // 31.5 + 0.5
        {16, 0xFFFF, 0x0000, {0.25f}, {}, (7u << 11) | (15u << 5) | 7u},
        {16, 0x001F, 0x0000, {0.9f}, {}, 27},                 // 31 x 0.9 = 27.9
        {16, 0x0001, 0x001F, {0.9f}, {}, 4},  // 0.9 + 31 x (1 - 0.9 in single) = 4.0000007
        {15, 0x7C00, 0x03E0, {0.5f}, {}, (15u << 10) | (15u << 5)},
        // Out of range: clamped, so nothing spills into a neighbour.
        {16, 0x001F, 0x0000, {1.5f}, {}, 0x001F},
        {16, 0x001F, 0x001F, {-1.0f}, {}, 0x001F},
        {16, 0x0010, 0x001F, {-1.0f}, {}, 0x001F},
        {16, 0x0010, 0x001F, {nan}, {}, 0x001F},
        {16, 0x0010, 0x001F, {100.0f}, {}, 0x0010},
    };
    for (const MixCase& c : cases) Check(c, [](const MixCase& k) { return DrawAlpha(0, 0, k.a[0], 5, 0, 0, 1, 1); });
}

TEST_F(Mix, DrawAlphaRGBMixesEachChannelByItsOwn) {
    const MixCase cases[] = {
        {16, 0xFFFF, 0x0000, {1.0f, 0.0f, 0.0f}, {}, 0xF800},
        {16, 0x0821, 0xF7DE, {1.0f, 0.0f, 0.0f}, {}, 0x0800 | 0x07C0 | 0x001E},
        {16, 0xFFFF, 0x0000, {0.0f, 0.5f, 1.0f}, {}, (31u << 5) | 31u},
        {15, 0x7FFF, 0x0000, {0.5f, 0.0f, 1.0f}, {}, (15u << 10) | 31u},
        {16, 0xFFFF, 0x0000, {2.0f, -2.0f, 0.5f}, {}, 0xF800 | 15u},
    };
    for (const MixCase& c : cases)
        Check(c, [](const MixCase& k) { return DrawAlphaRGB(0, 0, k.a[0], k.a[1], k.a[2], 5, 0, 0, 1, 1); });
}

TEST_F(Mix, DrawBlendCrossFadesByLevel) {
    const MixCase cases[] = {
        {16, 0xFFFF, 0x0000, {}, {31}, 0xFFDF},  // the source's 5-bit components: green's low bit lost
        {16, 0x1234, 0xFFFF, {}, {31}, 0x1214},
        {16, 0x0001, 0x1234, {}, {0}, 0x1214},   // the destination's components
        {16, 0xFFFF, 0xFFFF, {}, {16}, 0xFFDF},  // 31 and 31 give 31
        {16, 0x528A, 0x528A, {}, {16}, 0x0000},  // 10 and 10 give black
        {16, 0xF800, 0x0000, {}, {20}, 20u << 11},
        {15, 0x7FFF, 0x0000, {}, {31}, 0x7FFF},
        {15, 0x2D6B, 0x7FFF, {}, {0}, 0x7FFF},
        {15, 0xFFFF, 0x7FFF, {}, {16}, 15u * 0x0421},  // a top-bit source splits to 0, 0, 0
        {15, 0x7FFF, 0x8000, {}, {16}, 16u * 0x0421},  // and so does a top-bit destination
        // Out of range: clamped to 31 and 0.
        {16, 0x1234, 0xFFFF, {}, {40}, 0x1214},
        {16, 0x0001, 0x1234, {}, {-7}, 0x1214},
    };
    for (const MixCase& c : cases) Check(c, [](const MixCase& k) { return DrawBlend(0, 0, k.level[0], 5, 0, 0, 1, 1); });
}

TEST_F(Mix, DrawBlendRGBCrossFadesEachChannelByItsOwnLevel) {
    const MixCase cases[] = {
        {16, 0xFFFF, 0x0000, {}, {31, 0, 16}, 0xF800 | 16u},
        {16, 0x0841, 0xFFFF, {}, {31, 0, 16}, 0x0800 | 0x07C0 | 15u},
        {15, 0x7FFF, 0x7FFF, {}, {0, 31, 16}, 0x7FFF},
        {16, 0xFFFF, 0x0000, {}, {99, -99, 31}, 0xF800 | 31u},
    };
    for (const MixCase& c : cases)
        Check(c, [](const MixCase& k) { return DrawBlendRGB(0, 0, k.level[0], k.level[1], k.level[2], 5, 0, 0, 1, 1); });
}

// Large sprites take the fast paths (tabulated opacity, vector kernels); they
// must agree with the same pixels drawn one by one.
TEST_F(Effects, LargeDrawingsAgreeWithSinglePixels) {
    for (bool avx2 : {true, false})
    for (int depth : {16, 15}) {
        platform::cpu::LimitSimdForTest(avx2 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
        Screen(depth, 160, 120);
        auto src = [](int x, int y) -> uint32_t {
            uint32_t h = (x * 2654435761u) ^ (y * 40503u);
            h ^= h >> 13;
            return h % 10 < 3 ? 0 : (h * 2246822519u) >> 16;
        };
        auto dst = [](int x, int y) -> uint32_t { return ((x * 73856093u) ^ (y * 19349663u)) & 0xFFFF; };
        Object(5, 160, 120, src);
        Object(6, 1, 1, [](int, int) { return 0u; });
        using Draw = int (*)(int x, int y, int n, int sx1, int sy1, int sx2, int sy2);
        const Draw draws[] = {Half, Alpha, AlphaRGB, Blend, BlendRGB,
                              [](int x, int y, int n, int a, int b, int c, int d) {
                                  return DrawAlpha(x, y, 0.7f, n, a, b, c, d);
                              }};
        for (Draw draw : draws) {
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x) platform::WriteRaw(DRAW.back, x, y, dst(x, y));
            ASSERT_EQ(draw(0, 0, 5, 0, 0, 160, 120), 1);
            const std::vector<uint32_t> whole = BackPixels();
            platform::Surface* one = DRAW.objects[6].surface;
            for (int y = 0; y < 120; y += 7)
                for (int x = 0; x < 160; x += 3) {
                    platform::WriteRaw(one, 0, 0, src(x, y));
                    platform::WriteRaw(DRAW.back, 0, 0, dst(x, y));
                    ASSERT_EQ(draw(0, 0, 6, 0, 0, 1, 1), 1);
                    ASSERT_EQ(Back(0, 0), whole[y * 160 + x]) << depth << " " << x << "," << y << " avx2 " << avx2;
                }
        }
        TearDown();
    }
    platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
}

// ---- through screen set-up ----

TEST(EffectsScreen, ScreenBuildsTheTablesAndTheEffectsDrawOnTheBackBuffer) {
    for (const char* depth : {"16", "15"}) {
        setenv("OX_DEPTH", depth, 1);
        oxtest::ResetHeadless();
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        const bool is555 = depth[1] == '5';
        EXPECT_EQ(EFFECTS.sine[270], -360);
        EXPECT_EQ(EFFECTS.split[0x07E0][1], 31);
        EXPECT_EQ(EFFECTS.split[0x8000][0], is555 ? 0 : 16);

        const int n = CreateObject(32, 32, 0);
        ASSERT_GE(n, kFirstObject);
        platform::Surface* s = DRAW.objects[n].surface;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) platform::WriteRaw(s, x, y, x < 16 ? DRAW.pf.colorMask : 0);
        FillRect(0, 0, 800, 600, 0);
        EXPECT_EQ(DrawHalf(790, 590, n, 0, 0, 32, 32), 1);
        EXPECT_EQ(platform::ReadRaw(DRAW.back, 795, 595), DRAW.pf.halfMask);
        EXPECT_EQ(platform::ReadRaw(DRAW.back, 789, 595), 0u);
        EXPECT_EQ(DrawBlend(0, 0, 31, n, 0, 0, 32, 32), 1);
        EXPECT_EQ(platform::ReadRaw(DRAW.back, 15, 0), is555 ? 0x7FFFu : 0xFFDFu);
        EXPECT_EQ(platform::ReadRaw(DRAW.back, 16, 0), 0u);
        oxtest::StopEngine();
    }
    unsetenv("OX_DEPTH");
}

// On a screen that is not 16-bit the effects draw nothing; the first refusal
// in the program says why on stderr, naming the setting, and later ones (on
// any screen) say nothing more.
TEST(EffectsScreen, TheFirstRefusalOfAScreenThatIsNot16BitSaysWhyOnce) {
    ForgetDepthNoteForTest();
    const struct {
        const char* depth;
        int drawn;          // what the effects return
        const char* said;   // the line on stderr, "" for none
    } cases[] = {
        {"32", 0,
         "ox: the pixel effects need a 16-bit screen and draw nothing on this 32-bit one (set OX_DEPTH=16 or 15 "
         "for a 16-bit desktop, or ask for 16 bits full screen)\n"},
        {"24", 0, ""},
        {"16", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        setenv("OX_DEPTH", c.depth, 1);
        oxtest::ResetHeadless();
        ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
        const int n = CreateObject(8, 8, 0);
        ASSERT_GE(n, kFirstObject);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DrawHalf(0, 0, n, 0, 0, 8, 8), c.drawn);
        EXPECT_EQ(Noise(0, 0, 0, 8, 8), c.drawn);
        EXPECT_EQ(DrawRotate(0, 0, 8, 8, 30, n, 0, 0, 8, 8), c.drawn);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        oxtest::StopEngine();
    }
    unsetenv("OX_DEPTH");
}

}  // namespace
