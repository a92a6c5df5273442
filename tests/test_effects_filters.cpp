// The glow, the clip-rectangle wipes, the distortions and the back-buffer
// filters on a small headless screen; the fast kernels against their literal
// references on random pictures.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/filter_kernels.h"
#include "engine/effects/filter_state.h"
#include "engine/effects/translucent_kernels.h"
#include "ox.h"
#include "platform/cpu.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "tests/support/harness.h"

using namespace oxDraw;
using ox::SHELL;

namespace oxDraw {
// The operators stand in the namespace of ClipRect and not in the unnamed one below, because
// gtest's templates find them through the type of their arguments.
bool operator==(const ClipRect& a, const ClipRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets gtest print both rectangles of a failed comparison as corner pairs; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& os, const ClipRect& c) {
    return os << "(" << c.left << "," << c.top << ")-(" << c.right << "," << c.bottom << ")";
}
}  // namespace oxDraw

namespace {

// Many expected values below are worked out from this size, such as the centre (32, 24) and the
// number of pixels from a point to each edge, so a change here reaches far into the tests.
constexpr int W = 64, H = 48;

// Every test starts with a fresh 5-6-5 screen from SetUp. Tests that also cover 5-5-5 call Start
// again themselves, which resets the platform and restarts the engine.
class Filters : public ::testing::Test {
protected:
    void SetUp() override { Start("16"); }
    void TearDown() override { oxtest::StopEngine(); }

    // A W x H screen of the layout ("16" 5-6-5, "15" 5-5-5), fresh effect state.
    void Start(const char* depth) {
        // The depth is passed through the environment, so it must be set before StartEngine and is
        // taken away after it, or later engine starts in this process would find it too.
        setenv("OX_DEPTH", std::string(depth, 2).c_str(), 1);  // "15" or "16", before any remark
        oxtest::ResetHeadless();
        ASSERT_EQ(oxtest::StartEngine(W, H, 1), 1);
        unsetenv("OX_DEPTH");
        // WIPE and FILTERS are globals that outlast a test. Clearing them puts the flicker and
        // noise positions back to their first value, which the exact counts in the tests rely on.
        WIPE = WipeState{};
        FILTERS = FilterState{};
    }

    // A new w x h object filled by pixel(x, y); its number.
    int Sprite(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
        const int n = CreateObject(w, h, 0);
        EXPECT_GE(n, kFirstObject);
        // The pixels are written raw, so the callback has to return values in the layout of the
        // current screen, and 0 makes a transparent pixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) platform::WriteRaw(DRAW.objects[n].surface, x, y, pixel(x, y));
        return n;
    }
    void FillBack(const std::function<uint32_t(int, int)>& pixel) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) platform::WriteRaw(DRAW.back, x, y, pixel(x, y));
    }
    void RandomBack(uint32_t seed) {
        // The generator is local and seeded by the caller, so the same seed gives the same picture
        // and a failure can be repeated.
        std::mt19937 rng(seed);
        FillBack([&](int, int) { return rng() & 0xFFFF; });
    }
    uint32_t Back(int x, int y) const { return platform::ReadRaw(DRAW.back, x, y); }
    // The copy is in row order without gaps, so pixel (x, y) is at y * W + x. The tests index
    // their before and after pictures this way.
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) v.push_back(Back(x, y));
        return v;
    }
    // Three 5-bit components placed at the screen's 5-bit shifts.
    static uint32_t Rgb(int r, int g, int b) {
        // In 5-6-5 the five-bit green starts at bit 6, so the lowest green bit is 0. Grey(31) is
        // therefore 0xFFDF and not 0xFFFF, a difference several tests below depend on.
        return (static_cast<uint32_t>(r) << DRAW.pf.shift5[0]) | (static_cast<uint32_t>(g) << DRAW.pf.shift5[1]) |
               (static_cast<uint32_t>(b) << DRAW.pf.shift5[2]);
    }
    static uint32_t Grey(int v) { return Rgb(v, v, v); }
    // Forces the glow's next flicker to n (the table entry is put back by
    // TearDown's fresh start of the next test).
    static void NextFlicker(int n) { EFFECTS.random[FILTERS.glowRandom] = static_cast<uint8_t>(n); }
};

// ---- glow ----

TEST_F(Filters, GlowWithNoLightLeftTouchesNothing) {
    // Each channel's light is the component shifted right, less the flicker, less one more for
    // step 0. For 0x1082 with a flicker of 1 that is 2 - 1 - 1 = 0, so even the nearest target
    // gets nothing.
    struct Case {
        uint32_t pixel;
        int shift, flicker;
    } cases[] = {
        {0xFFFF, 5, 0},       // every channel shifted away
        {0xFFFF, 9, 2},       // shifts past 5 are 5
        {0, 0, 0},            // transparent
        {0x0841, 0, 1},       // (1, 1, 1) less a flicker of 1
        {0x1082, 0, 2},       // (2, 2, 2) less 2
        {0x1082, 0, 1},       // (1, 1, 1) after the flicker: spent before step 0
    };
    for (const Case& c : cases) {
        RandomBack(3);  // random pixels show a needless rebuild (the low green bit)
        // The snapshot is taken after the random fill and before the glow, so a write that merely
        // rebuilds a pixel from its five-bit parts shows up too.
        const auto before = Pixels();
        const int n = Sprite(1, 1, [&](int, int) { return c.pixel; });
        NextFlicker(c.flicker);
        // The arguments are the position, a shift for each channel, the direction bits (255 sets
        // all eight), whether to draw the source as well, and then the object with its rectangle.
        // The result is 1 although nothing is lit.
        EXPECT_EQ(DrawGlow(30, 20, c.shift, c.shift, c.shift, 255, 0, n, 0, 0, 1, 1), 1);
        EXPECT_EQ(Pixels(), before) << std::hex << c.pixel << " shift " << c.shift;
        // Each case makes its own one-pixel object, so it is given back before the next.
        ReleaseObject(n);
    }
}

TEST_F(Filters, WhiteGlowFadesOneStepPerPixelAndStopsAfterStep29) {
    for (const char* depth : {"16", "15"}) {
        Start(depth);
        FillBack([](int, int) { return 0; });
        // White is taken from the colour mask of the current layout, since 0xFFFF would set the
        // spare top bit in 5-5-5.
        const int n = Sprite(1, 1, [](int, int) { return DRAW.pf.colorMask; });
        NextFlicker(0);
        ASSERT_EQ(DrawGlow(10, 40, 0, 0, 0, 64, 0, n, 0, 0, 1, 1), 1);
        // Step k lands k + 1 rows above the source with brightness 30 - k: row 39 has 30, row 10
        // has 1 at step 29, and row 9 at step 30 must still be black.
        for (int k = 0; k <= 30; ++k) EXPECT_EQ(Back(10, 40 - k - 1), k < 30 ? Grey(30 - k) : 0u) << depth << " step " << k;
        EXPECT_EQ(Back(10, 40), 0u);  // the source is not drawn
        // One opaque pixel takes one entry of the random table, so the position moves from 0 to 1.
        EXPECT_EQ(FILTERS.glowRandom, 1);
    }
}

TEST_F(Filters, GlowShiftsWeakenEachChannel) {
    FillBack([](int, int) { return 0; });
    const int n = Sprite(1, 1, [](int, int) { return 0xFFFF; });
    NextFlicker(0);
    // Light (31 >> 1, 31 >> 3, 31 >> 0) = (15, 3, 31), one less at step 0.
    ASSERT_EQ(DrawGlow(10, 40, 1, 3, 0, 64, 0, n, 0, 0, 1, 1), 1);
    // Each row up takes one more from every channel, and none goes below 0. Three rows further, at
    // row 36, (14, 2, 30) has become (11, 0, 27): green is spent while the others go on.
    EXPECT_EQ(Back(10, 39), Rgb(14, 2, 30));
    EXPECT_EQ(Back(10, 36), Rgb(11, 0, 27));
    EXPECT_EQ(Back(10, 10), Rgb(0, 0, 1));
    EXPECT_EQ(Back(10, 9), 0u);
}

TEST_F(Filters, GlowDirectionsReachTheirStepZeroAndOneTargets) {
    // Directions 1, 2 and 4 start one row below the source, 32, 64 and 128 one row above, and 8
    // and 16 on the source itself. The diagonal ones start straight above or below and move
    // sideways only from step 1 on.
    struct Case {
        int direction;
        int dx0, dy0, dx1, dy1;  // targets of steps 0 and 1 relative to the source pixel
    } cases[] = {
        {1, 0, 1, -1, 2}, {2, 0, 1, 0, 2},    {4, 0, 1, 1, 2},   {8, 0, 0, -1, 0},
        {16, 0, 0, 1, 0}, {32, 0, -1, -1, -2}, {64, 0, -1, 0, -2}, {128, 0, -1, 1, -2},
    };
    for (const Case& c : cases) {
        FillBack([](int, int) { return 0; });
        const int n = Sprite(1, 1, [](int, int) { return 0xFFFF; });
        // The flicker must be forced again before each draw, because the draw before has moved the
        // position to another table entry.
        NextFlicker(0);
        ASSERT_EQ(DrawGlow(32, 24, 0, 0, 0, c.direction, 0, n, 0, 0, 1, 1), 1);
        EXPECT_EQ(Back(32 + c.dx0, 24 + c.dy0), Grey(30)) << "direction " << c.direction;
        EXPECT_EQ(Back(32 + c.dx1, 24 + c.dy1), Grey(29)) << "direction " << c.direction;
        // Nothing but this one ray is lit: 30 pixels (steps 0..29), fewer
        // where the screen's edge comes first.
        int lit = 0;
        // Counts the lit pixels of the whole screen, so a second ray or a stray pixel is noticed
        // even where the two targets are right.
        for (uint32_t p : Pixels()) lit += p != 0;
        // Pixels available from (32, 24): going left x = 32 to 0 gives 33, going right 32 to 63
        // gives 32, upward rows 23 to 0 give 24 and downward rows 25 to 47 give 23. Vertical and
        // diagonal rays therefore end at the edge before step 29.
        const int reach = c.direction == 8 ? 33 : c.direction == 16 ? 32 : c.dy0 < 0 ? 24 : 23;
        EXPECT_EQ(lit, std::min(30, reach)) << "direction " << c.direction;
        ReleaseObject(n);
    }
}

