// Rotation and zoom of objects, and the tunnel map and its drawing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "engine/effects/effect_tables.h"
#include "engine/effects/motion.h"
#include "engine/effects/rotate_kernels.h"
#include "engine/effects/tunnel.h"
#include "platform/cpu.h"
#include "tests/support/motion_fixture.h"

using oxDraw::DRAW;
using oxDraw::TUNNEL;
using motiontest::kBackground;

namespace {

using Rotation = motiontest::MotionTest;

// The five operations at unit zoom behind one signature, for tables.
using Op = int (*)(int x1, int y1, int x2, int y2, int angle, int n, int sx1, int sy1, int sx2, int sy2);
int Plain(int a, int b, int c, int d, int angle, int n, int e, int f, int g, int h) {
    return oxDraw::DrawRotate(a, b, c, d, angle, n, e, f, g, h);
}
int Tile(int a, int b, int c, int d, int angle, int n, int e, int f, int g, int h) {
    return oxDraw::DrawRotateTile(a, b, c, d, angle, n, e, f, g, h);
}
int Zoom(int a, int b, int c, int d, int angle, int n, int e, int f, int g, int h) {
    // The fixed 1.0f is the zoom, which lets this operation share expectations with the unzoomed
    // one.
    return oxDraw::DrawRotateZoom(a, b, c, d, angle, 1.0f, n, e, f, g, h);
}
int ZoomTile(int a, int b, int c, int d, int angle, int n, int e, int f, int g, int h) {
    return oxDraw::DrawRotateZoomTile(a, b, c, d, angle, 1.0f, n, e, f, g, h);
}
int Floor(int a, int b, int c, int d, int angle, int n, int e, int f, int g, int h) {
    // The fixed values are horizontal zoom 1 growing by 0 per row, vertical zoom 1 growing by 0,
    // and factors of 1 for red, green and blue, so the only change left is that of the colour
    // split.
    return oxDraw::DrawRotateFloor(a, b, c, d, angle, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, n, e, f, g, h);
}
// One row of the operation table; the name goes into failure messages, and the function pointer
// also lets a test single out the floor.
struct NamedOp {
    const char* name;
    Op op;
    bool repeats;
};
const NamedOp kOps[] = {{"rotate", Plain, false},
                        {"tile", Tile, true},
                        {"zoom", Zoom, false},
                        {"zoom tile", ZoomTile, true},
                        {"floor", Floor, true}};

// The floor passes every pixel through the 5-bit split: 6-bit green loses its lowest bit.
uint32_t Split565(uint32_t p) { return p & ~0x20u; }

TEST_F(Rotation, AngleZeroAtTheSourcesSizeIsAKeyedCopy) {
    // A quarter of the pixels are 0 and must stay undrawn. The others carry their own position
    // below bit 15, so a pixel fetched from the wrong place cannot pass for the right one.
    const int n = MakeObject(16, 12, [](int x, int y) { return (x + y) % 4 == 0 ? 0u : 0x8000u | (y * 16 + x); });
    // The plain copy is the expected picture: source and destination are both 12 x 10, so a turn
    // by a multiple of 360 degrees has nothing to move or scale.
    oxDraw::Put(30, 20, n, 2, 1, 14, 11);
    const auto put = Pixels();
    for (const NamedOp& op : kOps)
        for (int angle : {0, 360, -360, 720}) {
            SCOPED_TRACE(std::string(op.name) + " at " + std::to_string(angle));
            Clear();
            EXPECT_EQ(op.op(30, 20, 42, 30, angle, n, 2, 1, 14, 11), 1);
            auto want = put;
            // Only drawn pixels go through the split, since the floor leaves the background alone.
            // Source pixel (3, 2) is 0x8023 and comes out of the floor as 0x8003.
            if (op.op == Floor)
                for (auto& p : want) p = p == kBackground ? p : Split565(p);
            EXPECT_EQ(Differences(Pixels(), want), 0);
        }
}

TEST_F(Rotation, QuarterAndHalfTurnsFollowTheirFormulas) {
    // Source 10 x 6 into 14 x 12 at (20, 30): hw 7, hh 6, ox 2, oy 3.
    const int n = Numbered(10, 6);
    // The u and v functions give the source column and row for destination offset (i, j), written
    // out by hand so that they do not depend on the sine table. -90 repeats the formulas of 270 to
    // check that negative angles are brought into range.
    struct {
        int angle;
        int (*u)(int i, int j);
        int (*v)(int i, int j);
    } cases[] = {
        {90, [](int, int j) { return 7 - (j - 6) - 2; }, [](int i, int) { return 6 + (i - 7) - 3; }},
        {180, [](int i, int) { return 14 - i - 2; }, [](int, int j) { return 12 - j - 3; }},
        {270, [](int, int j) { return 7 + (j - 6) - 2; }, [](int i, int) { return 6 - (i - 7) - 3; }},
        {-90, [](int, int j) { return 7 + (j - 6) - 2; }, [](int i, int) { return 6 - (i - 7) - 3; }},
    };
    for (auto c : cases) {
        Clear();
        EXPECT_EQ(oxDraw::DrawRotate(20, 30, 34, 42, c.angle, n, 0, 0, 10, 6), 1);
        EXPECT_EQ(Mismatches([&](int x, int y) {
                      const int i = x - 20, j = y - 30, u = c.u(i, j), v = c.v(i, j);
                      // A mapped position outside the 10 x 6 source leaves the background. At 180
                      // degrees, i = 12 gives u = 0 and i = 3 gives u = 9, while i = 2 gives 10
                      // and is empty: the turned picture lies one pixel further right than the
                      // unturned one, which starts at 2.
                      if (i < 0 || i >= 14 || j < 0 || j >= 12 || u < 0 || u >= 10 || v < 0 || v >= 6)
                          return kBackground;
                      return Numbered(10, u, v);
                  }),
                  0)
            << "angle " << c.angle;
    }
}

// Outside the source these variants take the distance from source column or row 0 and reduce it by
// the size, so the picture is reflected at 0 and repeats beyond.
TEST_F(Rotation, RepeatingVariantsMirrorAboutSourceZeroAndFillTheRectangle) {
    const int n = Numbered(5, 4);
    // Angle 0 into 23 x 17: ox 9, oy 6.
    for (Op op : {Tile, ZoomTile}) {
        Clear();
        op(10, 10, 33, 27, 0, n, 0, 0, 5, 4);
        EXPECT_EQ(Mismatches([&](int x, int y) {
                      const int i = x - 10, j = y - 10;
                      if (i < 0 || i >= 23 || j < 0 || j >= 17) return kBackground;
                      // Column i = 9 shows source column 0, and both 8 and 10 show column 1. At
                      // the left edge i = 0 gives 9 % 5 = 4, so the whole 23 x 17 rectangle is
                      // covered.
                      return Numbered(5, std::abs(i - 9) % 5, std::abs(j - 6) % 4);
                  }),
                  0);
    }
}

// The full drawing is made once per operation and angle, then each case must show that same
// picture, moved by (dx, dy) and cut. If the centre were taken from the visible part, the picture
// would slide as the clip changed.
TEST_F(Rotation, ClippingKeepsTheCentreOfTheWholeRectangle) {
    const int n = MakeObject(40, 30, [](int x, int y) { return (x * y) % 7 == 0 ? 0u : 0x8000u | (y * 40 + x); });
    struct {
        const char* what;
        oxDraw::ClipRect clip;
        int dx, dy;  // where the rectangle goes, relative to the unclipped drawing at (40, 30)
    } cases[] = {
        {"inner clip", {60, 50, 100, 80}, 0, 0},
        {"off the left and top", {0, 0, 320, 240}, -70, -50},
        {"off the right and bottom", {0, 0, 320, 240}, 230, 170},
        {"clip larger than the screen", {-50, -50, 1000, 1000}, -70, 170},
    };
    for (const NamedOp& op : kOps)
        for (int angle : {37, 200}) {
            // The previous round leaves the clip of its last case behind, so the full one is put
            // back before the reference is drawn.
            oxDraw::SetClip(0, 0, width, height);
            Clear();
            op.op(40, 30, 120, 100, angle, n, 0, 0, 40, 30);
            const auto whole = Pixels();
            for (auto c : cases) {
                SCOPED_TRACE(std::string(op.name) + ", " + c.what + ", angle " + std::to_string(angle));
                oxDraw::SetClip(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
                Clear();
                EXPECT_EQ(op.op(40 + c.dx, 30 + c.dy, 120 + c.dx, 100 + c.dy, angle, n, 0, 0, 40, 30), 1);
                EXPECT_EQ(Mismatches([&](int x, int y) {
                              // Goes back to the position in the unclipped drawing. With dx = -70,
                              // screen column 0 must show what column 70 showed there.
                              const int wx = x - c.dx, wy = y - c.dy;
                              const bool inClip = x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
                                                  y < c.clip.bottom;
                              // The reference rectangle lies wholly on the screen, so a position
                              // that falls outside the reference picture was never part of the
                              // drawing and must be background.
                              if (!inClip || wx < 0 || wx >= width || wy < 0 || wy >= height) return kBackground;
                              return whole[wy * width + wx];
                          }),
                          0);
            }
        }
}

TEST_F(Rotation, ZoomTwoShowsEachSourcePixelAsATwoByTwoBlock) {
    // Source 4 x 3 into 12 x 10 at (10, 10): oxz = (12 - 8) >> 1 = 2, oyz = 2.
    const int n = Numbered(4, 3);
    EXPECT_EQ(oxDraw::DrawRotateZoom(10, 10, 22, 20, 0, 2.0f, n, 0, 0, 4, 3), 1);
    EXPECT_EQ(Mismatches([&](int x, int y) {
                  const int i = x - 10, j = y - 10;
                  if (i < 0 || i >= 12 || j < 0 || j >= 10) return kBackground;
                  // Truncation toward zero: offset -1 still shows column or row 0.
                  const int u = (i - 2) / 2, v = (j - 2) / 2;
                  // The first source column is three pixels wide: offsets -1, 0 and 1 all truncate
                  // to 0. Offset -2 gives -1 and is empty, and so is i = 10, where (10 - 2) / 2 =
                  // 4 is past the last column.
                  if (i - 2 < -1 || u >= 4 || j - 2 < -1 || v >= 3) return kBackground;
                  return Numbered(4, u, v);
              }),
              0);
    EXPECT_EQ(Px(14, 14), Numbered(4, 1, 1));
    EXPECT_EQ(Px(15, 15), Numbered(4, 1, 1));
    // Offset -1 in both directions, the extra pixel that truncation toward zero gives column and
    // row 0.
    EXPECT_EQ(Px(11, 11), Numbered(4, 0, 0));
    // Offset -2, one pixel further left, is already outside the source.
    EXPECT_EQ(Px(10, 14), kBackground);
}

TEST_F(Rotation, FloorAtUnitZoomAndFactorsIsTheTileButForTheGreenBit) {
    const int n = Numbered(24, 20);
    // A small floor and one larger than the screen (which tabulates its
    // colour rule per pixel value, after a floor with other factors).
    const oxDraw::ClipRect rects[] = {{5, 6, 125, 96}, {-40, -30, 360, 370}};
    for (auto r : rects)
        for (int angle : {0, 37, 111}) {
            Clear();
            oxDraw::DrawRotateTile(r.left, r.top, r.right, r.bottom, angle, n, 2, 3, 22, 19);
            auto want = Pixels();
            for (auto& p : want) p = p == kBackground ? p : Split565(p);
            // This drawing is not looked at. It halves red just before the measured call, so a
            // colour table kept from it and not rebuilt for the new factors would show in the
            // comparison.
            oxDraw::DrawRotateFloor(r.left, r.top, r.right, r.bottom, angle, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f,
                                    n, 2, 3, 22, 19);
            Clear();
            oxDraw::DrawRotateFloor(r.left, r.top, r.right, r.bottom, angle, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f,
                                    n, 2, 3, 22, 19);
            EXPECT_EQ(Differences(Pixels(), want), 0) << "angle " << angle << " left " << r.left;
        }
}

// Every pixel value of the layout, tinted by factors inside and outside
// 0..1 (held to 0..31) at every level, is what the split table and the
// factors give: a 256 x 256 source holds each value once, drawn as it is
// (angle 0, unit zoom) in two halves.
void ExpectEveryValueTintedAsTheSplitGives(int n) {
    using platform::cpu::Simd;
    // The third set reaches outside the range on purpose: 2.0 pushes components over 31, -1.0
    // below 0, and NAN must still leave a component that is held to the range.
    const float factors[][3] = {{0.9f, 0.8f, 1.0f}, {0.37f, 0.51f, 0.99f}, {2.0f, -1.0f, NAN}, {0.0f, 1.0f, 0.5f}};
    for (const auto& f : factors) {
        // The expected colour: the split gives three components, each multiplied in double
        // precision, truncated, held to 0..31 and put at the layout's 5-bit shift. A component of
        // 20 with factor 0.37 gives 7.4, so 7.
        auto tint = [&](uint32_t p) {
            const uint8_t* c = oxDraw::EFFECTS.split[p];
            uint32_t out = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const int64_t v = std::clamp<int64_t>(oxDraw::TruncWide(c[ch] * static_cast<double>(f[ch])), 0, 31);
                out |= static_cast<uint32_t>(v) << DRAW.pf.shift5[ch];
            }
            return out;
        };
        for (Simd level : {Simd::Scalar, Simd::Sse2, Simd::Avx2}) {
            // Levels are ordered by width, so the first one the machine lacks ends the list.
            if (level > platform::cpu::Available()) break;
            platform::cpu::LimitSimdForTest(level);
            for (int half = 0; half < 2; ++half) {
                // Only this area is drawn and read back, so clearing it is enough to remove the
                // previous level's pixels.
                oxDraw::FillRect(0, 0, 256, 128, kBackground);
                ASSERT_EQ(oxDraw::DrawRotateFloor(0, 0, 256, 128, 0, 1.0f, 0.0f, 1.0f, 0.0f, f[0], f[1], f[2], n, 0,
                                                  128 * half, 256, 128 * half + 128),
                          1);
                int wrong = 0;
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 256; ++x) {
                        // The source holds each value at the position it names, so the expected
                        // source pixel can be computed and the object need not be read. Value 0 is
                        // the one left undrawn; other values must be written even when their tint
                        // comes out as 0.
                        const uint32_t p = static_cast<uint32_t>((128 * half + y) * 256 + x);
                        wrong += platform::ReadRaw(DRAW.back, x, y) != (p == 0 ? kBackground : tint(p));
                    }
                EXPECT_EQ(wrong, 0) << platform::cpu::NameOf(level) << ", factors " << f[0] << " " << f[1] << " "
                                    << f[2] << ", half " << half;
            }
        }
    }
    // The limit stays in force after the loop, so it is raised again here in case the loop ended
    // at a lower level.
    platform::cpu::LimitSimdForTest(Simd::Avx2);
}

