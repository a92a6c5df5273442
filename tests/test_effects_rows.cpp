// Stretched drawing and the effects built from row copies: waves, tiles,
// wave scroll and band, the roll, row mosaic, row skipping and jitter.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "tests/support/motion_fixture.h"

using oxDraw::DRAW;
using oxDraw::MOTION;
using motiontest::kBackground;

namespace {

class Rows : public motiontest::MotionTest {
protected:
    // The screen column where row y of a numbered object of width w starts
    // (its column 0), or INT_MIN when its first pixel is not on that row.
    int StartOf(int y, int w, int sourceRow) {
        for (int x = 0; x < width; ++x)
            if (Px(x, y) == Numbered(w, 0, sourceRow)) return x;
        return INT_MIN;
    }
    // The source row a screen row shows at column x, -1 when it is background.
    int RowAt(int x, int y, int w) {
        const uint32_t p = Px(x, y);
        return p == kBackground ? -1 : static_cast<int>((p & 0x7FFF) / w);
    }
};

// ---- stretching ----

struct StretchCase {
    const char* what;
    int hardware;
    bool keyed;
};
const StretchCase kStretchPaths[] = {
    {"blitter, keyed", 1, true}, {"blitter, opaque", 1, false}, {"context, keyed", 0, true}, {"context, opaque", 0, false}};

TEST_F(Rows, StretchAtItsOwnSizeEqualsPutOrCopy) {
    // Black pixels in a diagonal band, so the key shows.
    const int n = MakeObject(20, 14, [](int x, int y) { return (x + y) % 5 == 0 ? 0u : 0x8000u | (y * 20 + x); });
    for (const StretchCase& c : kStretchPaths) {
        SCOPED_TRACE(c.what);
        DRAW.hardwareStretch = c.hardware;
        Clear();
        c.keyed ? oxDraw::Put(30, 40, n, 2, 1, 18, 13) : oxDraw::Copy(30, 40, n, 2, 1, 18, 13);
        const auto want = Pixels();
        Clear();
        (c.keyed ? oxDraw::PutStretch : oxDraw::CopyStretch)(30, 40, n, 2, 1, 18, 13, 16, 12);
        EXPECT_EQ(Differences(Pixels(), want), 0);
    }
}

TEST_F(Rows, StretchTwiceGivesTwoByTwoBlocksOnBothPaths) {
    const int n = Numbered(6, 5);
    for (const StretchCase& c : kStretchPaths) {
        SCOPED_TRACE(c.what);
        DRAW.hardwareStretch = c.hardware;
        Clear();
        (c.keyed ? oxDraw::PutStretch : oxDraw::CopyStretch)(10, 20, n, 0, 0, 6, 5, 12, 10);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= 10 && x < 22 && y >= 20 && y < 30;
                const uint32_t want = inside ? Numbered(6, (x - 10) / 2, (y - 20) / 2) : kBackground;
                if (Px(x, y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Rows, ContextPathKeysWithBlackAndTheBlitterWithTheObjectsKey) {
    const uint32_t red = 0xF800;
    // Left half red (the key colour below), right half black.
    const int n = MakeObject(8, 4, [&](int x, int) { return x < 4 ? red : 0u; });
    ASSERT_EQ(oxDraw::SetObjectKey(n, 0x0000FF), DD_OK);  // GDI red
    struct {
        int hardware;
        uint32_t left, right;  // what the red and black halves leave on screen
    } cases[] = {{1, kBackground, 0}, {0, red, kBackground}};
    for (auto c : cases) {
        DRAW.hardwareStretch = c.hardware;
        Clear();
        oxDraw::PutStretch(0, 0, n, 0, 0, 8, 4, 16, 8);
        EXPECT_EQ(Px(3, 3), c.left) << "hardware " << c.hardware;
        EXPECT_EQ(Px(12, 3), c.right) << "hardware " << c.hardware;
    }
}

TEST_F(Rows, OnlyTheContextPathIsClippedToTheClipRectangle) {
    const int n = Numbered(10, 10);
    oxDraw::SetClip(0, 0, 15, 15);
    DRAW.hardwareStretch = 0;
    oxDraw::CopyStretch(10, 10, n, 0, 0, 10, 10, 10, 10);
    EXPECT_EQ(Px(14, 14), Numbered(10, 4, 4));
    EXPECT_EQ(Px(15, 15), kBackground);
    DRAW.hardwareStretch = 1;
    oxDraw::CopyStretch(30, 30, n, 0, 0, 10, 10, 10, 10);
    EXPECT_EQ(Px(39, 39), Numbered(10, 9, 9));
}

TEST_F(Rows, StretchesOffTheScreenOrLargerThanItAreRefusedOrCut) {
    const int n = Numbered(10, 10);
    // The blitter refuses a destination that leaves the back buffer.
    DRAW.hardwareStretch = 1;
    oxDraw::CopyStretch(-5, 0, n, 0, 0, 10, 10, 20, 20);
    oxDraw::CopyStretch(width - 5, 0, n, 0, 0, 10, 10, 20, 20);
    oxDraw::CopyStretch(INT_MAX - 3, INT_MAX, n, 0, 0, 10, 10, 20, 20);
    EXPECT_EQ(Differences(Pixels(), std::vector<uint32_t>(width * height, kBackground)), 0);
    // Through object 0, a size larger than the screen keeps its top-left part.
    DRAW.hardwareStretch = 0;
    oxDraw::CopyStretch(0, 0, n, 0, 0, 10, 10, width * 2, height * 2);
    EXPECT_EQ(Px(0, 0), Numbered(10, 0, 0));
    EXPECT_EQ(Px(width - 1, height - 1), Numbered(10, (width - 1) * 10 / (width * 2), (height - 1) * 10 / (height * 2)));
    // Sizes of 0 or less, sources far outside, a bad object: nothing, no crash.
    Clear();
    for (int hw : {0, 1}) {
        DRAW.hardwareStretch = hw;
        oxDraw::PutStretch(0, 0, n, 0, 0, 10, 10, 0, 10);
        oxDraw::PutStretch(0, 0, n, 0, 0, 10, 10, -10, 10);
        oxDraw::PutStretch(0, 0, n, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 10, 10);
        oxDraw::PutStretch(0, 0, 700, 0, 0, 10, 10, 20, 20);
    }
    // Object 0 cannot be stretched through itself; its older picture stays unseen.
    DRAW.hardwareStretch = 0;
    oxDraw::PutStretch(0, 0, 0, 0, 0, 10, 10, 20, 20);
    EXPECT_EQ(Differences(Pixels(), std::vector<uint32_t>(width * height, kBackground)), 0);
}

// ---- waves ----

TEST_F(Rows, WaveOffsetsFollowTheCosineOfTheRowAngle) {
    const int n = Numbered(4, 120);
    struct {
        int period, row, offset;
    } cases[] = {
        {0, 0, 10},  {0, 45, 7},  {0, 60, 5}, {0, 90, 0}, {0, 100, -1}, {0, 119, -4},
        {2, 90, 7},  {2, 119, 5}, {1, 90, 0}, {-1, 90, 0},  // negative period: -90 degrees
    };
    for (auto c : cases) {
        Clear();
        oxDraw::PutWave(50, 0, 10, c.period, 0.0f, n, 0, 0, 4, 120, 0);
        EXPECT_EQ(StartOf(c.row, 4, c.row), 50 + c.offset) << "period " << c.period << " row " << c.row;
    }
    // Amplitude 0 draws the rectangle unchanged.
    Clear();
    oxDraw::PutWave(50, 3, 0, 0, 0.0f, n, 0, 10, 4, 110, 0);
    for (int r = 10; r < 110; r += 7) EXPECT_EQ(StartOf(3 + r - 10, 4, r), 50) << r;
}

TEST_F(Rows, AlternateWaveRowsBendToOppositeSidesAndTheSignCarriesOver) {
    const int n = Numbered(4, 9);
    oxDraw::PutWave(50, 0, 10, 0, 0.0f, n, 0, 0, 4, 9, 1);
    // cos 1..8 degrees x 10 truncates to 9.
    const int first[] = {10, -9, 9, -9, 9, -9, 9, -9, 9};
    for (int r = 0; r < 9; ++r) EXPECT_EQ(StartOf(r, 4, r), 50 + first[r]) << r;
    EXPECT_EQ(MOTION.waveRowSign, -1);  // nine rows: the next call starts with -
    Clear();
    oxDraw::PutWave(50, 0, 10, 0, 0.0f, n, 0, 0, 4, 2, 1);
    EXPECT_EQ(StartOf(0, 4, 0), 40);
    EXPECT_EQ(StartOf(1, 4, 1), 59);
    EXPECT_EQ(MOTION.waveRowSign, -1);
}

TEST_F(Rows, PhasesAdvanceByTheFrameDeltaTimesTheSpeed) {
    const int n = Numbered(8, 8);
    auto callAll = [&] {
        oxDraw::PutWave(0, 0, 3, 0, 90.0f, n, 0, 0, 8, 8, 0);
        oxDraw::PutTiles(10.0f, -20.0f, n, 0, 0, 8, 8);
        oxDraw::PutWaveScroll(0, 0, 3, 0, 90.0f, 2.0f, n, 0, 0, 8, 8);
        oxDraw::PutWaveBand(0, 10, 3, 0, 90.0f, 2.0f, n, 0, 0, 8, 8);
        oxDraw::CopyRoll(0, 0, 1, 2.0f, n, 0, 0, 8, 8);
    };
    ox::SHELL.frame.delta = 0.0f;
    callAll();
    EXPECT_EQ(MOTION.wavePhase, 0.0f);
    EXPECT_EQ(MOTION.tileX, 0.0f);
    EXPECT_EQ(MOTION.tileY, 0.0f);
    EXPECT_EQ(MOTION.scrollPhase, 0.0f);
    EXPECT_EQ(MOTION.scrollRows, 0.0f);
    EXPECT_EQ(MOTION.bandRows, 0.0f);
    EXPECT_EQ(MOTION.rollPhase, 0.0f);

    ox::SHELL.frame.delta = 0.5f;
    callAll();
    EXPECT_EQ(MOTION.wavePhase, 45.0f);
    EXPECT_EQ(MOTION.tileX, -3.0f);  // +5, then one tile back
    EXPECT_EQ(MOTION.tileY, -2.0f);  // -10 is below -8: one tile forward
    EXPECT_EQ(MOTION.scrollPhase, 45.0f);
    EXPECT_EQ(MOTION.scrollRows, 7.0f);  // -1 wraps to 7
    EXPECT_EQ(MOTION.bandPhase, 45.0f);
    EXPECT_EQ(MOTION.bandRows, 7.0f);
    EXPECT_EQ(MOTION.rollPhase, 1.0f);

    // A phase reaching 360 loses 360 once; the roll backwards wraps up.
    MOTION.wavePhase = 350.0f;
    oxDraw::PutWave(0, 0, 3, 0, 40.0f, n, 0, 0, 8, 8, 0);
    EXPECT_EQ(MOTION.wavePhase, 10.0f);
    oxDraw::CopyRoll(0, 0, 0, 4.0f, n, 0, 0, 8, 8);
    EXPECT_EQ(MOTION.rollPhase, 7.0f);
}

class Tiles : public Rows {
protected:
    void SetUp() override {
        width = 800, height = 600;
        Rows::SetUp();
    }
};

TEST_F(Tiles, TileCopiesCover11By14PositionsOnAn800By600Screen) {
    const int n = Numbered(64, 64);
    // With these offsets column 13 and row 10 still reach the screen, so
    // only 14 x 11 copies cover it.
    MOTION.tileX = -40.0f;
    MOTION.tileY = -50.0f;
    oxDraw::PutTiles(0.0f, 0.0f, n, 0, 0, 64, 64);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Px(x, y) != Numbered(64, (x + 40) % 64, (y + 50) % 64)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(Rows, WaveScrollShowsTheScrolledRowsWrappingRound) {
    const int n = Numbered(4, 20);
    MOTION.scrollRows = 3.7f;
    oxDraw::PutWaveScroll(10, 0, 0, 0, 0.0f, 0.0f, n, 0, 5, 4, 15);
    const int shown[] = {8, 9, 10, 11, 12, 13, 14, 5, 6, 7};
    for (int r = 0; r < 10; ++r) EXPECT_EQ(RowAt(10, r, 4), shown[r]) << r;
}

TEST_F(Rows, WaveBandRepeatsRowsAcrossTheScreenLeftOfTheirTiles) {
    const int n = Numbered(8, 4);
    MOTION.bandRows = 1.0f;
    oxDraw::PutWaveBand(10, 110, 3, 0, 0.0f, 0.0f, n, 0, 0, 8, 4);
    // Band row 0: offset 3, so each repetition starts at its tile; row 1 shown.
    EXPECT_EQ(RowAt(0, 10, 8), 1);
    EXPECT_EQ(Px(16, 10), Numbered(8, 0, 1));
    // Band row 90: offset 0, repetitions start 3 px left of their tiles.
    EXPECT_EQ(Px(5, 100), Numbered(8, 0, 3));
    EXPECT_EQ(RowAt(5, 9, 8), -1);
    EXPECT_EQ(RowAt(5, 110, 8), -1);
    EXPECT_EQ(RowAt(width - 1, 109, 8), 0);  // row 99: 3 + 1 wraps to 0
}

TEST_F(Rows, RollPaintsRisingRowsOverTheFallingOnes) {
    // H = 9, h2 = 4: heights 8 6 4 1 0 1 3 6 8 (cos 270 degrees is just below 0).
    const int n = Numbered(4, 9);
    oxDraw::CopyRoll(20, 30, 1, 0.0f, n, 0, 0, 4, 9);
    const int shown[] = {0, 5, 6, 6, 7, 7, 7, 8, 8, -1};
    for (int j = 0; j < 10; ++j) EXPECT_EQ(RowAt(20, 30 + j, 4), shown[j]) << j;
}

TEST_F(Rows, RefusedTilesBandsAndRollsDrawNothingAndKeepTheirPhases) {
    const int n = Numbered(8, 8);
    ox::SHELL.frame.delta = 1.0f;
    oxDraw::PutTiles(5.0f, 5.0f, n, 3, 0, 3, 8);
    oxDraw::PutTiles(5.0f, 5.0f, n, 0, 8, 8, 0);
    oxDraw::PutWaveBand(0, 50, 2, 0, 5.0f, 5.0f, n, 0, 0, 0, 8);
    oxDraw::PutWaveBand(0, 50, 2, 0, 5.0f, 5.0f, n, 0, 4, 8, 4);
    oxDraw::CopyRoll(0, 0, 1, 5.0f, n, 0, 0, 8, 1);
    EXPECT_EQ(MOTION.tileX, 0.0f);
    EXPECT_EQ(MOTION.bandPhase, 0.0f);
    EXPECT_EQ(MOTION.rollPhase, 0.0f);
    EXPECT_EQ(Differences(Pixels(), std::vector<uint32_t>(width * height, kBackground)), 0);
}

// ---- row mosaic, skipping, jitter ----

TEST_F(Rows, MosaicRepeatsTheFirstRowOfEachGroup) {
    const int n = Numbered(4, 12);
    struct {
        int n;
        std::vector<int> shown;  // source rows (relative to sy1 = 1) of screen rows 0..12
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1}},
        {4, {1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9, -1}},
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1}},  // below 1: taken as 1
        {-3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1}},
    };
    for (auto& c : cases) {
        Clear();
        oxDraw::PutRowMosaic(10, 0, c.n, n, 0, 1, 4, 11);
        for (int y = 0; y < 13; ++y) EXPECT_EQ(RowAt(10, y, 4), c.shown[y]) << "n " << c.n << " row " << y;
    }
}