TEST_F(Filters, GlowOnTheSourceItselfAddsToTheDrawnPixel) {
    // Left and right light lands on the source's own position at step 0,
    // after the copy: a dark red pixel there becomes (30 + 4, 30, 30) capped.
    FillBack([](int, int) { return 0; });
    const int n = Sprite(1, 1, [](int, int) { return Rgb(31, 31, 31); });
    const int dim = Sprite(1, 1, [](int, int) { return Rgb(4, 0, 0); });
    NextFlicker(0);
    // The source is not drawn here, so the 30 at its own position is light alone on a black
    // ground.
    ASSERT_EQ(DrawGlow(20, 20, 0, 0, 0, 16, 0, n, 0, 0, 1, 1), 1);
    EXPECT_EQ(Back(20, 20), Grey(30));
    NextFlicker(0);
    ASSERT_EQ(DrawGlow(40, 30, 3, 3, 3, 8, 1, dim, 0, 0, 1, 1), 1);
    // (4 >> 3 = 0, 0, 0): no light; the copy alone.
    EXPECT_EQ(Back(40, 30), Rgb(4, 0, 0));
    NextFlicker(0);
    // The copy is drawn first and puts the pixel back to 4, so the light adds 3 to that: 4 + 4 - 1
    // = 7. Going left the light is 2, then 1, then spent.
    ASSERT_EQ(DrawGlow(40, 30, 0, 0, 0, 8, 1, dim, 0, 0, 1, 1), 1);
    // light (4, 0, 0): step 0 adds 3 to the copy, step 1 adds 2 to the left.
    EXPECT_EQ(Back(40, 30), Rgb(7, 0, 0));
    EXPECT_EQ(Back(39, 30), Rgb(2, 0, 0));
    EXPECT_EQ(Back(38, 30), Rgb(1, 0, 0));
    EXPECT_EQ(Back(37, 30), 0u);
}

TEST_F(Filters, GlowGoesStraightUpFromEachOpaquePixelWithDirection64) {
    FillBack([](int, int) { return 0; });
    // A 3 x 2 block whose middle column is transparent.
    const int n = Sprite(3, 2, [](int x, int) { return x == 1 ? 0u : Rgb(20, 10, 5); });
    // The block has six pixels, so ten zero entries are enough to switch the flicker off for the
    // whole draw.
    for (int i = 0; i < 10; ++i) EFFECTS.random[i] = 0;
    ASSERT_EQ(DrawGlow(30, 30, 0, 0, 0, 64, 1, n, 0, 0, 3, 2), 1);
    // Column 30 above the block: the top pixel's light (19, 9, 4) at step 0
    // plus the lower pixel's (18, 8, 3) at its step 1; each sum capped.
    EXPECT_EQ(Back(30, 29), Rgb(31, 17, 7));
    // The transparent column sends out no light, and light going straight up does not spread to
    // its neighbours.
    EXPECT_EQ(Back(31, 29), 0u);
    EXPECT_EQ(Back(30, 31), Rgb(20, 10, 5));  // the lower pixel's light went over the upper one
    // The lower pixel is lit after the upper one has been drawn, so its first step adds (19, 9, 4)
    // to (20, 10, 5). Red would be 39 and stops at 31.
    EXPECT_EQ(Back(30, 30), Rgb(31, 19, 9));  // drawn, then lit by the lower pixel at step 0
    for (int x = 27; x < 36; ++x) EXPECT_EQ(Back(x, 32), 0u);  // nothing below
    EXPECT_EQ(Back(29, 30), 0u);
    EXPECT_EQ(Back(33, 30), 0u);
}

TEST_F(Filters, GlowNeverLeavesTheClipRectangle) {
    RandomBack(11);
    const auto before = Pixels();
    const int n = Sprite(6, 6, [](int, int) { return 0xFFFF; });
    SetClip(20, 10, 40, 30);
    // The sprite begins three columns left of the clip rectangle, so the cut applies to its own
    // copy as well as to the rays that run out in all directions.
    ASSERT_EQ(DrawGlow(17, 22, 0, 0, 0, 255, 1, n, 0, 0, 6, 6), 1);
    const auto after = Pixels();
    int changedInside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The left and top edges belong to the clip rectangle and the right and bottom ones do
            // not, so columns 20 to 39 and rows 10 to 29 may change.
            const bool inside = x >= 20 && x < 40 && y >= 10 && y < 30;
            if (!inside) {
                ASSERT_EQ(after[y * W + x], before[y * W + x]) << x << "," << y;
            } else {
                changedInside += after[y * W + x] != before[y * W + x];
            }
        }
    // Without this count the test would also pass if the glow drew nothing at all; the rectangle
    // has 400 pixels.
    EXPECT_GT(changedInside, 100);
    // A clip rectangle beyond the back buffer is cut to it.
    SetClip(-100, -100, 1000, 1000);
    EXPECT_EQ(DrawGlow(0, 0, 0, 0, 0, 255, 1, n, 0, 0, 6, 6), 1);
    EXPECT_EQ(DrawGlow(W - 6, H - 6, 0, 0, 0, 255, 1, n, 0, 0, 6, 6), 1);
}

TEST_F(Filters, TwoGlowsInARowFlickerDifferently) {
    // All 64 pixels are opaque and each takes one flicker entry, which gives the positions 64 and
    // 128 checked below.
    const int n = Sprite(8, 8, [](int, int) { return 0xFFFF; });
    FillBack([](int, int) { return 0; });
    ASSERT_EQ(DrawGlow(28, 20, 0, 0, 0, 255, 0, n, 0, 0, 8, 8), 1);
    const auto first = Pixels();
    EXPECT_EQ(FILTERS.glowRandom, 64);
    FillBack([](int, int) { return 0; });
    ASSERT_EQ(DrawGlow(28, 20, 0, 0, 0, 255, 0, n, 0, 0, 8, 8), 1);
    // The second glow reads entries 64 to 127 of the random table instead of 0 to 63, so the same
    // object on the same black ground looks different.
    EXPECT_NE(Pixels(), first);
    EXPECT_EQ(FILTERS.glowRandom, 128);
    // The position wraps from 9,999 to 0.
    FILTERS.glowRandom = 9990;
    ASSERT_EQ(DrawGlow(28, 20, 0, 0, 0, 255, 0, n, 0, 0, 8, 8), 1);
    // 9990 + 64 = 10054, which is 54 after going round the 10,000 entries.
    EXPECT_EQ(FILTERS.glowRandom, 54);
}

// ---- wipes ----

ClipRect Clip() { return DRAW.clip; }

TEST_F(Filters, EveryShapeOpensAndClosesInItsNumberOfFrames) {
    // The full clip rectangle (0, 0)-(64, 48): centre (32, 24), band 10
    // (half 5); speed 0 moves one pixel a frame.
    struct Case {
        // Direction 0 opens and any other value closes. Shape 7 moves both axes together and takes
        // the longer half, 32 frames. Shape 8 opens 24 rows each way and then the 27 columns left
        // beside its half band of 5, and closes in the opposite order. Shape 9 does the same with
        // the axes exchanged, 32 and then 19.
        int direction, shape;
        ClipRect start;  // after StartWipe
        int frames;      // StepWipe calls until the wipe ends
        ClipRect end;
    } cases[] = {
        {0, 1, {0, 48, 64, 48}, 48, {0, 0, 64, 48}},   {0, 2, {0, 0, 64, 0}, 48, {0, 0, 64, 48}},
        {0, 3, {64, 0, 64, 48}, 64, {0, 0, 64, 48}},   {0, 4, {0, 0, 0, 48}, 64, {0, 0, 64, 48}},
        {0, 5, {0, 24, 64, 24}, 24, {0, 0, 64, 48}},   {0, 6, {32, 0, 32, 48}, 32, {0, 0, 64, 48}},
        {0, 7, {32, 24, 32, 24}, 32, {0, 0, 64, 48}},  {0, 8, {27, 24, 37, 24}, 24 + 27, {0, 0, 64, 48}},
        {0, 9, {32, 19, 32, 29}, 32 + 19, {0, 0, 64, 48}},
        {1, 1, {0, 0, 64, 48}, 48, {0, 48, 64, 48}},   {1, 2, {0, 0, 64, 48}, 48, {0, 0, 64, 0}},
        {1, 3, {0, 0, 64, 48}, 64, {64, 0, 64, 48}},   {1, 4, {0, 0, 64, 48}, 64, {0, 0, 0, 48}},
        {1, 5, {0, 0, 64, 48}, 24, {0, 24, 64, 24}},   {1, 6, {0, 0, 64, 48}, 32, {32, 0, 32, 48}},
        {1, 7, {0, 0, 64, 48}, 32, {32, 24, 32, 24}},  {1, 8, {0, 0, 64, 48}, 27 + 24, {27, 24, 37, 24}},
        {2, 9, {0, 0, 64, 48}, 19 + 32, {32, 19, 32, 29}},
    };
    // The delta is not zero, so the one-pixel step comes from the speed of 0: 0.5 * 0 + 1 = 1.
    SHELL.frame.delta = 0.5f;
    for (const Case& c : cases) {
        WIPE = WipeState{};
        SetClip(0, 0, W, H);
        ASSERT_EQ(StartWipe(c.direction, c.shape, 0.0f, 10), 1);
        // StartWipe sets the clip rectangle at once, before any step: opening begins with the
        // small rectangle and closing with the full one.
        EXPECT_EQ(Clip(), c.start) << "shape " << c.shape << " direction " << c.direction;
        // StepWipe returns 1 for a frame that moved the wipe, so the sum is the frame count. The
        // limit of 1000 ends the loop if a wipe should never finish.
        int frames = 0;
        while (WIPE.state > 0 && frames < 1000) frames += StepWipe();
        EXPECT_EQ(frames, c.frames) << "shape " << c.shape << " direction " << c.direction;
        EXPECT_EQ(Clip(), c.end) << "shape " << c.shape << " direction " << c.direction;
        // An opened wipe goes back to the idle state 0, while a closed one stays at -1. Neither is
        // above 0, so a further StepWipe returns 0 and leaves the clip rectangle alone.
        EXPECT_EQ(WIPE.state, c.direction ? -1 : 0);
        EXPECT_EQ(StepWipe(), 0);
        EXPECT_EQ(Clip(), c.end);
    }
}