TEST_F(Rotation, FloorTintsEveryPixelValueAsTheSplitGives) {
    ExpectEveryValueTintedAsTheSplitGives(MakeObject(256, 256, [](int x, int y) { return static_cast<uint32_t>(y * 256 + x); }));
}

// On a 5-5-5 screen every channel is 5 bits: the floor at unit factors is
// the tile exactly, and halved factors land at that layout's shifts.
class Rotation555 : public motiontest::MotionTest {
protected:
    // The depth is put into the environment before the base SetUp, because the screen has to be in
    // 5-5-5 by the time that returns.
    void SetUp() override {
        setenv("OX_DEPTH", "15", 1);
        MotionTest::SetUp();
    }
};

TEST_F(Rotation555, FloorTintsEveryPixelValueAsTheSplitGives) {
    ExpectEveryValueTintedAsTheSplitGives(MakeObject(256, 256, [](int x, int y) { return static_cast<uint32_t>(y * 256 + x); }));
}

TEST_F(Rotation555, FloorKeepsEveryBitOfA555Picture) {
    // A green mask of 0x03E0 shows that the 5-5-5 layout is really in use; without it, the exact
    // comparison below would be testing the wrong format.
    ASSERT_EQ(DRAW.pf.mask[1], 0x03E0u);
    // The multiplication comes before the remainder, and the 1 is added last. The largest product
    // is 479 * 53 = 25387, below 0x7FFF, so the 480 pixels are all different and none of them is
    // 0.
    const int n = MakeObject(24, 20, [](int x, int y) { return static_cast<uint32_t>(1 + (y * 24 + x) * 53 % 0x7FFF); });
    oxDraw::DrawRotateTile(5, 6, 125, 96, 37, n, 2, 3, 22, 19);
    const auto tile = Pixels();
    Clear();
    oxDraw::DrawRotateFloor(5, 6, 125, 96, 37, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, n, 2, 3, 22, 19);
    EXPECT_EQ(Differences(Pixels(), tile), 0);
    // Components 20, 31 and 9, two of them odd, so that halving shows truncation: 15.5 becomes 15
    // and 4.5 becomes 4.
    const int m = MakeObject(4, 4, [](int, int) { return (20u << 10) | (31u << 5) | 9u; });
    Clear();
    oxDraw::DrawRotateFloor(0, 0, 4, 4, 0, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, m, 0, 0, 4, 4);
    EXPECT_EQ(Px(1, 1), (10u << 10) | (15u << 5) | 4u);
}

// The source is a single colour in the first three drawings, so that tint and empty rows can be
// told apart from the mapping, which gets a numbered picture of its own afterwards.
TEST_F(Rotation, FloorZoomGrowsPerRowAndFactorsStayInTheirChannel) {
    const uint32_t colour = (20u << 11) | (63u << 5) | 31u;
    const int n = MakeObject(8, 8, [&](int, int) { return colour; });
    // Vertical zoom -0.5, -0.25, 0, 0.25, ...: only row 2, at zoom 0, has no picture.
    oxDraw::DrawRotateFloor(0, 0, 16, 8, 0, 1.0f, 0.0f, -0.5f, 0.25f, 2.0f, 0.0f, -1.0f, n, 0, 0, 8, 8);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(Px(3, y), y == 2 ? kBackground : 0xF800u) << y;  // red 40 held at 31, green 0, blue -31 held at 0
    // Factors halve: components truncate.
    Clear();
    oxDraw::DrawRotateFloor(0, 0, 16, 8, 0, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, NAN, n, 0, 0, 8, 8);
    // Red 20 halves to 10. Green 63 is split to 31 and halves to 15, put at bit 6 because a 5-bit
    // value fills the top of the 6-bit field. The NAN factor leaves blue at 0.
    EXPECT_EQ(Px(0, 0), (10u << 11) | (15u << 6));
    // A pixel tinted to 0 is drawn black; only source pixels of 0 are skipped.
    Clear();
    oxDraw::DrawRotateFloor(0, 0, 16, 8, 0, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, n, 0, 0, 8, 8);
    EXPECT_EQ(Px(3, 3), 0u);
    // The zoom grows down the rectangle: row 6 at zoom 4 shows row |6 - 0| / 4 = 1 of the tile.
    const int m = Numbered(8, 8);
    Clear();
    oxDraw::DrawRotateFloor(0, 0, 8, 8, 0, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, m, 0, 0, 8, 8);
    // Column 5 is untouched because the horizontal zoom stays at 1, and the source is as large as
    // the rectangle, so both offsets are 0.
    EXPECT_EQ(Px(5, 6), Split565(Numbered(8, 5, 1)));
    // The rows above the clip rectangle still grow the zoom.
    const auto whole = Pixels();
    // The first visible row is now 5, where the vertical zoom must be 1 + 5 * 0.5 = 3.5. Starting
    // the growth at the clip edge would give 1 there.
    oxDraw::SetClip(0, 5, width, height);
    Clear();
    oxDraw::DrawRotateFloor(0, 0, 8, 8, 0, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, m, 0, 0, 8, 8);
    for (int y = 5; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(x, y), whole[y * width + x]) << x << "," << y;
}