TEST_F(Rows, SkipDrawsEveryCthRowOrRandomGapsButNeverTheFirst) {
    const int n = Numbered(4, 40);
    auto drawn = [&] {
        std::vector<int> rows;
        for (int y = 0; y < 40; ++y)
            if (RowAt(10, y, 4) >= 0) rows.push_back(y);
        return rows;
    };
    oxDraw::PutRowSkip(10, 0, 2, n, 0, 0, 4, 6);
    EXPECT_EQ(drawn(), (std::vector<int>{2, 4}));
    Clear();
    oxDraw::PutRowSkip(10, 0, -1, n, 0, 0, 4, 6);
    EXPECT_EQ(drawn(), (std::vector<int>{1, 2, 3, 4, 5}));
    Clear();
    oxDraw::PutRowSkip(10, 0, 0, n, 0, 0, 4, 6);
    EXPECT_TRUE(drawn().empty());
    // Random gaps of 1..3 rows, each row drawn at its own place.
    std::srand(77);
    Clear();
    oxDraw::PutRowSkip(10, 0, -3, n, 0, 0, 4, 40);
    const std::vector<int> rows = drawn();
    ASSERT_FALSE(rows.empty());
    std::set<int> gaps;
    int previous = 0;
    for (int y : rows) {
        EXPECT_EQ(RowAt(10, y, 4), y);
        gaps.insert(y - previous);
        previous = y;
    }
    EXPECT_EQ(gaps, (std::set<int>{1, 2, 3}));
    EXPECT_GT(40 - rows.back(), 0);
    EXPECT_LE(40 - rows.back(), 3);
}