TEST_F(Filters, WipeStepIsFrameDeltaTimesSpeedPlusOne) {
    struct Case {
        float delta, speed;
        // The product is truncated before the one is added: 0.1 * 95 = 9.5 gives 9 + 1 = 10, and
        // 0.01 * 60 = 0.6 gives 1. A negative or NaN speed still moves one pixel, so a wipe cannot
        // stand still or run backwards.
        int step;
    } cases[] = {{0.25f, 100.0f, 26}, {0.0f, 500.0f, 1}, {0.01f, 60.0f, 1}, {0.1f, 95.0f, 10},
                 {0.5f, -40.0f, 1}, {0.5f, NAN, 1}};
    for (const Case& c : cases) {
        WIPE = WipeState{};
        SetClip(0, 0, W, H);
        SHELL.frame.delta = c.delta;
        ASSERT_EQ(StartWipe(0, 1, c.speed, 0), 1);
        EXPECT_EQ(StepWipe(), 1);
        // Shape 1 opens upward from the bottom edge, so the top starts at H and the step can be
        // read directly from it.
        EXPECT_EQ(Clip().top, H - c.step) << c.delta << " x " << c.speed;
    }
    // A step larger than the rectangle ends the wipe in one frame.
    WIPE = WipeState{};
    SetClip(0, 0, W, H);
    SHELL.frame.delta = 1.0f;
    ASSERT_EQ(StartWipe(1, 7, 3.0e38f, 0), 1);
    // The product is far beyond what an int can hold. The step must still end the wipe cleanly at
    // the centre, with the edges meeting and not crossing.
    EXPECT_EQ(StepWipe(), 1);
    EXPECT_EQ(WIPE.state, -1);
    EXPECT_EQ(Clip(), (ClipRect{32, 24, 32, 24}));
}

TEST_F(Filters, StartWipeRefusesWhileOneRunsAndStepWipeIdlesWithoutOne) {
    SetClip(3, 4, 50, 40);
    EXPECT_EQ(StepWipe(), 0);
    EXPECT_EQ(Clip(), (ClipRect{3, 4, 50, 40}));
    for (int direction : {0, 1}) {
        WIPE = WipeState{};
        SetClip(3, 4, 50, 40);
        ASSERT_EQ(StartWipe(direction, 5, 10.0f, 4), 1);
        // Copied before the refused call, so the checks below compare with what the first
        // StartWipe left and do not have to repeat its numbers.
        const ClipRect clip = Clip();
        const WipeState wipe = WIPE;
        // Direction, shape, speed and band all differ from the running wipe, so any one of them
        // being stored before the refusal would be seen in the checks that follow.
        EXPECT_EQ(StartWipe(1 - direction, 2, 99.0f, 8), 0);
        EXPECT_EQ(Clip(), clip);
        EXPECT_EQ(WIPE.state, wipe.state);
        EXPECT_EQ(WIPE.shape, 5);
        EXPECT_EQ(WIPE.speed, 10.0f);
        EXPECT_EQ(WIPE.band, 4);
        EXPECT_EQ(WIPE.saved, (ClipRect{3, 4, 50, 40}));
    }
}

TEST_F(Filters, Shape8WithBand0GrowsALineOfZeroWidthFirst) {
    SHELL.frame.delta = 0.0f;
    ASSERT_EQ(StartWipe(0, 8, 0.0f, 0), 1);
    // With a band of 0 the start has neither width nor height, only the centre point.
    EXPECT_EQ(Clip(), (ClipRect{32, 24, 32, 24}));
    StepWipe();
    EXPECT_EQ(Clip(), (ClipRect{32, 23, 32, 25}));
    // One step has been made already, so the loop makes the other 23 and the line reaches the full
    // height of 48 after 24.
    for (int i = 1; i < 24; ++i) StepWipe();
    EXPECT_EQ(Clip(), (ClipRect{32, 0, 32, 48}));
    StepWipe();
    // The sideways growth begins only after the height is complete, one pixel to each side.
    EXPECT_EQ(Clip(), (ClipRect{31, 0, 33, 48}));
}

TEST_F(Filters, ClosedClipStaysClosedAndDrawsNothingUntilTheNextWipe) {
    const int n = Sprite(8, 8, [](int, int) { return 0xFFFF; });
    SetClip(2, 2, 60, 44);
    SHELL.frame.delta = 1.0f;
    ASSERT_EQ(StartWipe(1, 6, 100.0f, 0), 1);
    // StepWipe reports 1 for the frame that closes the clip as well, so the state has to be asked
    // too. At 101 pixels a step the rectangle closes in the first frame.
    while (StepWipe() && WIPE.state > 0) {
    }
    EXPECT_EQ(WIPE.state, -1);
    EndWipeForSceneChange();  // a scene change keeps it closed
    EXPECT_EQ(WIPE.state, -1);
    FillBack([](int, int) { return 0; });
    // Three different drawing routes are tried on the closed clip, the plain copy, the glow and
    // the half mix, and all must leave the black ground as it is.
    Put(10, 10, n, 0, 0, 8, 8);
    EXPECT_EQ(DrawGlow(10, 10, 0, 0, 0, 255, 1, n, 0, 0, 8, 8), 1);
    EXPECT_EQ(DrawHalf(10, 10, n, 0, 0, 8, 8), 1);
    for (uint32_t p : Pixels()) ASSERT_EQ(p, 0u);
    // The next wipe starts from the full saved rectangle.
    ASSERT_EQ(StartWipe(0, 1, 0.0f, 0), 1);
    // Shape 1 starts as a line along the bottom edge of the saved rectangle, so this shows that
    // the saved (2, 2)-(60, 44) was used and not the closed clip.
    EXPECT_EQ(Clip(), (ClipRect{2, 44, 60, 44}));
    EXPECT_EQ(WIPE.saved, (ClipRect{2, 2, 60, 44}));
    // CloseWipe saves what the clip rectangle is at that moment.
    WIPE.state = 0;
    SetClip(5, 6, 7, 8);
    // The clip collapses onto its own upper left corner, which leaves it empty, and the rectangle
    // it had is kept for the next wipe.
    CloseWipe();
    EXPECT_EQ(Clip(), (ClipRect{5, 6, 5, 6}));
    EXPECT_EQ(WIPE.saved, (ClipRect{5, 6, 7, 8}));
    ASSERT_EQ(StartWipe(1, 3, 0.0f, 0), 1);
    // A closing wipe starts from the full rectangle, so the saved one is back in place before the
    // first step.
    EXPECT_EQ(Clip(), (ClipRect{5, 6, 7, 8}));
}

TEST_F(Filters, Shape0PicksShapesFromTheSeededGenerator) {
    auto shapes = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) {
            // A running wipe refuses a new one, so the state is cleared before each start.
            WIPE.state = 0;
            StartWipe(1, 0, 0.0f, 0);
            v.push_back(WIPE.shape);
        }
        return v;
    };
    std::srand(77);
    const auto first = shapes();
    std::srand(77);
    EXPECT_EQ(shapes(), first);
    std::srand(77);
    // Repeats the sequence from the same seed. The match needs exactly one rand() for each
    // StartWipe with shape 0; a second draw anywhere in it would shift all later shapes.
    for (int s : first) EXPECT_EQ(s, std::rand() % 9 + 1);
    // Twenty picks from nine shapes should give more than three different ones; a generator stuck
    // on one value would pass the comparisons above.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 3u);
}

// The main loop on a 64 x 48 screen: frame 0 sets a clip rectangle, starts
// a wipe and steps it, then changes the scene; the clip rectangle is read
// before the next frame.
struct SceneChange {
    ClipRect clip;
    int state;
};
// Plays one frame of the real main loop and returns what the scene change left behind. The hooks
// capture the locals by reference, so they may run only while RunWinMain is working inside this
// function.
SceneChange ChangeSceneDuring(int direction, int stepsBeforeChange) {
    oxtest::ResetHeadless();
    WIPE = WipeState{};
    // No case below expects a state of 99, so this value coming back means that the hook never
    // took its reading.
    SceneChange seen{{0, 0, 0, 0}, 99};
    bool quit = false;
    oxtest::gameInit = [] {
        oxDraw::Screen(W, H, 1);
        SHELL.frame.scene = 1;
    };
    oxtest::gameFrame = [&] {
        SetClip(2, 3, 60, 40);
        StartWipe(direction, 7, 0.0f, 0);
        // Steps left over after the wipe has ended do nothing, so a caller can pass a large count
        // to mean until it is closed.
        for (int i = 0; i < stepsBeforeChange; ++i) StepWipe();
        SHELL.frame.scene = 2;
    };
    platform::headless::SetPumpHook([&] {
        // The hook can be called more often than once after the change. Only the first call takes
        // the reading and asks to quit, so later ones cannot overwrite it.
        if (SHELL.frame.scene == 2 && !quit) {
            seen = {DRAW.clip, WIPE.state};
            quit = true;
            oxSystem::Quit();
        }
    });
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    // The hook refers to locals of this function and must be gone before they are.
    platform::headless::SetPumpHook(nullptr);
    return seen;
}