// The zoom variants' mapping as the rule states it, with the accumulators in
// closed form: the source pixel (u, v) that destination pixel (i, j) of a
// dw x dh rectangle shows; false for none.
struct ZoomRule {
    // Chooses what happens outside the source: with true, positions are mirrored at 0 and
    // repeated; with false, they show nothing.
    bool repeats;
    int dw, dh, sw, sh, angle;
    // Offsets that centre the source, in whole pixels, subtracted before the zoom is divided out.
    // The caller supplies them because the two zoom variants compute them differently.
    int64_t ox, oy;
    // Sines are integers scaled by 360, so U and V are positions in 360ths of a pixel. Two
    // truncations toward zero follow, one on dividing by 360 and one on dividing by the zoom, and
    // merging them would change results near 0. The angle is used as an index and must already be
    // in 0..359, and neither zoom may be 0.
    bool Source(int i, int j, double zx, double zy, int* u, int* v) const {
        const int64_t S = oxDraw::EFFECTS.sine[angle], C = oxDraw::EFFECTS.sine[angle + 90];
        const int64_t hw = dw >> 1, hh = dh >> 1;
        const int64_t U = 360 * hw + (i - hw) * C - (j - hh) * S, V = 360 * hh + (i - hw) * S + (j - hh) * C;
        const auto a = static_cast<int64_t>(std::trunc(static_cast<double>(U / 360 - ox) / zx));
        const auto b = static_cast<int64_t>(std::trunc(static_cast<double>(V / 360 - oy) / zy));
        // The absolute value is taken before the remainder, which gives the mirror image at 0 and
        // keeps the result inside the source for negative positions.
        if (repeats) {
            *u = static_cast<int>(std::abs(a) % sw), *v = static_cast<int>(std::abs(b) % sh);
            return true;
        }
        *u = static_cast<int>(a), *v = static_cast<int>(b);
        // Tested after truncation, so a quotient between -1 and 0 counts as column or row 0 and is
        // drawn.
        return a >= 0 && a < sw && b >= 0 && b < sh;
    }
};

// Negative zooms are zooms: each variant draws what its rule gives, and a
// floor whose zoom grows through 0 shows a ceiling above that row.
TEST_F(Rotation, NegativeZoomsFollowTheRuleAndAFloorThroughZeroShowsACeiling) {
    constexpr int sw = 13, sh = 9, x1 = 5, y1 = 4, dw = 120, dh = 90;
    const int n = Numbered(sw, sh);
    oxDraw::SetClip(10, 0, width, 80);  // cuts the left and bottom of the rectangle
    // Counts pixels that differ from the rule. The zoom is asked for by row because a floor
    // changes it on the way down, and the colour function is applied after the mapping, so one
    // check serves plain and tinted drawings.
    auto expect = [&](const ZoomRule& rule, auto zoomOfRow, auto colour) {
        return Mismatches([&](int x, int y) {
            const int i = x - x1, j = y - y1;
            if (x < 10 || y >= 80 || i < 0 || i >= dw || j < 0 || j >= dh) return kBackground;
            const auto [zx, zy] = zoomOfRow(j);
            int u = 0, v = 0;
            // A zoom of 0 is caught before Source is called, which would divide by it; such a row
            // shows background.
            if (zx == 0 || zy == 0 || !rule.Source(i, j, zx, zy, &u, &v)) return kBackground;
            return colour(Numbered(sw, u, v));
        });
    };
    const auto same = [](uint32_t p) { return p; };
    for (int angle : {0, 37, 200})
        for (float zoom : {-1.5f, -0.7f, -3.0f}) {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", zoom " + std::to_string(zoom));
            const auto fixed = [&](int) { return std::pair<double, double>(zoom, zoom); };
            Clear();
            ASSERT_EQ(oxDraw::DrawRotateZoom(x1, y1, x1 + dw, y1 + dh, angle, zoom, n, 0, 0, sw, sh), 1);
            // The plain zoom centres the zoomed size, which is negative for a negative zoom: 13 *
            // -1.5 truncates to -19, and (120 + 19) >> 1 gives 69.
            const int64_t oxz = (dw - static_cast<int64_t>(std::trunc(sw * static_cast<double>(zoom)))) >> 1;
            const int64_t oyz = (dh - static_cast<int64_t>(std::trunc(sh * static_cast<double>(zoom)))) >> 1;
            EXPECT_EQ(expect(ZoomRule{false, dw, dh, sw, sh, angle, oxz, oyz}, fixed, same), 0);
            Clear();
            ASSERT_EQ(oxDraw::DrawRotateZoomTile(x1, y1, x1 + dw, y1 + dh, angle, zoom, n, 0, 0, sw, sh), 1);
            // The tiling zoom centres the unzoomed source instead, so its offsets are (120 - 13)
            // >> 1 = 53 and (90 - 9) >> 1 = 40 whatever the zoom.
            EXPECT_EQ(expect(ZoomRule{true, dw, dh, sw, sh, angle, (dw - sw) >> 1, (dh - sh) >> 1}, fixed, same), 0);
        }
    // Zooms -1 + j / 32 (exact in single precision): 0 at row 32, the horizon.
    const float dz = 1.0f / 32;
    const float factor[3] = {0.5f, 0.75f, 1.0f};
    // No clamp is needed here: the factors lie within 0..1, so a component cannot leave 0..31.
    const auto tint = [&](uint32_t p) {
        const uint8_t* c = oxDraw::EFFECTS.split[p];
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch)
            out |= static_cast<uint32_t>(std::trunc(c[ch] * static_cast<double>(factor[ch]))) << DRAW.pf.shift5[ch];
        return out;
    };
    for (int angle : {0, 37, 200}) {
        SCOPED_TRACE("floor at angle " + std::to_string(angle));
        Clear();
        ASSERT_EQ(oxDraw::DrawRotateFloor(x1, y1, x1 + dw, y1 + dh, angle, -1.0f, dz, -1.0f, dz, factor[0], factor[1],
                                          factor[2], n, 0, 0, sw, sh),
                  1);
        // Repeats the row-by-row addition, rounding to single precision after each step. With
        // steps of 1/32 the sums are exact, so row 32 arrives at exactly 0 and not merely close to
        // it.
        const auto rowZoom = [&](int j) {
            float z = -1.0f;
            for (int k = 0; k < j; ++k) z = static_cast<float>(static_cast<double>(z) + dz);
            return std::pair<double, double>(z, z);
        };
        EXPECT_EQ(expect(ZoomRule{true, dw, dh, sw, sh, angle, (dw - sw) >> 1, (dh - sh) >> 1}, rowZoom, tint), 0);
        // The ceiling is there, the horizon row is not.
        EXPECT_NE(Px(x1 + 60, y1 + 10), kBackground);
        // Row 32 is 4 + 32 = 36 on the screen, inside the clip, so the background here comes from
        // the zoom of 0 and not from clipping.
        EXPECT_EQ(Px(x1 + 60, y1 + 32), kBackground);
    }
}

// Every operation draws at every instruction-set level what the scalar rule
// draws: sources of power-of-two and other sizes, zooms that the lanes
// multiply by and ones they must divide by, floors whose depth grows as a
// game's does and through 0, the rectangle clipped on two sides.
TEST_F(Rotation, EveryLevelDrawsWhatTheScalarRuleDraws) {
    using platform::cpu::Simd;
    std::mt19937 rng(5);
    // About three pixels in ten are 0, and the rest lie in 1..0xFFFF, so undrawn pixels fall
    // irregularly among the lanes.
    auto picture = [&](int, int) -> uint32_t { return rng() % 10 < 3 ? 0u : 1 + rng() % 0xFFFF; };
    // In 64 x 32 a remainder could be taken by masking; 37 x 23 needs a real one.
    const struct {
        int n, w, h;
    } sources[] = {{MakeObject(64, 32, picture), 64, 32}, {MakeObject(37, 23, picture), 37, 23}};
    using Draw = int (*)(int angle, int n, int w, int h);
    const struct {
        const char* what;
        Draw draw;
    } calls[] = {
        {"rotate", [](int a, int n, int w, int h) { return oxDraw::DrawRotate(-30, -20, 350, 260, a, n, 0, 0, w, h); }},
        {"tile", [](int a, int n, int w, int h) { return oxDraw::DrawRotateTile(-30, -20, 350, 260, a, n, 0, 0, w, h); }},
        {"zoom 1.7", [](int a, int n, int w, int h) { return oxDraw::DrawRotateZoom(-30, -20, 350, 260, a, 1.7f, n, 0, 0, w, h); }},
        {"zoom -0.7", [](int a, int n, int w, int h) { return oxDraw::DrawRotateZoom(-30, -20, 350, 260, a, -0.7f, n, 0, 0, w, h); }},
        {"zoom tile 0.3", [](int a, int n, int w, int h) { return oxDraw::DrawRotateZoomTile(-30, -20, 350, 260, a, 0.3f, n, 0, 0, w, h); }},
        {"zoom tile 3", [](int a, int n, int w, int h) { return oxDraw::DrawRotateZoomTile(-30, -20, 350, 260, a, 3.0f, n, 0, 0, w, h); }},
        {"zoom tile 3e-6", [](int a, int n, int w, int h) { return oxDraw::DrawRotateZoomTile(-30, -20, 350, 260, a, 3e-6f, n, 0, 0, w, h); }},
        {"floor", [](int a, int n, int w, int h) {
             // Both zooms start at 0.5 and grow by 0.004 a row, so no two rows share a zoom and
             // anything prepared for one row is out of date on the next.
             return oxDraw::DrawRotateFloor(-30, -20, 350, 260, a, 0.5f, 0.004f, 0.5f, 0.004f, 0.9f, 0.8f, 1.0f, n, 0, 0, w, h);
         }},
        {"floor through 0", [](int a, int n, int w, int h) {
             // The horizontal zoom reaches exactly 0 at row 128, which is screen row 108 and
             // inside the clip. The vertical one changes sign between rows 84 and 85 without being
             // exactly 0, so both kinds of crossing occur.
             return oxDraw::DrawRotateFloor(-30, -20, 350, 260, a, -1.0f, 1.0f / 128, -0.6f, 0.0071f, 0.5f, 1.0f, 0.3f, n, 0, 0, w, h);
         }},
    };
    oxDraw::SetClip(10, 5, 300, 230);
    const Simd widest = platform::cpu::Available();
    for (const auto& call : calls)
        for (const auto& src : sources)
            for (int angle : {0, 37, 90, 200, 323}) {
                SCOPED_TRACE(std::string(call.what) + ", " + std::to_string(src.w) + " x " + std::to_string(src.h) +
                             ", angle " + std::to_string(angle));
                // Filled by the scalar pass, which must therefore stay first in the list of
                // levels; the wider levels are compared with it.
                std::vector<uint32_t> rule;
                for (Simd level : {Simd::Scalar, Simd::Sse2, Simd::Avx2}) {
                    if (level > widest) break;
                    platform::cpu::LimitSimdForTest(level);
                    Clear();
                    EXPECT_EQ(call.draw(angle, src.n, src.w, src.h), 1);
                    if (level == Simd::Scalar) rule = Pixels();
                    else EXPECT_EQ(Differences(Pixels(), rule), 0) << platform::cpu::NameOf(level);
                }
                // Guards against a false success: two levels that both drew nothing would agree,
                // so more than 100 drawn pixels are required.
                EXPECT_GT(std::count_if(rule.begin(), rule.end(), [](uint32_t p) { return p != kBackground; }), 100);
            }
    platform::cpu::LimitSimdForTest(Simd::Avx2);
}

