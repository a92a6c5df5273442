// oxDraw shapes and pixels on the back buffer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ox.h"
#include "platform/dc.h"
#include "tests/support/back_buffer.h"
#include "tests/support/harness.h"

namespace {

using oxtest::At;
using oxtest::Clear;
using oxtest::Stored;

// Draws on the engine's back buffer and compares single pixels with Stored(colour), since a 16-bit
// screen cannot keep each colour exactly. The tests also check that drawing gives the device
// context back, because one left out makes later drawing fail. The engine runs afresh for each
// test.
class Shapes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1); }
    void TearDown() override { oxtest::StopEngine(); }
};

}  // namespace

TEST_F(Shapes, PixelsReadBackAsTheScreenStoresThem) {
    Clear(0);
    oxDraw::WritePixel(5, 6, 255);
    // Red is the low byte of a colour, so 255 is pure red. The -1 start values below show up any
    // component that is not written.
    int r = -1, g = -1, b = -1;
    oxDraw::ReadPixel(5, 6, &r, &g, &b);
    EXPECT_EQ(r, static_cast<int>(Stored(255) & 0xFF));
    EXPECT_GE(r, 248);  // 255 on a full-colour screen, 248 at 16 bits
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // One point beyond each edge; such reads give white. Green and blue are 0 before the first, so
    // its 255s must be newly written.
    for (auto [x, y] : {std::pair{-1, 0}, {800, 5}, {5, 600}, {0, -7}}) {
        oxDraw::ReadPixel(x, y, &r, &g, &b);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 255);
        EXPECT_EQ(b, 255);
    }
    EXPECT_FALSE(oxDraw::DRAW.back->dcOut);
}

TEST_F(Shapes, TheCasesOfEachShape) {
    // In red-low order these are green, red, blue and yellow, so a pixel tells untouched ground,
    // outline, background and fill apart.
    const uint32_t old = 0x00FF00, col = 0x0000FF, bk = 0xFF0000, fill = 0x00FFFF;
    const platform::Point square[] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
    const platform::Point curve[] = {{10, 50}, {20, 10}, {40, 10}, {50, 50}};
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::vector<std::tuple<int, int, uint32_t>> expect;  // x, y, colour
    } cases[] = {
        {"line end point", [] { oxDraw::Line(0, 0, 10, 0, 0x0000FF, 1); },
         {{0, 0, col}, {9, 0, col}, {10, 0, old}, {0, 1, old}}},
        {"wide line", [] { oxDraw::Line(100, 100, 200, 100, 0x0000FF, 3); },
         {{150, 99, col}, {150, 101, col}, {150, 102, old}}},
        // Cut at the surface's corner, not at a clip rectangle set away from it.
        {"rectangle at the corner", [] {
             oxDraw::SetClip(50, 50, 60, 60);
             // Right and bottom are exclusive: a bound of 10 puts the border on 9 and leaves 10
             // untouched. The left and top borders fall off the surface, so (0,0) shows the fill.
             oxDraw::Rectangle(-10, -10, 10, 10, 0x00FFFF, 0x0000FF, 1);
             // Puts the full clip back, as the later cases draw outside the small one.
             oxDraw::SetClip(0, 0, 800, 600);
         },
         {{0, 0, fill}, {8, 8, fill}, {9, 0, col}, {0, 9, col}, {10, 0, old}, {0, 10, old}}},
        {"polygon mode 0", [&] { oxDraw::Polygon(square, 4, 0x0000FF, 0xFF0000, 1, 0); },
         {{100, 120, col}, {120, 120, old}, {112, 112, old}, {113, 112, old}}},
        {"polygon mode 1", [&] { oxDraw::Polygon(square, 4, 0x0000FF, 0xFF0000, 1, 1); },
         {{100, 120, col}, {112, 112, col}, {113, 112, bk}, {113, 110, col}, {118, 110, col}}},  // row 110: columns 1 and 6 of 8
        {"polygon mode 2", [&] { oxDraw::Polygon(square, 4, 0x0000FF, 0xFF0000, 1, 2); },
         {{100, 120, col}, {112, 112, col}, {113, 112, old}}},
        {"bezier 4 points", [&] { oxDraw::Bezier(curve, 4, 0x0000FF, 1); }, {{10, 50, col}, {50, 50, col}, {20, 10, old}}},
        {"bezier 3 points", [&] { oxDraw::Bezier(curve, 3, 0x0000FF, 1); }, {{10, 50, old}}},
        {"bezier 2 points", [&] { oxDraw::Bezier(curve, 2, 0x0000FF, 1); }, {{10, 50, old}}},
    };
    for (const Case& k : cases) {
        // Each case starts on plain ground, so pixels from the case before cannot satisfy it.
        Clear(old);
        k.draw();
        EXPECT_FALSE(oxDraw::DRAW.back->dcOut) << k.name;
        for (auto [x, y, c] : k.expect) EXPECT_EQ(At(x, y), Stored(c)) << k.name << " at " << x << "," << y;
    }
    // The shapes that return one give the context's release result.
    EXPECT_EQ(oxDraw::Line(0, 0, 5, 5, 0, 1), DD_OK);
    EXPECT_EQ(oxDraw::Polygon(square, 4, 0, 0, 1, 0), DD_OK);
    EXPECT_EQ(oxDraw::Bezier(curve, 4, 0, 1), DD_OK);
    // With the context already out nothing is drawn.
    Clear(old);
    // Holding the context here makes the shapes' own request for it fail.
    platform::Dc* held = platform::GetDC(oxDraw::DRAW.back);
    EXPECT_NE(oxDraw::Line(0, 0, 5, 5, 0x0000FF, 1), DD_OK);
    oxDraw::WritePixel(1, 1, 0x0000FF);
    platform::ReleaseDC(oxDraw::DRAW.back, held);
    EXPECT_EQ(At(0, 0), Stored(old));
    // This pixel lies on the diagonal line and is also the WritePixel target, so it covers both
    // calls.
    EXPECT_EQ(At(1, 1), Stored(old));
}