TEST(FilterScenes, ASceneChangeEndsARunningWipeWithTheClipRectangleItHad) {
    // The closed case ends at the centre of the clip rectangle in whole numbers: (2 + 60) / 2 = 31
    // and (3 + 40) / 2 = 21. The interrupted ones get the whole rectangle back, whichever way they
    // were going.
    struct Case {
        int direction, steps;
        ClipRect clip;
        int state;
    } cases[] = {
        {0, 5, {2, 3, 60, 40}, 0},       // opening, interrupted
        {1, 5, {2, 3, 60, 40}, 0},       // closing, interrupted
        {1, 400, {31, 21, 31, 21}, -1},  // closed before the change: stays closed
    };
    for (const Case& c : cases) {
        const SceneChange seen = ChangeSceneDuring(c.direction, c.steps);
        EXPECT_EQ(seen.clip, c.clip) << "direction " << c.direction << " steps " << c.steps;
        EXPECT_EQ(seen.state, c.state);
    }
}

// ---- distortions ----

TEST_F(Filters, RippleWithoutAWaveCopiesEveryStepthPixel) {
    // About a third of the pixels are 0, and the expected picture takes those over too, so the
    // ripple has to write zeros and not skip them.
    auto pixel = [](int x, int y) { return (x + y) % 3 == 0 ? 0u : static_cast<uint32_t>(0x1000 + x * 37 + y); };
    const int n = Sprite(12, 10, pixel);
    struct Case {
        int step;
        float scale, shear;
    } cases[] = {{1, 1.0f, 0.0f}, {0, 1.0f, 0.0f}, {-3, 1.0f, 0.0f}, {2, 1.0f, 0.0f}, {3, 1.0f, 0.0f},
                 {1, 2.0f, 0.0f}, {1, 1.0f, 1.0f}, {2, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        RandomBack(5);
        const auto before = Pixels();
        ASSERT_EQ(DrawRipple(20, 8, 0, 7, c.step, c.scale, c.shear, n, 0, 0, 12, 10), 1);
        // Steps below 1 count as 1; a step of 0 would otherwise never leave the first pixel.
        const int step = c.step < 1 ? 1 : c.step;
        std::vector<uint32_t> want = before;
        for (int j = 0; j < 10; j += step)
            for (int i = 0; i < 12; i += step) {
                // The shear moves a row sideways by its own number before the scale is applied,
                // and the result is truncated. With shear 0.5, row 2 starts one pixel to the
                // right; with scale 2 neighbouring pixels land two apart.
                const int dx = static_cast<int>((i + j * static_cast<double>(c.shear)) * c.scale);
                const int dy = static_cast<int>(j * static_cast<double>(c.scale));
                if (20 + dx < W && 8 + dy < H) want[(8 + dy) * W + 20 + dx] = pixel(i, j);
            }
        EXPECT_EQ(Pixels(), want) << "step " << c.step << " scale " << c.scale << " shear " << c.shear;
    }
    // A step past the rectangle plots its first pixel alone.
    RandomBack(5);
    std::vector<uint32_t> want = Pixels();
    // pixel(0, 0) is 0, so the one plotted pixel is a zero written over the random ground.
    want[8 * W + 20] = pixel(0, 0);
    ASSERT_EQ(DrawRipple(20, 8, 0, 7, INT_MAX, 1.0f, 0.0f, n, 0, 0, 12, 10), 1);
    EXPECT_EQ(Pixels(), want);
}

TEST_F(Filters, RippleLiftsByTheWaveAndDropsWhatLeavesTheClip) {
    FillBack([](int, int) { return 0; });
    const int n = Sprite(1, 1, [](int, int) { return 0x1234; });
    // nx = ny = -1: A = 1, and frequency 0 gives B = 1: k = amplitude.
    ASSERT_EQ(DrawRipple(5, 5, 10, 0, 1, 1.0f, 0.0f, n, 0, 0, 1, 1), 1);
    // With an amplitude of 10 the pixel goes from row 5 down to row 15, and its column stays the
    // same.
    EXPECT_EQ(Back(5, 15), 0x1234u);
    // Frequency 2: B = cos(2 sqrt 2), k = (B + 1) x 3 / 2 + 0 = 0.07.
    ASSERT_EQ(DrawRipple(9, 5, 3, 2, 1, 1.0f, 0.0f, n, 0, 0, 1, 1), 1);
    // An offset of 0.07 truncates to 0, so the pixel stays in its own row.
    EXPECT_EQ(Back(9, 5), 0x1234u);
    // Pushed below the clip rectangle: dropped.
    SetClip(0, 0, W, 14);
    // Row 5 lies inside the clip rectangle but the target row 15 does not, so the test has to be
    // made on the moved position.
    ASSERT_EQ(DrawRipple(30, 5, 10, 0, 1, 1.0f, 0.0f, n, 0, 0, 1, 1), 1);
    EXPECT_EQ(Back(30, 15), 0u);
    SetClip(0, 0, W, H);
    // Any scale and shear plot inside the back buffer or nowhere.
    for (float v : {1.0e30f, -1.0e30f, NAN, INFINITY})
        EXPECT_EQ(DrawRipple(0, 0, 1000000, 50, 1, v, v, n, 0, 0, 1, 1), 1);
}

TEST_F(Filters, StretchEdgeRepeatsItsLineTowardsTheEdge) {
    // An 8 x 4 object; its column 3 and row 2 are transparent in places.
    auto pixel = [](int x, int y) { return (x == 3 && y == 1) || (y == 2 && x == 5) ? 0u : 0x100u + x * 16 + y; };
    const int n = Sprite(8, 4, pixel);
    // A value the objects below do not contain, so a pixel that was left alone can be told from
    // one that was written.
    const uint32_t kOld = 0x7777;
    FillBack([&](int, int) { return kOld; });
    SetClip(0, 0, 40, H);
    // Kind 0, b at the last column: column 7 runs on to the clip's right edge.
    ASSERT_EQ(DrawStretchEdge(10, 5, 0, 7, n, 0, 0, 8, 4), 1);
    for (int y = 0; y < 4; ++y) {
        // The object's own columns follow the usual rule: a source of 0 lets the old ground show
        // through.
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Back(10 + x, 5 + y), pixel(x, y) ? pixel(x, y) : kOld);
        // Column 7 has no transparent pixel, so the whole stretch from 18 to 39 must be filled,
        // and the clip edge at 40 ends it.
        for (int x = 18; x < 40; ++x) ASSERT_EQ(Back(x, 5 + y), pixel(7, y));
        EXPECT_EQ(Back(40, 5 + y), kOld);
    }
    // Kind 0, b = 3: columns after 3 repeat column 3 (its 0 is skipped).
    FillBack([&](int, int) { return kOld; });
    ASSERT_EQ(DrawStretchEdge(10, 5, 0, 3, n, 0, 0, 8, 4), 1);
    EXPECT_EQ(Back(12, 6), pixel(2, 1));
    // Column 3 is 0 in row 1, so the repeated part of that row stays untouched as well; the next
    // row has a colour there and repeats it.
    EXPECT_EQ(Back(20, 6), kOld);
    EXPECT_EQ(Back(20, 7), pixel(3, 2));
    // A screen-wide object with b beyond the drawn width draws plainly.
    const int wide = Sprite(W, 4, [](int x, int y) { return 0x2000u + x + y * 64; });
    FillBack([&](int, int) { return kOld; });
    ASSERT_EQ(DrawStretchEdge(0, 0, 0, 500, wide, 0, 0, W, 4), 1);
    // The object is 64 wide and the clip rectangle 40, so with b = 500 there is no column left to
    // repeat and each one shows its own pixels.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(Back(x, 3), 0x2000u + x + 3 * 64);
    EXPECT_EQ(Back(40, 3), kOld);
}

TEST_F(Filters, StretchEdgeKinds1To3) {
    // The one hole lies in column 2 and in row 3, the lines that kinds 1 and 3 repeat, so it shows
    // how a zero is treated in the filled part and in the object itself.
    auto pixel = [](int x, int y) { return x == 2 && y == 3 ? 0u : 0x100u + x * 16 + y; };
    const int n = Sprite(6, 5, pixel);
    const uint32_t kOld = 0x7777;
    // Kind 1: columns 0..b show column b; the row left of x, beyond the
    // clip, is column b too, its 0 included.
    FillBack([&](int, int) { return kOld; });
    SetClip(20, 0, W, H);
    ASSERT_EQ(DrawStretchEdge(30, 10, 1, 2, n, 0, 0, 6, 5), 1);
    for (int y = 0; y < 5; ++y) {
        // The fill begins at column 0 although the clip rectangle begins at 20, and it writes the
        // zero of row 3 too.
        for (int x = 0; x < 30; ++x) ASSERT_EQ(Back(x, 10 + y), pixel(2, y)) << x << "," << y;
        for (int x = 0; x < 6; ++x) {
            // Columns 0 and 1 are replaced by column 2 and the later ones are their own. Unlike
            // the fill on the left, a zero is skipped here.
            const uint32_t s = pixel(std::max(x, 2), y);
            EXPECT_EQ(Back(30 + x, 10 + y), s ? s : kOld);
        }
    }
    EXPECT_EQ(Back(5, 9), kOld);
    // Kind 2: rows after b repeat row b down to the clip's bottom.
    SetClip(0, 0, W, 30);
    FillBack([&](int, int) { return kOld; });
    ASSERT_EQ(DrawStretchEdge(8, 4, 2, 1, n, 0, 0, 6, 5), 1);
    // Row 1 is repeated from the object's third row on, and goes past its five rows down to row
    // 29, the last one inside the clip rectangle.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(Back(8 + x, 4 + y), pixel(x, std::min(y, 1)));
    EXPECT_EQ(Back(8, 30), kOld);
    // Kind 3: the rows above get row b (0 included), then rows 0..b draw row b.
    SetClip(0, 20, W, H);
    FillBack([&](int, int) { return kOld; });
    ASSERT_EQ(DrawStretchEdge(40, 25, 3, 3, n, 0, 0, 6, 5), 1);
    // The fill starts at row 0, above the clip's top of 20, and includes the zero in column 2.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(Back(40 + x, y), pixel(x, 3));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t s = pixel(x, std::max(y, 3));
            EXPECT_EQ(Back(40 + x, 25 + y), s ? s : kOld);
        }
    // The columns on both sides of the object are checked in the filled part, since that part is
    // not held by the clip rectangle above.
    EXPECT_EQ(Back(39, 3), kOld);
    EXPECT_EQ(Back(46, 3), kOld);
    // Kind 3 at y = 0 fills nothing above.
    SetClip(0, 0, W, H);
    FillBack([&](int, int) { return kOld; });
    ASSERT_EQ(DrawStretchEdge(40, 0, 3, 0, n, 0, 0, 6, 5), 1);
    EXPECT_EQ(Back(40, 5), kOld);
    EXPECT_EQ(Back(40, 0), pixel(0, 0));
    // Offsets past the object repeat its last line; other kinds draw nothing.
    for (int kind : {0, 1, 2, 3})
        for (int b : {-5, 99999}) EXPECT_EQ(DrawStretchEdge(3, 3, kind, b, n, 0, 0, 6, 5), 1);
    FillBack([&](int, int) { return kOld; });
    // A kind outside 0..3 returns 1 like the others but draws nothing, not even the object.
    EXPECT_EQ(DrawStretchEdge(3, 3, 4, 0, n, 0, 0, 6, 5), 1);
    for (uint32_t p : Pixels()) ASSERT_EQ(p, kOld);
}