TEST_F(Rotation, BadArgumentsAreRefusedOrBroughtIntoRange) {
    const int n = Numbered(10, 10);
    // Angles outside 0..359 are taken modulo 360.
    oxDraw::DrawRotate(0, 0, 30, 30, 10, n, 0, 0, 10, 10);
    const auto ten = Pixels();
    // INT_MIN is -128 modulo 360 and INT_MAX is 127, so adding 138 to one and taking 117 from the
    // other both give 10. The reduction has to work without negating or adding to the extremes
    // carelessly.
    for (int angle : {370, -350, 3610, INT_MIN + 138, INT_MAX - 117}) {  // the last two are 10 degrees too
        Clear();
        EXPECT_EQ(oxDraw::DrawRotate(0, 0, 30, 30, angle, n, 0, 0, 10, 10), 1);
        EXPECT_EQ(Differences(Pixels(), ten), 0) << angle;
    }
    Clear();
    const auto untouched = Pixels();
    // Two kinds of call that draw nothing: a refused argument returns 0, while an empty or
    // inverted rectangle is a valid request with no pixels and returns 1.
    struct {
        const char* what;
        int result;
        int (*call)(int n);
    } cases[] = {
        {"zoom 0", 0, [](int n) { return oxDraw::DrawRotateZoom(0, 0, 30, 30, 5, 0.0f, n, 0, 0, 10, 10); }},
        {"zoom NaN", 0, [](int n) { return oxDraw::DrawRotateZoomTile(0, 0, 30, 30, 5, NAN, n, 0, 0, 10, 10); }},
        {"tile zoom 0", 0, [](int n) { return oxDraw::DrawRotateZoomTile(0, 0, 30, 30, 5, 0.0f, n, 0, 0, 10, 10); }},
        {"tile zoom -0", 0, [](int n) { return oxDraw::DrawRotateZoomTile(0, 0, 30, 30, 5, -0.0f, n, 0, 0, 10, 10); }},
        {"source past the right", 0, [](int n) { return oxDraw::DrawRotate(0, 0, 30, 30, 5, n, 0, 0, 11, 10); }},
        {"source left of 0", 0, [](int n) { return oxDraw::DrawRotateTile(0, 0, 30, 30, 5, n, -1, 0, 10, 10); }},
        {"source below", 0, [](int n) { return Floor(0, 0, 30, 30, 5, n, 0, 2, 10, 11); }},
        {"empty source", 1, [](int n) { return oxDraw::DrawRotateTile(0, 0, 30, 30, 5, n, 4, 4, 4, 9); }},
        {"inverted source", 1, [](int n) { return oxDraw::DrawRotate(0, 0, 30, 30, 5, n, 9, 0, 1, 10); }},
        {"object -1", 0, [](int) { return oxDraw::DrawRotate(0, 0, 30, 30, 5, -1, 0, 0, 10, 10); }},
        {"object 512", 0, [](int) { return oxDraw::DrawRotate(0, 0, 30, 30, 5, 512, 0, 0, 10, 10); }},
        {"free object", 0, [](int) { return oxDraw::DrawRotate(0, 0, 30, 30, 5, 300, 0, 0, 10, 10); }},
        {"inverted destination", 1, [](int n) { return oxDraw::DrawRotate(30, 30, 0, 0, 5, n, 0, 0, 10, 10); }},
    };
    for (auto c : cases) {
        EXPECT_EQ(c.call(n), c.result) << c.what;
        EXPECT_EQ(Differences(Pixels(), untouched), 0) << c.what;
        // Each early return must leave the source object unlocked, or later calls on it would
        // fail.
        EXPECT_FALSE(Object(n)->locked) << c.what;
    }
}

TEST_F(Rotation, AFailedLockDrawsNothingAndLeavesNothingLocked) {
    const int n = Numbered(10, 10);
    void* bits = nullptr;
    int pitch = 0;
    // The test holds the back buffer's lock itself, so the lock inside the drawing call fails.
    ASSERT_EQ(platform::Lock(Back(), &bits, &pitch), DD_OK);
    for (const NamedOp& op : kOps) {
        // The source may already be locked when the back buffer refuses, so a call that gives up
        // has to release it again.
        EXPECT_EQ(op.op(0, 0, 20, 20, 30, n, 0, 0, 10, 10), 0) << op.name;
        EXPECT_FALSE(Object(n)->locked) << op.name;
    }
    platform::Unlock(Back());
    // Clipped away entirely: 1 without locking anything.
    ASSERT_EQ(platform::Lock(Back(), &bits, &pitch), DD_OK);
    EXPECT_EQ(oxDraw::DrawRotate(-100, 0, -50, 20, 30, n, 0, 0, 10, 10), 1);
    platform::Unlock(Back());
}

// Whatever the rectangles, angles and zooms, nothing is written outside the
// clip rectangle (and the sanitizer build checks that nothing is read
// outside the object).
TEST_F(Rotation, NoArgumentsDrawOutsideTheClipRectangle) {
    const int n = Numbered(16, 16);
    oxDraw::SetClip(20, 10, 200, 150);
    // The ends of int, values whose products with a 360-scaled sine pass 32 bits, and ordinary
    // ones; used as both coordinates, they also give inverted rectangles.
    const int far[] = {INT_MIN, -5000000, -17, 0, 7, 100, 5000000, INT_MAX};
    const float zooms[] = {1e-30f, 0.3f, 1.7f, 1e30f, INFINITY};
    int calls = 0;
    for (int a : far)
        for (int b : far)
            for (float z : zooms) {
                // Mixing the two coordinates gives angles of either sign over the whole range of
                // int without a further loop.
                const int angle = a ^ b;
                oxDraw::DrawRotate(a, b, b, a, angle, n, 0, 0, 16, 16);
                // Halved before the sign is changed, because -INT_MIN does not fit in an int.
                oxDraw::DrawRotate(-(a / 2), b, a / 2, 300, angle, n, 3, 0, 16, 9);
                oxDraw::DrawRotateTile(b, a / 3, a, 200, angle, n, 0, 5, 7, 16);
                oxDraw::DrawRotateZoom(a, -(b / 2), 250, b / 2, angle, z, n, 0, 0, 16, 16);
                oxDraw::DrawRotateZoomTile(0, 0, a, b, angle, z, n, 1, 1, 15, 15);
                // The zoom and its growth take the extreme values too, the vertical zoom with the
                // opposite sign, and the factors include negative and infinite ones.
                oxDraw::DrawRotateFloor(-(b / 2), a, b / 2, 400, angle, z, z, -z, 1e-3f, 3.0f, -2.0f, z, n, 0, 0, 16,
                                        16);
                calls += 6;
            }
    // Eight values for each coordinate, five zooms and six calls make 1920; the count proves the
    // loops ran in full.
    EXPECT_EQ(calls, 8 * 8 * 5 * 6);
    // The screen is never cleared between the calls, so a stray pixel from one of them is still
    // there unless another call painted background over it; one scan at the end serves them all.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 20 || x >= 200 || y < 10 || y >= 150) {
                ASSERT_EQ(Px(x, y), kBackground) << x << "," << y;
            }
}

// ---- tunnel ----

constexpr int kMapW = 21, kMapH = 15;  // the map of the motion cases

class Tunnel : public motiontest::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        // TUNNEL is global and keeps the map of the previous test, so it is marked as not built;
        // the check that drawing without a map is refused depends on this.
        TUNNEL.built = 0;
    }
    // Row first, then column, the opposite order to the (x, y) used for pixels.
    static oxDraw::TunnelEntry Entry(int i, int j) { return TUNNEL.map[i * TUNNEL.mapWidth + j]; }
    // Packs each entry into one number, u in the low 16 bits and v in the high 16, so whole maps
    // can be compared and kept while TUNNEL.map is overwritten.
    static std::vector<uint32_t> Map() {
        std::vector<uint32_t> m;
        for (int k = 0; k < TUNNEL.mapWidth * TUNNEL.mapHeight; ++k)
            m.push_back(TUNNEL.map[k].u | static_cast<uint32_t>(TUNNEL.map[k].v) << 16);
        return m;
    }
};

TEST_F(Tunnel, DefaultsPutTheCentreInTheMiddleWithEightDivisions) {
    // These are the values that -1 stands for on a 41 x 30 map: centre 41 / 2 = 20 and 30 / 2 =
    // 15, and 8 divisions.
    ASSERT_EQ(oxDraw::MakeTunnel(64, 32, 41, 30, 20, 15, 8, 0, 0, 1), 1);
    const auto explicitMap = Map();
    ASSERT_EQ(oxDraw::MakeTunnel(64, 32, 41, 30, -1, -1, -1, 0, 0, 1), 1);
    EXPECT_EQ(Map(), explicitMap);
    // Two is the smallest number of divisions. It must give a different map from eight, or the
    // comparison in the loop below would prove nothing.
    ASSERT_EQ(oxDraw::MakeTunnel(64, 32, 41, 30, -1, -1, 2, 0, 0, 1), 1);
    const auto two = Map();
    EXPECT_NE(two, explicitMap);
    // -1 alone means the default; other values below 2 are raised to 2, even the negative -5.
    for (int divisions : {0, 1, -5}) {
        oxDraw::MakeTunnel(64, 32, 41, 30, -1, -1, divisions, 0, 0, 1);
        EXPECT_EQ(Map(), two) << divisions;
    }
}