TEST_F(Rows, JitterShiftsEachRowByOneRandomNumber) {
    const int n = Numbered(4, 30);
    std::srand(5);
    oxDraw::PutJitter(20, 0, 1, n, 0, 0, 4, 30);
    std::set<int> shifts;
    for (int r = 0; r < 30; ++r) shifts.insert(StartOf(r, 4, r) - 20);
    EXPECT_EQ(shifts, (std::set<int>{-1, 0}));
    // One random number per row: the generator moved on by 30.
    const int next = std::rand();
    std::srand(5);
    for (int r = 0; r < 30; ++r) std::rand();
    EXPECT_EQ(next, std::rand());
    // c <= 0: one plain Put.
    Clear();
    oxDraw::PutJitter(20, 0, 0, n, 0, 0, 4, 30);
    for (int r = 0; r < 30; ++r) EXPECT_EQ(StartOf(r, 4, r), 20) << r;
}

// Whatever the arguments, the row effects write only inside the clip
// rectangle and never outside the back buffer (the sanitizer build checks
// the reads).
TEST_F(Rows, NoArgumentsDrawOutsideTheClipRectangle) {
    const int n = Numbered(16, 16);
    oxDraw::SetClip(20, 10, 200, 150);
    DRAW.hardwareStretch = 0;
    ox::SHELL.frame.delta = 0.7f;
    const int far[] = {INT_MIN, -100000, -17, -1, 0, 1, 5, 16, 200, 100000, INT_MAX};
    int calls = 0;
    for (int a : far)
        for (int b : far) {
            oxDraw::PutWave(a, b, a, b, 1e9f, n, a, b, b, a, 1);
            oxDraw::PutWaveScroll(b, a, INT_MAX, a, -1e30f, NAN, n, b, a, a, b);
            oxDraw::PutWaveBand(a, b, INT_MIN, b, INFINITY, 3.0f, n, 0, a, 16, b);
            oxDraw::PutTiles(1e20f, -1e20f, n, a, b, a / 2 + 7, b / 2 + 5);
            oxDraw::CopyRoll(a, b, a, 1e10f, n, 0, a, 16, b);
            oxDraw::PutRowMosaic(a, b, a, n, a, b, b, a);
            oxDraw::PutRowSkip(a, b, b, n, 0, a, 16, b);
            oxDraw::PutJitter(a, b, a, n, 0, b, 16, a);
            oxDraw::PutStretch(a, b, n, a, b, b, a, a, b);
            oxDraw::CopyStretch(a, b, n, 0, 0, 16, 16, b, 300);
            calls += 10;
        }
    EXPECT_EQ(calls, 11 * 11 * 10);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 20 || x >= 200 || y < 10 || y >= 150) {
                ASSERT_EQ(Px(x, y), kBackground) << x << "," << y;
            }
}

}  // namespace