TEST_F(Filters, DisplacePullsPixelsFromBelowByTheRedComponent) {
    struct Case {
        // The pull is the red component times the strength, rounded: 31 * 0.5 = 15.5 gives 16. A
        // negative or NaN strength pulls nothing.
        float strength;
        int pull;  // rows the pure red object pulls
    } cases[] = {{0.0f, 0}, {1.0f, 31}, {0.5f, 16}, {-2.0f, 0}, {NAN, 0}};
    const int n = Sprite(4, 40, [](int x, int) { return x == 3 ? 0u : Rgb(31, 0, 0); });
    for (const Case& c : cases) {
        // Each position gets its own value, so the result tells exactly which row a pixel was
        // taken from.
        FillBack([](int x, int y) { return static_cast<uint32_t>(x * 100 + y + 1); });
        ASSERT_EQ(DrawDisplace(10, 2, c.strength, n, 0, 0, 4, 40), 1);
        for (int r = 0; r < 40; ++r)
            for (int x = 0; x < 4; ++x) {
                // A pull that would leave the 40-row rectangle is dropped and not shortened. With
                // 31 rows, row 8 takes row 39, while row 9 and those below it keep their own
                // pixels. The transparent column is not moved at all.
                const int from = x == 3 || c.pull >= 40 - r ? r : r + c.pull;
                ASSERT_EQ(Back(10 + x, 2 + r), static_cast<uint32_t>((10 + x) * 100 + 2 + from + 1))
                    << "strength " << c.strength << " row " << r;
            }
    }
    // A pull past the rectangle stays inside it whatever the strength.
    EXPECT_EQ(DrawDisplace(0, 30, 1.0e30f, n, 0, 0, 4, 40), 1);
}

// ---- back-buffer filters ----

TEST_F(Filters, BlurAndFireLeaveRectanglesWithoutInnerPixelsAlone) {
    using Filter = std::function<int(int, int, int, int)>;
    // The wrappers fix the channel flags, so the four filters can be called with a rectangle
    // alone.
    const Filter filters[] = {BlurFilter, FireFilter, [](int x, int y, int w, int h) { return BlurFilterRGB(1, 1, 1, x, y, w, h); },
                              [](int x, int y, int w, int h) { return FireFilterRGB(1, 1, 1, x, y, w, h); }};
    // A filter changes only pixels that have a neighbour inside the rectangle on every side, which
    // takes at least 3 x 3. The last two become too small when they are cut to the screen: one
    // column is left of the first and two rows of the second.
    struct Rect {
        int x, y, w, h;
    } rects[] = {{5, 5, 2, 20}, {5, 5, 20, 2}, {5, 5, 0, 0}, {5, 5, -4, 10}, {-30, 5, 31, 10}, {10, 46, 10, 10}};
    for (const Filter& f : filters)
        for (const Rect& r : rects) {
            RandomBack(9);
            const auto before = Pixels();
            // A rectangle with nothing to do counts as success.
            EXPECT_EQ(f(r.x, r.y, r.w, r.h), 1);
            EXPECT_EQ(Pixels(), before) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
}

TEST_F(Filters, BlurMeansTheFourNeighboursWithTheLeftAndUpperAlreadyBlurred) {
    for (const char* depth : {"16", "15"}) {
        Start(depth);
        // Uniform stays uniform (5-6-5 loses the lowest green bit).
        FillBack([](int, int) { return 0xFFFF & DRAW.pf.colorMask; });
        ASSERT_EQ(BlurFilter(4, 4, 10, 8), 1);
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 14; ++x) {
                // The outermost row and column on each side are only read, never written, so the
                // frame keeps its full white.
                const bool inner = x > 4 && x < 13 && y > 4 && y < 11;
                EXPECT_EQ(Back(x, y), inner ? Grey(31) : DRAW.pf.colorMask) << depth << " " << x << "," << y;
            }
    }
    // A white dot at (10, 10) in black. The pixels before it in the pass
    // (left, above) see it as it was; those after it see it blurred: the
    // smear runs to the right and down.
    FillBack([](int, int) { return 0; });
    platform::WriteRaw(DRAW.back, 10, 10, Grey(31));
    ASSERT_EQ(BlurFilter(0, 0, W, H), 1);
    // The pass runs row by row from the left. (9, 10) sees the white dot on its right: 31 / 4 = 7.
    // The dot itself then has 7 on the left and 7 above, 14 / 4 = 3. (11, 10) gets (3 + 1) / 4 =
    // 1, and (8, 10) was done while its right neighbour was still black.
    struct Expect {
        int x, y, v;
    } expected[] = {{9, 10, 7},  {10, 9, 7},  {10, 10, 3}, {11, 9, 1}, {11, 10, 1},
                    {9, 11, 1},  {10, 11, 1}, {11, 11, 0}, {8, 10, 0}, {12, 10, 0}};
    for (const Expect& e : expected) EXPECT_EQ(Back(e.x, e.y), Grey(e.v)) << e.x << "," << e.y;
}

TEST_F(Filters, BlurRGBLowersTheFlaggedChannels) {
    FillBack([](int, int) { return Grey(31); });
    // The first three arguments are flags for red, green and blue. A flagged channel loses one
    // after the mean is taken, and green with flag 0 stays at 31.
    ASSERT_EQ(BlurFilterRGB(1, 0, 1, 0, 0, 10, 10), 1);
    EXPECT_EQ(Back(1, 1), Rgb(30, 31, 30));
    EXPECT_EQ(Back(2, 1), Rgb(29, 31, 29));  // (30 + 31 x 3) / 4 = 30, less 1
    FillBack([](int, int) { return Grey(31); });
    ASSERT_EQ(BlurFilterRGB(1, 1, 1, 0, 0, 3, 3), 1);
    // A 3 x 3 rectangle has a single inner pixel with four white neighbours: 31 - 1 = 30.
    EXPECT_EQ(Back(1, 1), Grey(30));
    // Inside a white area the darkening runs on with every call until the
    // inner pixels are black after 31 calls; only those beside the white
    // frame keep some of its light.
    FillBack([](int, int) { return Grey(31); });
    for (int i = 0; i < 31; ++i) ASSERT_EQ(BlurFilterRGB(1, 1, 1, 0, 0, W, H), 1);
    // The five pixels next to the frame are left out, since the white there keeps feeding light
    // into them.
    for (int x = 5; x < W - 5; ++x)
        for (int y = 5; y < H - 5; ++y) ASSERT_EQ(Back(x, y), 0u) << x << "," << y;
    EXPECT_EQ(Back(1, 1), Grey(25));
    EXPECT_EQ(Back(W - 1, H - 1), Grey(31));
}

TEST_F(Filters, FireMovesTheInnerPictureUpOneRowPerCall) {
    for (const char* depth : {"15", "16"}) {
        Start(depth);
        // Uniform stays uniform apart from the averaged pixels' lowest green bit.
        FillBack([](int, int) { return 0xFFFF & DRAW.pf.colorMask; });
        ASSERT_EQ(FireFilter(0, 0, 20, 10), 1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                // A copied pixel keeps all its bits and an averaged one is rebuilt from five-bit
                // parts, so in 5-6-5 the two whites differ in the lowest green bit and both are
                // allowed.
                const uint32_t p = Back(x, y);
                EXPECT_TRUE(p == DRAW.pf.colorMask || p == Grey(31)) << depth << " " << x << "," << y;
            }
    }
    // A bright row on black rises one row per call; its averaged pixels
    // come out at half brightness, and about one pixel in four is averaged.
    FillBack([](int y, int) { return 0u * y; });
    for (int x = 0; x < W; ++x) platform::WriteRaw(DRAW.back, x, 30, Grey(31));
    // Row 41 is below the 40-row rectangle, so its copy must be unchanged after all three calls.
    const auto below = [&] { std::vector<uint32_t> v; for (int x = 0; x < W; ++x) v.push_back(Back(x, 41)); return v; }();
    for (int call = 1; call <= 3; ++call) {
        ASSERT_EQ(FireFilter(0, 0, W, 40), 1);
        int averaged = 0;
        for (int x = 1; x < W - 1; ++x) {
            const uint32_t p = Back(x, 30 - call);
            // After the first call a pixel is either the bright row copied or its half, 31 / 2 =
            // 15. Later calls average pixels that have been averaged before, so other values are
            // accepted then.
            ASSERT_TRUE(p == Grey(31) || p == Grey(15) || call > 1) << x;
            averaged += p != Grey(31);
        }
        if (call == 1) {
            // About 62 / 4, or 15, averaged pixels are expected; the limits of 8 and 32 leave room
            // for chance and still catch a share that is far off.
            EXPECT_GT(averaged, W / 8);
            EXPECT_LT(averaged, W / 2);
        }
        EXPECT_EQ(Back(0, 30), Grey(31));  // the frame column stays
    }
    for (int x = 0; x < W; ++x) EXPECT_EQ(Back(x, 41), below[x]);
}