TEST_F(Tunnel, TheFourAxisDirectionsSpreadTheAngleOverTheTextureWidth) {
    // W = 90: right 0, left trunc(45), below trunc(22.5), above 90 + trunc(-22.5).
    for (int rule = 0; rule <= 5; ++rule) {
        ASSERT_EQ(oxDraw::MakeTunnel(90, 50, 41, 31, 20, 15, -1, 0, 0, rule), 1);
        EXPECT_EQ(Entry(15, 30).u, 0) << rule;
        EXPECT_EQ(Entry(15, 3).u, 45) << rule;
        EXPECT_EQ(Entry(28, 20).u, 22) << rule;
        // Truncation comes before the wrap: -22.5 becomes -22, then 90 - 22 = 68. Rounding down
        // would give 67.
        EXPECT_EQ(Entry(2, 20).u, 68) << rule;
    }
}

TEST_F(Tunnel, DepthRuleZeroFallsOffAsOneOverTheDistance) {
    const int w = 64, h = 48;
    ASSERT_EQ(oxDraw::MakeTunnel(w, h, 60, 40, -1, -1, -1, 0, 0, 0), 1);
    // k depends on texture height and the default eight divisions, and r is the distance from the
    // map's corner to its centre at (30, 20), where v is therefore 0.
    const double k = h / (2 * std::tan(3.141592653589793 / 8 / 2)), r = std::sqrt(30.0 * 30 + 20.0 * 20);
    for (auto [i, j] : {std::pair{20, 31}, {20, 45}, {3, 30}, {39, 0}, {27, 38}}) {
        const double e = std::hypot(j - 30, i - 20);
        const double v = std::fmod(std::fmod(k / 32 * (r / e - 1), h) + h, h);
        // The entry is a truncated integer and the formula is not, hence the tolerance of 1. The
        // centre itself is not among the points, as e would be 0 there.
        EXPECT_NEAR(Entry(i, j).v, v, 1.0) << i << "," << j;
    }
}

TEST_F(Tunnel, EveryEntryLiesInsideTheTextureIncludingTheCentreAndItsAxes) {
    for (int motion = 0; motion <= 5; ++motion)
        for (int measure = 0; measure <= 6; ++measure)
            for (int rule = 0; rule <= 5; ++rule)
                for (auto [w, h, cx, cy] : {std::tuple{37, 23, -1, -1}, {1, 1, 0, 0}, {65535, 3, 12, 8}}) {
                    ASSERT_EQ(oxDraw::MakeTunnel(w, h, 13, 9, cx, cy, 3, motion, measure, rule), 1);
                    for (int k = 0; k < 13 * 9; ++k)
                        ASSERT_TRUE(TUNNEL.map[k].u < w && TUNNEL.map[k].v < h)
                            << motion << " " << measure << " " << rule << " entry " << k;
                }
}

TEST_F(Tunnel, MotionsMoveTheCentreByRowAndColumn) {
    // With 360 columns in the texture, u is simply the angle in whole degrees.
    const int w = 360;
    // Closed forms of a centre that is moved step by step. Under motion 1 it is at row 14 - i, so
    // dy = i - (14 - i) = 2 * i - 14. The limits in motions 3 and 4 are not reached here, as the
    // map has 15 rows and 21 columns.
    struct {
        int motion;
        int (*dx)(int i, int j);
        int (*dy)(int i, int j);
    } cases[] = {
        {0, [](int, int j) { return j - kMapW / 2; }, [](int i, int) { return i - kMapH / 2; }},
        {1, [](int, int j) { return j - kMapW / 2; }, [](int i, int) { return 2 * i + 1 - kMapH; }},
        {2, [](int, int j) { return 2 * j + 1 - kMapW; }, [](int i, int) { return i - kMapH / 2; }},
        {3, [](int i, int j) { return j - std::max(kMapW - 1 - i, 0); }, [](int i, int) { return i - kMapH / 2; }},
        {4, [](int i, int j) { return j - std::min(i + 1, kMapW); }, [](int i, int) { return i - kMapH / 2; }},
    };
    for (auto c : cases) {
        ASSERT_EQ(oxDraw::MakeTunnel(w, 10, kMapW, kMapH, -1, -1, -1, c.motion, 0, 0), 1);
        for (int i = 0; i < kMapH; ++i)
            for (int j = 0; j < kMapW; ++j) {
                const int u = static_cast<int>(std::atan2(c.dy(i, j), c.dx(i, j)) * (w / (2 * 3.141592653589793)));
                // Angles above the centre are negative and wrap by one texture width. Where both
                // distances are 0, atan2 gives 0.
                ASSERT_EQ(Entry(i, j).u, (u + w) % w) << "motion " << c.motion << " at " << i << "," << j;
            }
    }
}

TEST_F(Tunnel, DrawingLooksTheOffsetTextureUpForEveryMapPixel) {
    // The pixels around the texture hold 0x1234, so a look-up that wrapped at the object's size
    // would bring that value onto the screen.
    const int w = 64, h = 32;
    // The object is larger than the texture; only its top-left w x h is used.
    const int n = MakeObject(70, 40, [&](int x, int y) { return x < w && y < h ? Numbered(w, x, y) : 0x1234u; });
    ASSERT_EQ(oxDraw::MakeTunnel(w, h, 50, 40, -1, -1, -1, 0, 0, 1), 1);
    // Each offset is paired with the equivalent shift inside the texture: -h - 2 is -34, which is
    // 30 modulo 32. The ends of int are included because adding them to an entry before reducing
    // them would overflow.
    struct {
        int uo, vo;   // offsets given
        int du, dv;   // the shift they amount to
    } cases[] = {{0, 0, 0, 0}, {0, h, 0, 0}, {w, 0, 0, 0}, {3, 5, 3, 5}, {5 * w + 1, 7 * h + 2, 1, 2},
                 {-1, -h - 2, w - 1, h - 2}, {INT_MIN, INT_MAX, (INT_MIN % w + w) % w, INT_MAX % h}};
    for (auto c : cases) {
        Clear();
        ASSERT_EQ(oxDraw::DrawTunnel(5, 7, c.uo, c.vo, n), 1);
        EXPECT_EQ(Mismatches([&](int x, int y) {
                      const int i = y - 7, j = x - 5;
                      if (i < 0 || i >= 40 || j < 0 || j >= 50) return kBackground;
                      const oxDraw::TunnelEntry e = Entry(i, j);
                      return Numbered(w, (e.u + c.du) % w, (e.v + c.dv) % h);
                  }),
                  0)
            << c.uo << "," << c.vo;
    }
}

TEST_F(Tunnel, BlackTexturePixelsAreDrawnAndTheMapIsCutToTheBackBuffer) {
    // Unlike the rotations, the tunnel has no transparent value, so an all-zero texture must cover
    // the background.
    const int n = MakeObject(16, 16, [](int, int) { return 0u; });
    ASSERT_EQ(oxDraw::MakeTunnel(16, 16, 30, 20, -1, -1, -1, 0, 0, 0), 1);
    // Only 10 x 5 of the 30 x 20 map fits in this corner; the pixel just left of it must stay
    // untouched.
    ASSERT_EQ(oxDraw::DrawTunnel(width - 10, height - 5, 0, 0, n), 1);
    EXPECT_EQ(Px(width - 1, height - 1), 0u);
    EXPECT_EQ(Px(width - 10, height - 5), 0u);
    EXPECT_EQ(Px(width - 11, height - 1), kBackground);
    // The first position leaves a 5 x 5 piece in the top left corner. The others are entirely off
    // the screen, (-30, 0) by exactly the map's width, and count as success with nothing to draw.
    for (auto [x, y] : {std::pair{-25, -15}, {INT_MIN, INT_MAX}, {INT_MAX, 0}, {-30, 0}})
        EXPECT_EQ(oxDraw::DrawTunnel(x, y, 0, 0, n), 1);
    EXPECT_EQ(Px(4, 4), 0u);   // from (-25, -15)
    EXPECT_EQ(Px(5, 5), kBackground);
}

TEST_F(Tunnel, BadBuildsAreRefusedAndKeepThePreviousMap) {
    const int n = Numbered(20, 20);
    EXPECT_EQ(oxDraw::DrawTunnel(0, 0, 0, 0, n), 0);  // nothing built yet
    ASSERT_EQ(oxDraw::MakeTunnel(20, 20, 16, 12, -1, -1, -1, 0, 0, 0), 1);
    const auto map = Map();
    // The columns are texture width and height, map width and height, centre x and y, divisions,
    // motion, measure and rule. Most rows break a single limit, so each limit is tried by itself:
    // 307,201 x 1 has one entry more than 640 x 480, and 65536 is one more than a 16-bit size can
    // hold.
    const int refused[][10] = {
        {20, 20, 641, 480, -1, -1, -1, 0, 0, 0},  // 307,680 entries
        {20, 20, 307201, 1, -1, -1, -1, 0, 0, 0},
        {20, 20, 0, 12, -1, -1, -1, 0, 0, 0},
        {20, 20, 16, -1, -1, -1, -1, 0, 0, 0},
        {20, 20, INT_MAX, INT_MAX, -1, -1, -1, 0, 0, 0},
        {0, 20, 16, 12, -1, -1, -1, 0, 0, 0},
        {20, -3, 16, 12, -1, -1, -1, 0, 0, 0},
        {65536, 20, 16, 12, -1, -1, -1, 0, 0, 0},
        {20, 20, 16, 12, -1, -1, -1, 0, 7, 0},
        {20, 20, 16, 12, -1, -1, -1, 0, -1, 0},
        {20, 20, 16, 12, -1, -1, -1, 0, 0, 6},
    };
    for (const auto& a : refused) {
        EXPECT_EQ(oxDraw::MakeTunnel(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]), 0) << a[2];
        // Sizes and entries must both be the old ones. New sizes over an old map would make later
        // drawing read entries that do not belong together.
        EXPECT_EQ(TUNNEL.mapWidth, 16);
        EXPECT_EQ(TUNNEL.textureWidth, 20);
        EXPECT_EQ(Map(), map);
    }
    EXPECT_EQ(oxDraw::MakeTunnel(20, 20, 640, 480, -1, -1, -1, 0, 0, 0), 1);  // exactly the table
    // A texture larger than the object, a bad object, a held lock: 0, nothing drawn.
    ASSERT_EQ(oxDraw::MakeTunnel(21, 20, 16, 12, -1, -1, -1, 0, 0, 0), 1);
    EXPECT_EQ(oxDraw::DrawTunnel(0, 0, 0, 0, n), 0);
    ASSERT_EQ(oxDraw::MakeTunnel(20, 20, 16, 12, -1, -1, -1, 0, 0, 0), 1);
    EXPECT_EQ(oxDraw::DrawTunnel(0, 0, 0, 0, 511), 0);
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(platform::Lock(Back(), &bits, &pitch), DD_OK);
    EXPECT_EQ(oxDraw::DrawTunnel(0, 0, 0, 0, n), 0);
    EXPECT_FALSE(Object(n)->locked);
    platform::Unlock(Back());
    EXPECT_EQ(Px(0, 0), kBackground);
}