TEST_F(Filters, FireFiltersNeverWriteTheFrameAndKeepTheirOwnPositions) {
    RandomBack(21);
    const auto before = Pixels();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(FireFilter(10, 5, 30, 20), 1);
        // Both filters work in turn on the same rectangle, so the frame check below covers them
        // together and each advances its own position.
        ASSERT_EQ(FireFilterRGB(0, 1, 0, 10, 5, 30, 20), 1);
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inner = x > 10 && x < 39 && y > 5 && y < 24;
            if (!inner) {
                ASSERT_EQ(Back(x, y), before[y * W + x]) << x << "," << y;
            }
        }
    // 28 x 18 inner pixels per call, about three copies in four: both
    // positions ran on, each by its own calls.
    EXPECT_GT(FILTERS.fireRandom[0], 5 * 28 * 18 / 2);
    EXPECT_GT(FILTERS.fireRandom[1], 5 * 28 * 18 / 2);
    // The plain filter has index 0 and the one with flags index 1; one more plain call must leave
    // index 1 where it was.
    const int kept = FILTERS.fireRandom[1];
    ASSERT_EQ(FireFilter(10, 5, 30, 20), 1);
    EXPECT_EQ(FILTERS.fireRandom[1], kept);
    // Nothing below the back buffer is read: a rectangle reaching its
    // bottom is cut one row short, here to two rows without inner pixels.
    RandomBack(22);
    const auto full = Pixels();
    // The filter reads the row below the one it writes, so the last row of the screen is left out.
    // Of rows 45 to 47 only two remain, and they are all frame.
    ASSERT_EQ(FireFilter(0, H - 3, W, 3), 1);
    EXPECT_EQ(Pixels(), full);
    ASSERT_EQ(FireFilter(0, H - 4, W, 4), 1);
    // With four rows from H - 4 three remain, so only row H - 3 is inner. Row H - 2 is now the
    // lower frame and must be unchanged.
    for (int x = 0; x < W; ++x) EXPECT_EQ(Back(x, H - 2), full[(H - 2) * W + x]);
}

TEST_F(Filters, NoiseBrightensByZeroOneOrTwoShifted) {
    // The random value 0, 1 or 2 is shifted left and added. At shift 2 a 10 becomes 10, 14 or 18;
    // from shift 5 on any addition of 32 or more stops at 31. Shifts above 5 act like 5 and
    // negative ones like 0.
    struct Case {
        int shift;
        std::set<int> added;  // what a component of 10 may become
    } cases[] = {{0, {10, 11, 12}}, {2, {10, 14, 18}}, {5, {10, 31}}, {13, {10, 31}}, {40, {10, 31}}, {-3, {10, 11, 12}}};
    for (const Case& c : cases) {
        FillBack([](int, int) { return Grey(10); });
        ASSERT_EQ(Noise(c.shift, 0, 0, W, H), 1);
        std::set<int> seen;
        for (uint32_t p : Pixels()) {
            const uint8_t* s = EFFECTS.split[p];
            // One random value serves the whole pixel, so a grey must stay grey.
            ASSERT_TRUE(s[0] == s[1] && s[1] == s[2]);
            seen.insert(s[0]);
        }
        // The sets must be equal, so each possible result has to appear at least once among the
        // 3072 pixels and no other may.
        EXPECT_EQ(seen, c.added) << "shift " << c.shift;
    }
    // NoiseRGB adds to the flagged channels only, and caps at 31.
    FillBack([](int, int) { return Rgb(30, 10, 5); });
    // The fourth argument is the shift. Red 30 plus 2 or 4 is capped at 31 in both cases, which is
    // why only two colours can result.
    ASSERT_EQ(NoiseRGB(1, 0, 0, 1, 0, 0, W, H), 1);
    std::set<uint32_t> seen;
    for (uint32_t p : Pixels()) seen.insert(p);
    EXPECT_EQ(seen, (std::set<uint32_t>{Rgb(30, 10, 5), Rgb(31, 10, 5)}));
}

TEST_F(Filters, NoisePatternsRunOnAndTheTwoFiltersKeepApart) {
    FillBack([](int, int) { return 0; });
    ASSERT_EQ(Noise(0, 0, 0, W, 4), 1);
    std::vector<uint32_t> first;
    // One row of each picture is enough, since 64 random values in a row hardly repeat by chance.
    for (int x = 0; x < W; ++x) first.push_back(Back(x, 0));
    FillBack([](int, int) { return 0; });
    ASSERT_EQ(Noise(0, 0, 0, W, 4), 1);
    std::vector<uint32_t> second;
    for (int x = 0; x < W; ++x) second.push_back(Back(x, 0));
    EXPECT_NE(first, second);
    // Each pixel takes one entry of the random table, so two calls on 64 x 4 pixels leave the
    // position at 512.
    EXPECT_EQ(FILTERS.noiseRandom[0], 2 * W * 4);
    EXPECT_EQ(FILTERS.noiseRandom[1], 0);
    ASSERT_EQ(NoiseRGB(1, 1, 1, 0, 0, 0, W, 4), 1);
    EXPECT_EQ(FILTERS.noiseRandom[1], W * 4);
    EXPECT_EQ(FILTERS.noiseRandom[0], 2 * W * 4);
    // Only the part on the back buffer is touched (and draws random values).
    RandomBack(4);
    const auto before = Pixels();
    ASSERT_EQ(Noise(0, W - 3, H - 2, 100, 100), 1);
    // Only 3 x 2 pixels of the rectangle lie on the screen, so six entries are used; the 10,000
    // pixels asked for do not count.
    EXPECT_EQ(FILTERS.noiseRandom[0], 2 * W * 4 + 6);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < W - 3 || y < H - 2) {
                ASSERT_EQ(Back(x, y), before[y * W + x]);
            }
}

TEST_F(Filters, CircleMosaicPaintsBlocksInsideTheCircleOnly) {
    // Blocks of one pixel would copy each pixel onto itself, and sizes below 1 are treated the
    // same way: nothing is painted.
    for (int size : {1, 0, -4}) {
        RandomBack(8);
        const auto before = Pixels();
        ASSERT_EQ(CircleMosaic(30, 20, 15, size), 1);
        EXPECT_EQ(Pixels(), before) << "size " << size;
    }
    struct Case {
        // The cases include circles that cross the screen's edges, one larger than the screen, one
        // with its centre off the screen and one of radius 0, which has no pixel inside.
        int x, y, radius, size;
    } cases[] = {{30, 20, 15, 4}, {3, 2, 10, 4}, {60, 45, 12, 5}, {30, 20, 500, 7}, {-5, 10, 20, 3}, {30, 20, 0, 4}};
    for (const Case& c : cases) {
        RandomBack(8);
        const auto before = Pixels();
        ASSERT_EQ(CircleMosaic(c.x, c.y, c.radius, c.size), 1);
        // Blocks start at the bounding square's corner, or at the screen's edge.
        const int gx = std::max(c.x - c.radius, 0), gy = std::max(c.y - c.radius, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double d = std::sqrt(double(x - c.x) * (x - c.x) + double(y - c.y) * (y - c.y));
                // The integer division rounds down to the first pixel of the block. With gx = 15
                // and size 4, x = 20 gives 15 + 5 / 4 * 4 = 19.
                const int bx = gx + (x - gx) / c.size * c.size, by = gy + (y - gy) / c.size * c.size;
                const bool inside = static_cast<int>(d) < c.radius && x >= gx && y >= gy;
                // A block takes its colour from its first pixel as it was before the call, even
                // where that pixel lies outside the circle and is not painted itself.
                ASSERT_EQ(Back(x, y), inside ? before[by * W + bx] : before[y * W + x])
                    << c.x << "," << c.y << " r" << c.radius << " at " << x << "," << y;
            }
    }
}

TEST_F(Filters, MagnifiersEnlargeThroughObjectZero) {
    struct Case {
        int factor, sparse;
    } cases[] = {{2, 0}, {2, 1}, {4, 0}, {4, 1}};
    for (const Case& c : cases) {
        // All pixels differ and none is 0, so each enlarged dot can be traced to its source and a
        // 0 can only be a gap.
        FillBack([](int x, int y) { return static_cast<uint32_t>(0x100 + x + y * W); });
        const auto before = Pixels();
        // Object 0 is where the enlargement is built, so it is emptied to keep the dots of the
        // previous case out of this one.
        ClearObject(0);
        const int w = 10, h = 10;
        const int result = c.factor == 2 ? Magnify2(5, 4, w, h, c.sparse) : Magnify4(5, 4, w, h, c.sparse);
        ASSERT_EQ(result, 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int dx = x - 5, dy = y - 4;
                uint32_t want = before[y * W + x];
                if (dx >= 0 && dy >= 0 && dx < c.factor * w && dy < c.factor * h) {
                    // The sparse form draws half of each cell in both directions: one pixel of two
                    // at 2x, and two of four at 4x. The rest of the cell is written as 0 and the
                    // old picture does not show through.
                    const int dots = c.sparse ? c.factor / 2 : c.factor;
                    const bool dot = dx % c.factor < dots && dy % c.factor < dots;
                    want = dot ? before[(4 + dy / c.factor) * W + 5 + dx / c.factor] : 0;
                }
                ASSERT_EQ(Back(x, y), want) << c.factor << "x sparse " << c.sparse << " at " << x << "," << y;
            }
    }
    // Rectangles off the back buffer, or larger than object 0 can hold.
    for (auto r : {std::vector<int>{-20, -20, 30, 30}, {50, 40, 100, 100}, {0, 0, 1 << 30, 1 << 30}, {0, 0, -5, 3}}) {
        // A side of 1 << 30 times 4 does not fit in an int, so sizes have to be cut before they
        // are multiplied. These calls check only the result.
        EXPECT_EQ(Magnify2(r[0], r[1], r[2], r[3], 0), 1);
        EXPECT_EQ(Magnify4(r[0], r[1], r[2], r[3], 1), 1);
    }
    // The enlargement is clipped by the clip rectangle.
    FillBack([](int, int) { return 0x1111; });
    platform::WriteRaw(DRAW.back, 0, 0, 0x2222);
    SetClip(0, 0, 1, 1);
    ASSERT_EQ(Magnify2(0, 0, 4, 4, 0), 1);
    // The dot at (0, 0) would be enlarged over this pixel too, but the clip rectangle is a single
    // pixel.
    EXPECT_EQ(Back(1, 0), 0x1111u);
    EXPECT_EQ(Back(0, 0), 0x2222u);
}

TEST_F(Filters, InvertFlipsEveryBitOfThePixelOnBothLayoutsAndTwiceRestores) {
    for (const char* layout : {"16", "15"}) {
        SCOPED_TRACE(layout);
        Start(layout);
        RandomBack(6);  // 5-5-5 pixels with the top bit set too
        const auto before = Pixels();
        EXPECT_EQ(Invert(10, 5, 30, 25), 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 5 && y < 25;
                ASSERT_EQ(Back(x, y), inside ? before[y * W + x] ^ 0xFFFFu : before[y * W + x]);
            }
        EXPECT_EQ(Invert(10, 5, 30, 25), 0);
        EXPECT_EQ(Pixels(), before);
    }
    EXPECT_EQ(Invert(-100, -100, 1000, 1000), 0);
    void* bits;
    int pitch;
    ASSERT_EQ(platform::Lock(DRAW.back, &bits, &pitch), DD_OK);
    EXPECT_NE(Invert(0, 0, 4, 4), 0);
    platform::Unlock(DRAW.back);
}

TEST_F(Filters, FailedLocksChangeNothing) {
    const int n = Sprite(4, 4, [](int, int) { return 0xFFFF; });
    // The order matters: the test below decides by index which surfaces an operation needs, so a
    // new entry in the middle would shift that choice.
    const std::function<int()> ops[] = {
        [] { return BlurFilter(0, 0, 10, 10); },
        [] { return BlurFilterRGB(1, 1, 1, 0, 0, 10, 10); },
        [] { return FireFilter(0, 0, 10, 10); },
        [] { return FireFilterRGB(1, 1, 1, 0, 0, 10, 10); },
        [] { return Noise(0, 0, 0, 10, 10); },
        [] { return NoiseRGB(1, 1, 1, 0, 0, 0, 10, 10); },
        [] { return CircleMosaic(10, 10, 8, 3); },
        [] { return Magnify2(0, 0, 4, 4, 0); },
        [] { return Magnify4(0, 0, 4, 4, 1); },
        [&] { return DrawGlow(5, 5, 0, 0, 0, 255, 1, n, 0, 0, 4, 4); },
        [&] { return DrawRipple(5, 5, 3, 2, 1, 1.0f, 0.0f, n, 0, 0, 4, 4); },
        [&] { return DrawStretchEdge(5, 5, 0, 1, n, 0, 0, 4, 4); },
        [&] { return DrawDisplace(5, 5, 1.0f, n, 0, 0, 4, 4); },
    };
    RandomBack(13);
    const auto before = Pixels();
    for (platform::Surface* locked : {DRAW.back, DRAW.objects[0].surface, DRAW.objects[n].surface}) {
        void* bits;
        int pitch;
        ASSERT_EQ(platform::Lock(locked, &bits, &pitch), DD_OK);
        for (size_t i = 0; i < std::size(ops); ++i) {
            // All the operations lock the back buffer. Numbers 7 and 8, the magnifiers, also need
            // object 0, and those from 9 on draw from object n. An operation that does not need
            // the locked surface would succeed, so it is skipped.
            const bool needs = locked == DRAW.back || (locked == DRAW.objects[0].surface ? i == 7 || i == 8 : i >= 9);
            if (!needs) continue;
            EXPECT_EQ(ops[i](), 0) << "operation " << i;
            EXPECT_EQ(Pixels(), before) << "operation " << i;
            // An operation may have locked one surface before it fails on another. These checks
            // make sure it let go of it, leaving out the surface that the test itself holds.
            EXPECT_FALSE(DRAW.objects[n].surface->locked && locked != DRAW.objects[n].surface);
            EXPECT_FALSE(DRAW.objects[0].surface->locked && locked != DRAW.objects[0].surface) << "operation " << i;
            EXPECT_FALSE(DRAW.back->locked && locked != DRAW.back) << "operation " << i;
        }
        platform::Unlock(locked);
    }
}

// ---- the fast kernels against the references ----

class Kernels : public Filters {
protected:
    void TearDown() override {
        platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
        Filters::TearDown();
    }
    // A random picture on the whole back buffer, and its copy to run the
    // reference on.
    void Picture(std::mt19937& rng, std::vector<uint16_t>* a) {
        a->resize(W * H);
        for (auto& v : *a) v = static_cast<uint16_t>(rng() % 5 == 0 ? rng() % 4 : rng() & 0xFFFF);
    }
    LockedPixels View(std::vector<uint16_t>& v) { return LockedPixels{v.data(), W, W, H}; }
    filters::Spread Layout() {
        filters::Spread sp;
        EXPECT_TRUE(filters::MakeSpread(DRAW.pf, &sp));
        return sp;
    }
};

TEST_F(Kernels, GlowMatchesItsReference) {
    for (const char* depth : {"16", "15", "15 without AVX2"}) {
        Start(depth);
        platform::cpu::LimitSimdForTest(depth[2] == 0 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
        const filters::Spread sp = Layout();
        std::mt19937 rng(1);
        for (int round = 0; round < 150; ++round) {
            std::vector<uint16_t> want, got, sprite(16 * 12);
            Picture(rng, &want);
            got = want;
            for (auto& v : sprite) v = static_cast<uint16_t>(rng() % 3 == 0 ? 0 : rng() & 0xFFFF);
            const int sw = 1 + rng() % 16, sh = 1 + rng() % 12;
            const ClipRect bounds{static_cast<int>(rng() % 20), static_cast<int>(rng() % 15),
                                  static_cast<int>(30 + rng() % 35), static_cast<int>(25 + rng() % 24)};
            const EffectArea area = ClipEffect(static_cast<int>(rng() % 70) - 8, static_cast<int>(rng() % 56) - 8, 0, 0,
                                               sw, sh, 16, 12, W, H, bounds);
            if (area.w < 0 || area.h < 0) continue;
            const filters::GlowArgs args{{static_cast<int>(rng() % 3), static_cast<int>(rng() % 3), static_cast<int>(rng() % 7)},
                                         static_cast<int>(rng() & 0xFF),
                                         static_cast<int>(rng() & 1)};
            const LockedPixels source{sprite.data(), 16, 16, 12};
            int posWant = static_cast<int>(rng() % 10000), posGot = posWant;
            filters::GlowReference(EffectView{area, source, View(want), bounds}, args, &posWant);
            filters::GlowFast(EffectView{area, source, View(got), bounds}, args, sp, &posGot);
            ASSERT_EQ(got, want) << depth << " round " << round;
            ASSERT_EQ(posGot, posWant);
        }
    }
}

TEST_F(Kernels, BlurFireAndNoiseMatchTheirReferences) {
    for (const char* depth : {"16", "15", "16 without AVX2"}) {
        Start(depth);
        platform::cpu::LimitSimdForTest(depth[2] == 0 ? platform::cpu::Simd::Avx2 : platform::cpu::Simd::Sse2);
        const filters::Spread sp = Layout();
        std::mt19937 rng(2);
        for (int round = 0; round < 200; ++round) {
            std::vector<uint16_t> want, got;
            Picture(rng, &want);
            got = want;
            const int x = rng() % W, y = rng() % (H - 1);
            const filters::Area a{x, y, static_cast<int>(rng() % (W - x + 1)), static_cast<int>(rng() % (H - 1 - y + 1))};
            const int flags[3] = {static_cast<int>(rng() & 1), static_cast<int>(rng() & 1), static_cast<int>(rng() & 1)};
            const uint32_t seed = rng();
            switch (round % 3) {
                case 0:
                    filters::BlurReference(View(want), a, flags);
                    filters::BlurFast(View(got), a, flags, sp);
                    break;
                case 1: {
                    // A new random table now and then: the choices follow it.
                    if (round % 4 == 1)
                        for (auto& e : EFFECTS.random) e = static_cast<uint8_t>(rng() % 3);
                    // Positions near the table's end, counters 0 or 1.
                    int counterWant = rng() & 1, counterGot = counterWant;
                    int posWant = round % 2 ? 9999 - static_cast<int>(rng() % 300) : static_cast<int>(rng() % 10000);
                    int posGot = posWant;
                    std::srand(seed);
                    filters::FireReference(View(want), a, flags, &counterWant, &posWant);
                    std::srand(seed);
                    filters::FireFast(View(got), a, flags, sp, &counterGot, &posGot);
                    ASSERT_EQ(counterGot, counterWant) << "round " << round;
                    ASSERT_EQ(posGot, posWant) << "round " << round;
                    break;
                }
                case 2: {
                    int posWant = round % 2 ? 9999 - static_cast<int>(rng() % 300) : static_cast<int>(rng() % 10000);
                    int posGot = posWant;
                    const int shift = rng() % 6;
                    std::srand(seed);
                    filters::NoiseReference(View(want), a, shift, flags, &posWant);
                    std::srand(seed);
                    filters::NoiseFast(View(got), a, shift, flags, sp, &posGot);
                    ASSERT_EQ(posGot, posWant) << "round " << round;
                    break;
                }
            }
            ASSERT_EQ(got, want) << depth << " round " << round << " rect " << a.x << "," << a.y << " " << a.w << "x" << a.h;
        }
    }
}

// The blur on rows of every width and start, on both layouts and at every
// instruction-set level, with and without lowering: the same pixels as the
// rule's one-at-a-time form.
TEST_F(Kernels, BlurMatchesItsReferenceAtEveryWidthStartAndLevel) {
    const int widths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 18, 19, 33, 34, 35, 100, 257, 801};
    const int starts[] = {0, 1, 3, 8};
    const int lowered[][3] = {{0, 0, 0}, {1, 0, 1}};
    std::mt19937 rng(5);
    for (const char* depth : {"16", "15"}) {
        Start(depth);
        const filters::Spread sp = Layout();
        for (auto level : {platform::cpu::Simd::Avx2, platform::cpu::Simd::Sse2, platform::cpu::Simd::Scalar}) {
            platform::cpu::LimitSimdForTest(level);
            for (int width : widths)
                for (int start : starts)
                    for (const auto& lower : lowered) {
                        const int stepW = 801 + 2 + 8 + 5, rows = 6;
                        std::vector<uint16_t> want(static_cast<size_t>(stepW * rows));
                        // White, black and random pixels: the largest sums, whose
                        // carries would show first.
                        for (auto& v : want) {
                            const int kind = static_cast<int>(rng() % 4);
                            v = static_cast<uint16_t>(kind == 0 ? 0xFFFF : kind == 1 ? 0 : rng() & 0xFFFF);
                        }
                        std::vector<uint16_t> got = want;
                        const filters::Area a{start, 0, width, rows};
                        filters::BlurReference(LockedPixels{want.data(), stepW, stepW, rows}, a, lower);
                        filters::BlurFast(LockedPixels{got.data(), stepW, stepW, rows}, a, lower, sp);
                        ASSERT_EQ(got, want) << depth << " " << platform::cpu::NameOf(level) << " width " << width
                                             << " start " << start << " lowered " << lower[0];
                    }
        }
    }
}