TEST_F(Tunnel, TexturesSmallerAndLargerThanTheMapDrawTheWrappedLookUp) {
    // A texture no larger than the drawn map is copied once turned by the
    // offsets; a larger one is looked up in place. Both give the rule's pixels,
    // also where the map is cut at the screen's edges and rows end in odd widths.
    struct Case {
        // Texture size, map size and position. The last two cases have the same texture on a map
        // of equal size and on one a single row shorter, which lie on either side of the choice
        // between the two methods.
        int w, h, mapW, mapH, x, y;
    } cases[] = {{16, 8, 37, 23, 5, 7},    {16, 8, 37, 23, -3, -2},   {13, 11, 61, 40, 300, 220},
                 {1, 1, 9, 5, 0, 0},       {64, 32, 50, 40, 5, 7},    {250, 100, 41, 30, 3, 2},
                 {37, 23, 37, 23, 10, 10}, {37, 23, 37, 22, 10, 10}};
    const int offsets[][2] = {{0, 0}, {5, 3}, {-1, -1}, {1000003, 77}};
    for (const Case& c : cases) {
        // Three columns and two rows more than the texture, so the object's row length differs
        // from the texture width and mixing them up gives wrong pixels.
        const int n = MakeObject(c.w + 3, c.h + 2,
                                 [&](int x, int y) { return x < c.w && y < c.h ? Numbered(c.w, x, y) : 0x1234u; });
        ASSERT_EQ(oxDraw::MakeTunnel(c.w, c.h, c.mapW, c.mapH, 3, -1, 5, 0, 1, 2), 1);
        for (const auto& o : offsets) {
            Clear();
            ASSERT_EQ(oxDraw::DrawTunnel(c.x, c.y, o[0], o[1], n), 1);
            // The offsets reduced to 0..size - 1 for either sign: with a 16 x 8 texture, 1000003
            // becomes 3 and -1 becomes 15.
            const int du = (o[0] % c.w + c.w) % c.w, dv = (o[1] % c.h + c.h) % c.h;
            EXPECT_EQ(Mismatches([&](int x, int y) {
                          const int i = y - c.y, j = x - c.x;
                          if (i < 0 || i >= c.mapH || j < 0 || j >= c.mapW) return kBackground;
                          const oxDraw::TunnelEntry e = Entry(i, j);
                          return Numbered(c.w, (e.u + du) % c.w, (e.v + dv) % c.h);
                      }),
                      0)
                << c.w << "x" << c.h << " texture, " << c.mapW << "x" << c.mapH << " map at " << c.x << "," << c.y
                << ", offsets " << o[0] << "," << o[1];
        }
        // Each case makes a new object, so the old one is given back once its offsets are done.
        oxDraw::ReleaseObject(n);
    }
}

// The map as the plain per-pixel rule builds it, one position after another
// with the centre moved as it goes: the reference for the fast build.
std::vector<uint32_t> ReferenceMap(int w, int h, int mapW, int mapH, int centreX, int centreY, int divisions,
                                   int motion, int measure, int rule) {
    // Turns a computed value into a texture index: infinities and NaN from divisions by 0 become
    // 0, other values are truncated toward zero and then wrapped. -22.5 with size 90 gives -22,
    // then 68.
    auto coordinate = [](double value, int size) -> uint32_t {
        if (!std::isfinite(value)) return 0;
        const int64_t r = oxDraw::TruncWide(value) % size;
        return static_cast<uint32_t>(r < 0 ? r + size : r);
    };
    int64_t cx = centreX == -1 ? mapW / 2 : centreX, cy = centreY == -1 ? mapH / 2 : centreY;
    // The default is replaced before the lower limit is applied, so -1 becomes 8 and not 2.
    const int n = std::max(divisions == -1 ? 8 : divisions, 2);
    // Three motions start the centre at an edge and ignore the position given. The steps below are
    // taken before use, so row 0 of motion 1 already has cy = mapH - 1.
    if (motion == 1) cy = mapH;
    if (motion == 3) cx = mapW;
    if (motion == 4) cx = 0;
    const double pi = 3.141592653589793;
    const double k = h / (2 * std::tan(pi / n / 2));
    std::vector<uint32_t> map;
    for (int i = 0; i < mapH; ++i) {
        if (motion == 1) cy -= 1;
        // Motion 2 moves within a row, so it begins again at the right edge for each row; the
        // others that move go once per row.
        if (motion == 2) cx = mapW;
        // Held at 0, so on a map with more rows than columns the centre stops at the left edge.
        if (motion == 3) cx = std::max<int64_t>(cx - 1, 0);
        if (motion == 4) cx = std::min<int64_t>(cx + 1, mapW);
        for (int j = 0; j < mapW; ++j) {
            if (motion == 2) cx -= 1;
            const int64_t dx = j - cx, dy = i - cy;
            const double ax = static_cast<double>(std::llabs(dx)), ay = static_cast<double>(std::llabs(dy));
            // The distance is narrowed to float on purpose. The maps are compared for equality,
            // and keeping double precision here could move a truncated entry by one. Measure 6
            // takes the centre's column as the distance, the same for all columns of a row unless
            // the centre moves.
            const float e = measure == 0   ? static_cast<float>(std::sqrt(static_cast<double>(dx) * dx +
                                                                          static_cast<double>(dy) * dy))
                            : measure == 1 ? static_cast<float>(std::max(ax, ay))
                            : measure == 2 ? static_cast<float>((ax + ay) / 2.0)
                            : measure == 3 ? static_cast<float>(std::min(ax, ay))
                            : measure == 4 ? static_cast<float>(ax)
                            : measure == 5 ? static_cast<float>(ay)
                                           : static_cast<float>(cx);
            // Also narrowed to float. Rules 1 and 2 add 1 to their divisor and cannot divide by 0;
            // rules 3 to 5 can, on the axes or at the centre, and the resulting infinity ends as
            // depth 0 in coordinate.
            float d = rule == 0   ? static_cast<float>(k / 32)
                      : rule == 1 ? static_cast<float>(k / ((ay + 1) / 10.0))
                      : rule == 2 ? static_cast<float>(k / ((ax + 1) / 10.0))
                      : rule == 3 ? static_cast<float>(k / std::max(ax, ay))
                      : rule == 4 ? static_cast<float>(k / ((ax + ay) / 2.0))
                                  : static_cast<float>(k / std::min(ax, ay));
            if (d < 0) d = -d;
            const double u = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * (w / (2 * pi));
            // Recomputed from the centre's present position, so under a motion the depth shifts
            // together with the centre.
            const double corner = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
            // Multiplied first and divided last. Where e is 0 the result is infinite or NaN, which
            // coordinate turns into 0.
            const double v = static_cast<double>(d) * (corner - e) / e;
            map.push_back(coordinate(u, w) | coordinate(v, h) << 16);
        }
    }
    return map;
}

TEST_F(Tunnel, TheBuildGivesThePlainRulesMapForEveryMotionMeasureAndRule) {
    // Every combination on a small map with the centre inside, outside and
    // at the defaults; then full-size maps, built on several threads.
    struct Case {
        int w, h, mapW, mapH, cx, cy, divisions;
    };
    // The second centre lies below its 17-row map and the third to the left of column 0, where dx
    // never changes sign. Each case runs through 6 * 7 * 6 = 252 combinations.
    const Case small[] = {{256, 256, 33, 21, -1, -1, -1}, {37, 23, 40, 17, 5, 30, 3}, {65535, 3, 29, 19, -70, 4, 12}};
    for (const Case& c : small)
        for (int motion = 0; motion <= 5; ++motion)
            for (int measure = 0; measure <= 6; ++measure)
                for (int rule = 0; rule <= 5; ++rule) {
                    ASSERT_EQ(oxDraw::MakeTunnel(c.w, c.h, c.mapW, c.mapH, c.cx, c.cy, c.divisions, motion, measure,
                                                 rule),
                              1);
                    ASSERT_EQ(Map(), ReferenceMap(c.w, c.h, c.mapW, c.mapH, c.cx, c.cy, c.divisions, motion, measure,
                                                  rule))
                        << c.w << "x" << c.h << " motion " << motion << " measure " << measure << " rule " << rule;
                }
    // Texture size, then motion, measure and rule. Six chosen combinations cover motions 0 to 4
    // and all six rules, because the full set at 640 x 480 would take far longer.
    const int large[][5] = {{256, 256, 0, 0, 0}, {256, 128, 1, 1, 1}, {200, 300, 2, 6, 2},
                            {512, 256, 3, 3, 5}, {128, 256, 4, 2, 3}, {256, 256, 0, 5, 4}};
    for (const auto& a : large) {
        ASSERT_EQ(oxDraw::MakeTunnel(a[0], a[1], 640, 480, -1, -1, -1, a[2], a[3], a[4]), 1);
        ASSERT_EQ(Map(), ReferenceMap(a[0], a[1], 640, 480, -1, -1, -1, a[2], a[3], a[4]))
            << "640 x 480, motion " << a[2] << " measure " << a[3] << " rule " << a[4];
    }
    // Odd sizes: bands of unequal height.
    ASSERT_EQ(oxDraw::MakeTunnel(300, 200, 613, 397, 100, -1, 5, 0, 0, 1), 1);
    EXPECT_EQ(Map(), ReferenceMap(300, 200, 613, 397, 100, -1, 5, 0, 0, 1));
}

}  // namespace