// The blur's chain taken k steps at once gives, in every field, the same
// quarter as k single steps, for every left value (0-31) and every sum of
// three neighbours (0-93) a step can meet, with the fields on either side
// as full or as empty as they get: exhaustively for two steps on both
// layouts, and for three where the layout leaves room for them.
TEST_F(Kernels, BlurStepsTakenTogetherEqualSingleSteps) {
    for (const char* depth : {"16", "15"}) {
        Start(depth);
        const filters::Spread sp = Layout();
        EXPECT_EQ(sp.ThreeStepsFit(), depth[1] == '6') << depth;
        // The value of one field, spread into all three: the middle field
        // carries v, the outer ones its mirror, so each field sits between
        // neighbours at the other end of their range.
        auto spread = [&](uint32_t v, uint32_t top) {
            return uint64_t{sp.unit[2]} * (top - v) + uint64_t{sp.unit[0]} * v + uint64_t{sp.unit[1]} * (top - v);
        };
        // k plain steps in each field, placed back into spread form.
        auto plain = [&](uint32_t m, const uint32_t* sums, unsigned k) {
            uint32_t mid = m, outer = 31 - m;
            for (unsigned i = 0; i < k; ++i) mid = (mid + sums[i]) / 4, outer = (outer + 93 - sums[i]) / 4;
            return uint64_t{sp.unit[2]} * outer + uint64_t{sp.unit[0]} * mid + uint64_t{sp.unit[1]} * outer;
        };
        const unsigned most = sp.ThreeStepsFit() ? 3 : 2;
        uint32_t v[3];
        for (uint32_t m = 0; m <= 31; ++m)
            for (v[0] = 0; v[0] <= 93; ++v[0])
                for (v[1] = 0; v[1] <= 93; ++v[1]) {
                    const uint64_t a = spread(v[0], 93), ab = a + 4 * spread(v[1], 93);
                    ASSERT_EQ(filters::Spread::Steps(spread(m, 31), a, 1) & sp.fields, plain(m, v, 1));
                    ASSERT_EQ(filters::Spread::Steps(spread(m, 31), ab, 2) & sp.fields, plain(m, v, 2))
                        << depth << " " << m << " " << v[0] << " " << v[1];
                    if (most < 3) continue;
                    for (v[2] = 0; v[2] <= 93; ++v[2])
                        ASSERT_EQ(filters::Spread::Steps(spread(m, 31), ab + 16 * spread(v[2], 93), 3) & sp.fields,
                                  plain(m, v, 3))
                            << depth << " " << m << " " << v[0] << " " << v[1] << " " << v[2];
                }
    }
}

TEST_F(Kernels, MosaicSpansMatchThePerPixelDistance) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint16_t> want, got;
        Picture(rng, &want);
        got = want;
        // The centre may lie off the picture on any side, so the spans have to be cut at every
        // edge.
        const int x = static_cast<int>(rng() % 120) - 30, y = static_cast<int>(rng() % 100) - 25;
        // Each tenth round uses a radius of up to 99999 to test the squares of large distances.
        // The others are near the picture's size and include 0 and negative values, which paint
        // nothing.
        const int radius = round % 10 == 0 ? static_cast<int>(rng() % 100000) : static_cast<int>(rng() % 60) - 5;
        const int size = 1 + rng() % 9;
        filters::MosaicReference(View(want), W, H, x, y, radius, size);
        filters::MosaicFast(View(got), W, H, x, y, radius, size);
        ASSERT_EQ(got, want) << x << "," << y << " r" << radius << " size " << size;
    }
}

TEST_F(Kernels, VectorRowsMatchTheScalarRuleAtEveryWidthAndAlignment) {
    const size_t widths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 100, 257, 801};
    const size_t offsets[] = {0, 1, 3, 8};
    const bool avx2 = platform::cpu::Has(platform::cpu::Simd::Avx2);  // else the SSE2 forms twice
    for (const char* depth : {"16", "15"}) {
        Start(depth);
        std::mt19937 rng(4);
        for (int round = 0; round < 3; ++round)
            for (size_t width : widths)
                for (size_t offset : offsets) {
                    const size_t size = width + offset + 24;
                    std::vector<uint16_t> row(size), below(size), below2(size);
                    std::vector<uint8_t> rnd(size), averaged(size);
                    for (size_t i = 0; i < size; ++i) {
                        row[i] = static_cast<uint16_t>(rng()), below[i] = static_cast<uint16_t>(rng());
                        below2[i] = static_cast<uint16_t>(rng());
                        rnd[i] = static_cast<uint8_t>(rng() % 3), averaged[i] = static_cast<uint8_t>(rng() % 4 == 0);
                    }
                    row[offset + 1] = 0xFFFF, below[offset + 2] = 0x8000;
                    const int flags[3] = {static_cast<int>(rng() & 1), static_cast<int>(rng() & 1), static_cast<int>(rng() & 1)};
                    const size_t o = offset + 1;  // below[o - 1] is read
                    {
                        const filters::Spread sp = Layout();
                        std::vector<uint32_t> want(size), got(size);
                        filters::BlurSumRowScalar(row.data() + o, below.data() + o, below2.data() + o, want.data() + o, width, sp);
                        for (auto fn : {filters::sse2::BlurSumRow, avx2 ? filters::avx2::BlurSumRow : filters::sse2::BlurSumRow}) {
                            std::fill(got.begin(), got.end(), 0u);
                            fn(row.data() + o, below.data() + o, below2.data() + o, got.data() + o, width, sp);
                            ASSERT_EQ(got, want) << depth << " blur sums, width " << width << " offset " << offset;
                        }
                        // Quarters with stray bits outside the fields, as the chain leaves them.
                        std::vector<uint32_t> quarter(size);
                        for (auto& q : quarter) q = static_cast<uint32_t>(rng());
                        std::vector<uint16_t> wantRow = row, gotRow = row;
                        filters::BlurPixelsRowScalar(quarter.data() + o, wantRow.data() + o, width, sp);
                        filters::BlurPixelsRowSse2(quarter.data() + o, gotRow.data() + o, width, sp);
                        ASSERT_EQ(gotRow, wantRow) << depth << " blur pixels, width " << width << " offset " << offset;
                    }
                    {
                        // Lights of 0..31 per channel, at steps 1..31.
                        std::vector<uint16_t> light[3];
                        for (auto& l : light) {
                            l.resize(size);
                            for (auto& v : l) v = static_cast<uint16_t>(rng() % 4 == 0 ? 0 : rng() % 32);
                        }
                        const uint16_t* lights[3] = {light[0].data() + o, light[1].data() + o, light[2].data() + o};
                        const filters::RowSetup setup = filters::MakeRowSetup(DRAW.pf, flags, 0, false);
                        const int step = 1 + static_cast<int>(rng() % 31);
                        std::vector<uint16_t> want = row;
                        filters::GlowRowScalar(want.data() + o, lights, width, step, setup);
                        for (auto fn : {filters::sse2::GlowRow, avx2 ? filters::avx2::GlowRow : filters::sse2::GlowRow}) {
                            std::vector<uint16_t> got = row;
                            fn(got.data() + o, lights, width, step, setup);
                            ASSERT_EQ(got, want) << depth << " glow step " << step << " width " << width << " offset " << offset;
                        }
                    }
                    for (bool noise : {true, false}) {
                        const filters::RowSetup setup = filters::MakeRowSetup(DRAW.pf, flags, static_cast<int>(rng() % 6), noise);
                        std::vector<uint16_t> want = row;
                        if (noise) filters::NoiseRowScalar(want.data() + o, rnd.data() + o, width, setup);
                        else filters::FireRowScalar(want.data() + o, below.data() + o, below2.data() + o, averaged.data() + o, width, setup);
                        for (auto fn : {0, avx2 ? 1 : 0}) {
                            std::vector<uint16_t> got = row;
                            if (noise) (fn ? filters::avx2::NoiseRow : filters::sse2::NoiseRow)(got.data() + o, rnd.data() + o, width, setup);
                            else (fn ? filters::avx2::FireRow : filters::sse2::FireRow)(got.data() + o, below.data() + o, below2.data() + o, averaged.data() + o, width, setup);
                            ASSERT_EQ(got, want) << depth << (noise ? " noise" : " fire") << (fn ? " avx2" : " sse2")
                                                 << " width " << width << " offset " << offset;
                        }
                    }
                }
    }
}

}  // namespace