// ---- the vector kernels against their rule ----

namespace {

using oxDraw::rotate::Mapping;
using oxDraw::rotate::RotateRow;

// A random row of width n: source and offsets of ordinary sizes (powers of
// two among them), positions near 0 (truncation toward zero), ordinary ones
// and near the lanes' limit, any angle, zooms of every sign and size: floats
// (which the lanes may multiply by their reciprocals, quotients landing on
// integers among them) and doubles that are not floats.
RotateRow RandomRow(std::mt19937& rng, int n) {
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    // Some values appear both as double and as float: 1.7 cannot be held exactly in single
    // precision while 1.7f can, and the two may take different ways through the lanes.
    static const double zooms[] = {1.0, 2.0, 0.5, 1.7, 0.3, 3.25, 1e-12, 1e12, -1.0, -2.0, -0.5, -1.7, -0.3, -1e-12, -1e12,
                                   1.7f, 0.3f, -0.3f, 3.0f, -3.0f, 0.1f, 1.0f / 3, 7.0f, 1e-40f, 16777215.0f, 16777216.0f,
                                   -16777215.0f};
    // A listed special value, a depth from 0.5 to 3.7 as a floor would have, or a random float. In
    // the last kind an integer of at most 2^24 is scaled by a power of two, so the conversion to
    // float loses nothing.
    auto zoom = [&]() -> double {
        switch (pick(0, 2)) {
            case 0: return zooms[pick(0, std::size(zooms) - 1)];
            case 1: return static_cast<float>(0.5 + 0.004 * static_cast<double>(pick(0, 800)));  // a floor's depths
            default: return static_cast<float>(std::ldexp(static_cast<double>(pick(1, 1 << 24)), static_cast<int>(pick(-26, 2))) *
                                               (pick(0, 1) ? 1 : -1));
        }
    };
    auto size = [&] { return pick(0, 1) ? INT64_C(1) << pick(0, 8) : pick(1, 300); };
    RotateRow r;
    r.sw = size(), r.sh = size();
    // Half the rows have a source line longer than the source is wide, which shows a kernel that
    // uses sw where step is needed.
    r.step = pick(0, 1) ? r.sw : r.sw + pick(0, 9);
    r.ox = pick(-400, 400), r.oy = pick(-400, 400);
    // Positions are in 360ths of a pixel, so 2000 keeps the start within about 5 pixels of 0, and
    // 1070000000 lies just below 2^30. The choice follows the width, so all three spreads occur at
    // short and long widths.
    const int64_t spread = (n % 3 == 0) ? 2000 : (n % 3 == 1) ? 400000 : 1070000000;
    r.u0 = pick(-spread, spread), r.v0 = pick(-spread, spread);
    const int angle = static_cast<int>(pick(0, 359));
    // Sine and cosine belong to one angle and are scaled by 360 and truncated, so the steps have
    // the proportions a real rotation gives.
    r.s = static_cast<int32_t>(std::trunc(std::sin(2 * 3.141592653589793 * angle / 360) * 360));
    r.c = static_cast<int32_t>(std::trunc(std::sin(2 * 3.141592653589793 * (angle + 90) / 360) * 360));
    r.zx = zoom(), r.zy = zoom();
    return r;
}

TEST(RotateKernels, VectorIndicesEqualTheRuleOnRandomRowsOfEveryWidthAndAlignment) {
    std::mt19937 rng(1234);
    const bool avx2 = platform::cpu::Has(platform::cpu::Simd::Avx2);
    int rows = 0, tries = 0;
    for (Mapping m : {Mapping::Plain, Mapping::Tile, Mapping::Zoom, Mapping::ZoomTile})
        for (int n = 0; n <= 801; n += (n < 70 ? 1 : 13))
            for (int align = 0; align < 4; ++align) {
                const RotateRow r = RandomRow(rng, n);
                ++tries;
                // Rows whose positions are too large for the lanes are left out, since the vector
                // functions called here by name require the fit.
                if (!oxDraw::rotate::RowFitsLanes(r, n)) continue;
                // Room beyond the row is filled with 7 and compared too, so a vector loop that
                // writes before its start or past its end is caught. With align at most 3, at
                // least one such element follows the row.
                std::vector<int32_t> want(n + 4, 7), sse(n + 4, 7), wide(n + 4, 7);
                oxDraw::rotate::IndexRowScalar(m, r, want.data() + align, n);
                oxDraw::rotate::IndexRowSse2(m, r, sse.data() + align, n);
                ASSERT_EQ(sse, want) << "SSE2, mapping " << static_cast<int>(m) << " width " << n << " zooms " << r.zx
                                     << ", " << r.zy << " sizes " << r.sw << " x " << r.sh;
                if (avx2) {
                    oxDraw::rotate::IndexRowAvx2(m, r, wide.data() + align, n);
                    ASSERT_EQ(wide, want) << "AVX2, mapping " << static_cast<int>(m) << " width " << n << " zooms "
                                          << r.zx << ", " << r.zy << " sizes " << r.sw << " x " << r.sh;
                }
                ++rows;
            }
    // More than nine tenths of the rows must fit, or the test would shrink unnoticed.
    EXPECT_GT(rows, tries * 9 / 10);
}

// Multiplying by the zoom's reciprocal where ZoomReciprocal allows it gives
// the truncated quotient of the division, over every position of a range,
// for zooms whose quotients land on integers or just beside them and for
// floats spread over several binades; where it refuses, the lanes divide.
TEST(RotateKernels, ZoomReciprocalsGiveTheDivisionsTruncatedQuotients) {
    // Includes the neighbours of 1, 3 and 0.1, whose quotients lie just beside those of the round
    // values, where a reciprocal that is slightly off would truncate to the wrong side.
    std::vector<float> zooms = {1.0f, 3.0f, 0.1f, 1.0f / 3, 0.7f, 1.7f, 2.9f, 1e-3f, 1e-40f, 16777215.0f,
                                std::nextafter(1.0f, 2.0f), std::nextafter(3.0f, 0.0f), std::nextafter(0.1f, 1.0f)};
    std::mt19937 rng(99);
    for (int m = 1; m < 128; m += 2)  // small odd mantissas: many quotients are integers
        for (int e = -8; e <= 4; ++e) zooms.push_back(std::ldexp(static_cast<float>(m), e));
    // The top mantissa bit is forced on, so the 24-bit integer has full precision and the exponent
    // alone sets the size.
    for (int k = 0; k < 3000; ++k)  // random mantissas at exponents 2^-8 .. 2^4
        zooms.push_back(std::ldexp(static_cast<float>((rng() & 0x7FFFFF) | 0x800000), -23 + static_cast<int>(rng() % 13) - 8));
    constexpr int64_t kSpan = 3000;
    int64_t multiplied = 0;
    for (float z : zooms)
        for (const double zoom : {static_cast<double>(z), -static_cast<double>(z)}) {
            const double r = oxDraw::rotate::ZoomReciprocal(zoom, kSpan);
            // 0 is the answer for a refused zoom; there is no product to check then.
            if (r == 0) continue;
            // All positions in the span are tried, as a single quotient landing on the wrong side
            // of an integer would shift a pixel.
            for (int64_t t = -kSpan; t <= kSpan; ++t) {
                const double q = std::trunc(static_cast<double>(t) * r);
                ASSERT_EQ(q, static_cast<double>(oxDraw::TruncWide(static_cast<double>(t) / zoom)))
                    << "t " << t << " zoom " << zoom;
            }
            ++multiplied;
        }
    // Both signs of each zoom count, and at most five of them may be refused, so the loop cannot
    // pass by refusing.
    EXPECT_GT(multiplied, 2 * static_cast<int64_t>(zooms.size()) - 6);
    // The result must be one step above the rounded quotient. For infinity the quotient is 0 and
    // the step gives the smallest positive double; for 4.9e-324 it is already infinite and stays
    // so.
    for (const double d : {1.0, 3.0, 360.0, 0.1, 1e-300, 4.9e-324, 1e300, static_cast<double>(INFINITY)})
        EXPECT_EQ(oxDraw::rotate::UpwardReciprocal(d), std::nextafter(1.0 / d, INFINITY)) << d;
    // Refused: doubles that are not floats, zooms of 2^24 and more, zero,
    // and spans whose quotients would come near 2^25.
    for (const double zoom : {1.7, 1e-12, 16777216.0, 1e300, 0.0, -0.0, static_cast<double>(INFINITY)})
        EXPECT_EQ(oxDraw::rotate::ZoomReciprocal(zoom, 100), 0) << zoom;
    // 2^24 divided by 0.5 is exactly 2^25 and refused; a span smaller by 2 gives 2^25 - 4 and is
    // accepted.
    EXPECT_EQ(oxDraw::rotate::ZoomReciprocal(0.5f, INT64_C(1) << 24), 0);
    EXPECT_NE(oxDraw::rotate::ZoomReciprocal(0.5f, (INT64_C(1) << 24) - 2), 0);
}

TEST(RotateKernels, TabledIndicesEqualTheRuleOnRandomRowsOfEveryWidthAndAlignment) {
    std::mt19937 rng(4321);
    const bool avx2 = platform::cpu::Has(platform::cpu::Simd::Avx2);
    std::vector<int32_t> columns, rowTable;
    for (Mapping m : {Mapping::Plain, Mapping::Tile, Mapping::Zoom, Mapping::ZoomTile})
        for (int n = 0; n <= 801; n += (n < 40 ? 1 : 37))
            for (int align = 0; align < 4; ++align) {
                const RotateRow r = RandomRow(rng, n);
                if (!oxDraw::rotate::RowFitsLanes(r, n)) continue;
                // Tables over the row's span, with a margin on either side.
                const int64_t lastU = r.u0 + static_cast<int64_t>(std::max(n - 1, 0)) * r.c;
                const int64_t lastV = r.v0 + static_cast<int64_t>(std::max(n - 1, 0)) * r.s;
                // Division truncates toward zero, so for negative positions the quotient can lie
                // above the true lower end; the margin of 3 covers that.
                const int64_t ulo = std::min(r.u0, lastU) / 360 - 3, uhi = std::max(r.u0, lastU) / 360 + 3;
                const int64_t vlo = std::min(r.v0, lastV) / 360 - 3, vhi = std::max(r.v0, lastV) / 360 + 3;
                columns.assign(uhi - ulo + 1, 0), rowTable.assign(vhi - vlo + 1, 0);
                // The column table is filled with step 1 and the row table with the source's line
                // length, so that the two parts make up the index v * step + u.
                oxDraw::rotate::FillAxisTable(m, ulo, uhi, r.ox, r.sw, r.zx, 1, columns.data());
                oxDraw::rotate::FillAxisTable(m, vlo, vhi, r.oy, r.sh, r.zy, r.step, rowTable.data());
                // Plain rows twice: from tables, and worked out in the lanes (null tables).
                for (const bool direct : {false, true}) {
                if (direct && m != Mapping::Plain) continue;
                // Each table comes with the position its first element stands for, since it covers
                // only this row's span. Null tables ask for the direct computation.
                const oxDraw::rotate::AxisTables t{direct ? nullptr : columns.data(), static_cast<int32_t>(ulo),
                                                   direct ? nullptr : rowTable.data(), static_cast<int32_t>(vlo)};
                std::vector<int32_t> want(n + 4, 7), got(n + 4, 7);
                oxDraw::rotate::IndexRowScalar(m, r, want.data() + align, n);
                oxDraw::rotate::IndexRowTabledScalar(r, t, got.data() + align, n);
                ASSERT_EQ(got, want) << "scalar, mapping " << static_cast<int>(m) << " width " << n;
                if (avx2) {
                    // Cleared again because the scalar pass left correct results here, which would
                    // hide elements the vector version failed to write.
                    std::fill(got.begin(), got.end(), 7);
                    oxDraw::rotate::IndexRowTabledAvx2(r, t, got.data() + align, n);
                    ASSERT_EQ(got, want) << "AVX2, mapping " << static_cast<int>(m) << " width " << n << " u0 " << r.u0
                                         << " c " << r.c << (direct ? " in the lanes" : "");
                }
                }
            }
}

TEST(RotateKernels, VectorStoresEqualTheRuleOnRandomRowsOfEveryWidthAndAlignment) {
    const bool avx2 = platform::cpu::Has(platform::cpu::Simd::Avx2);
    std::mt19937 rng(77);
    // Source values with zeros among them, some of them with only the flag
    // bit set, and values of 0x8000 and more (which a saturating pack would spoil).
    std::vector<uint32_t> source(5000);
    // Bit 16 marks a pixel to be drawn, so 0x10000 is a drawn black and plain 0 is nothing. About
    // a quarter of the values are 0.
    for (auto& v : source) v = rng() % 4 == 0 ? 0 : rng() % 5 == 0 ? 0x10000u : (rng() & 0xFFFF) | 0x10000u;
    for (int n = 0; n <= 801; n += (n < 40 ? 1 : 29))
        for (int align = 0; align < 8; align += 3) {
            std::vector<int32_t> index(n + align);
            // A third of the indices are negative, meaning no source pixel, some just below 0 and
            // some close to the lowest int. The most negative possible is -1000 - (INT32_MAX -
            // 1000), which does not overflow.
            for (auto& i : index)
                i = rng() % 3 == 0 ? -1 - static_cast<int32_t>(rng() % 1000) - (rng() % 2 ? 0 : INT32_MAX - 1000)
                                   : static_cast<int32_t>(rng() % source.size());
            // The destination starts with random pixels instead of one value, so a skipped pixel
            // that gets rewritten is noticed wherever it is.
            std::vector<uint16_t> want(n + align + 3);
            for (auto& v : want) v = static_cast<uint16_t>(rng());
            // Copied before the scalar store changes want, so all versions start from the same
            // destination.
            std::vector<uint16_t> sse = want, wide = want;
            oxDraw::rotate::StoreRowScalar(source.data(), index.data() + align, want.data() + align, n);
            oxDraw::rotate::StoreRowSse2(source.data(), index.data() + align, sse.data() + align, n);
            ASSERT_EQ(sse, want) << "SSE2, width " << n << " start " << align;
            if (!avx2) continue;
            oxDraw::rotate::StoreRowAvx2(source.data(), index.data() + align, wide.data() + align, n);
            ASSERT_EQ(wide, want) << "AVX2, width " << n << " start " << align;
        }
}

TEST(RotateKernels, WidenedRowsHoldThePixelsOnRandomRowsOfEveryWidthAndAlignment) {
    std::mt19937 rng(32);
    const bool avx2 = platform::cpu::Has(platform::cpu::Simd::Avx2);
    for (int n = 0; n <= 801; n += (n < 40 ? 1 : 23))
        for (int align = 0; align < 8; align += 3) {
            std::vector<uint16_t> row(n + align);
            for (auto& p : row) p = static_cast<uint16_t>(rng());
            std::vector<uint32_t> want(n + align + 2, 7), got = want;
            for (int i = 0; i < n; ++i) want[align + i] = row[align + i];
            // The three functions share one signature, so the loop can also compare the pointer to
            // pass over AVX2 where it is not supported.
            for (const auto widen : {oxDraw::rotate::WidenRowScalar, oxDraw::rotate::WidenRowSse2, oxDraw::rotate::WidenRowAvx2}) {
                if (widen == oxDraw::rotate::WidenRowAvx2 && !avx2) continue;
                // Reset for each function, so that none passes on the results of the one before.
                std::fill(got.begin(), got.end(), 7);
                widen(row.data() + align, got.data() + align, n);
                ASSERT_EQ(got, want) << "width " << n << " start " << align;
            }
        }
}

TEST(RotateKernels, TintedRowsEqualTheRuleOnRandomRowsOfEveryWidthAndAlignment) {
    std::mt19937 rng(31);
    std::vector<uint16_t> table(oxDraw::rotate::kTintEntries);
    for (auto& v : table) v = rng() % 7 == 0 ? 0 : static_cast<uint16_t>(rng());  // tinted to 0 sometimes
    for (int n = 0; n <= 801; n += (n < 40 ? 1 : 23))
        for (int align = 0; align < 8; align += 3) {
            // Pixel values of 0 among others, the largest among them.
            std::vector<uint16_t> row(n + align);
            for (auto& p : row) p = rng() % 4 == 0 ? 0 : rng() % 9 == 0 ? 0xFFFF : static_cast<uint16_t>(rng());
            std::vector<uint32_t> want(n + align + 2, 7), got = want;
            for (int i = 0; i < n; ++i) {
                const uint16_t p = row[align + i];
                // A source pixel of 0 gets no flag and stays undrawn, while a pixel tinted to 0
                // keeps 0x10000 and is drawn black.
                want[align + i] = p == 0 ? 0 : table[p] | 0x10000u;
            }
            oxDraw::rotate::TintRowScalar(row.data() + align, table.data(), got.data() + align, n);
            ASSERT_EQ(got, want) << "scalar, width " << n;
            if (!platform::cpu::Has(platform::cpu::Simd::Avx2)) continue;
            std::fill(got.begin(), got.end(), 7);
            oxDraw::rotate::TintRowAvx2(row.data() + align, table.data(), got.data() + align, n);
            ASSERT_EQ(got, want) << "AVX2, width " << n << " start " << align;
            // The rule in the lanes, for either layout's fields and random tints.
            oxDraw::rotate::TintRule rule;
            // Picks the field positions of one of the two layouts at random; the same value goes
            // into rule.top, so the flag and the positions agree.
            const bool top = rng() % 2;
            for (int ch = 0; ch < 3; ++ch) {
                // Any mapping from component to tinted component is allowed, so random values
                // within 5 bits test the look-up without assuming a tint that rises evenly.
                for (auto& c : rule.tinted[ch]) c = static_cast<uint8_t>(rng() % 32);
                static constexpr uint32_t k565[3] = {11, 6, 0}, k555[3] = {10, 5, 0};
                rule.at[ch] = rule.place[ch] = top ? k565[ch] : k555[ch];
            }
            rule.top = top;
            // The expected row changes here from the table's to the rule's, so both buffers are
            // wiped and the scalar rule provides the new reference.
            std::fill(want.begin(), want.end(), 7), std::fill(got.begin(), got.end(), 7);
            oxDraw::rotate::TintRuleRowScalar(row.data() + align, rule, want.data() + align, n);
            oxDraw::rotate::TintRuleRowAvx2(row.data() + align, rule, got.data() + align, n);
            ASSERT_EQ(got, want) << "rule in the lanes, width " << n << " start " << align;
        }
}

TEST(RotateKernels, RowsBeyondTheLanesTakeTheRule) {
    // Starting positions of 2^40 and -2^41 do not fit in 32 bits, so RowFitsLanes must say no. The
    // source is 50 x 40 with a line length of 100, and the zooms are 1.
    RotateRow r{100, 50, 40, 3, -2, INT64_C(1) << 40, -(INT64_C(1) << 41), 287, 216, 1.0, 1.0};
    ASSERT_FALSE(oxDraw::rotate::RowFitsLanes(r, 64));
    for (Mapping m : {Mapping::Plain, Mapping::Tile, Mapping::Zoom, Mapping::ZoomTile}) {
        std::vector<int32_t> want(64), got(64);
        oxDraw::rotate::IndexRowScalar(m, r, want.data(), 64);
        // IndexRow chooses the kernel itself, and for a row that does not fit it has to give the
        // scalar result at any level.
        oxDraw::rotate::IndexRow(m, r, got.data(), 64);
        EXPECT_EQ(got, want);
        if (m == Mapping::Tile) {
            // Even from so far away a tiled index must name a real source pixel: below 40 lines of
            // 100, and in the first 50 columns of its line.
            for (int32_t i : got) EXPECT_TRUE(i >= 0 && i < 40 * 100 && i % 100 < 50);
        }
    }
}

}  // namespace
