// Drawing at the int limits (clipping and rectangle arithmetic must not
// overflow) and wide rectangle outlines centred on the rectangle's edge.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/draw/draw_state.h"
#include "ox.h"
#include "platform/dc.h"
#include "platform/surface.h"
#include "tests/support/back_buffer.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/harness.h"

namespace {

using oxtest::At;
using oxtest::Clear;
using oxtest::Stored;

constexpr int kMin = INT_MIN, kMax = INT_MAX;
constexpr int kW = 160, kH = 120;  // the screen of these tests

class HardEdges : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(oxtest::StartEngine(kW, kH, 1), 1); }
    void TearDown() override { oxtest::StopEngine(); }
};

// A 16 x 16 object of one colour.
int SolidObject(uint32_t color) {
    int n = oxDraw::CreateObject(16, 16, 1);
    EXPECT_NE(n, 0);
    platform::Surface* s = oxDraw::DRAW.objects[n].surface;
    platform::BltFill(s, nullptr, platform::RawFromColorRef(s->format, color));
    oxDraw::SetObjectKey(n, 0x000000);
    return n;
}

// Pixels (x, y) of the back buffer with their colours; every other pixel keeps
// the background.
using Pixels = std::vector<std::tuple<int, int, uint32_t>>;

// The whole screen: true when every pixel outside `drawn` is `old` and every
// pixel of `drawn` has its colour.
void ExpectScreen(const Pixels& drawn, uint32_t old, const std::string& name) {
    std::vector<uint32_t> want(static_cast<size_t>(kW) * kH, Stored(old));
    for (auto [x, y, c] : drawn) want[static_cast<size_t>(y) * kW + x] = Stored(c);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (At(x, y) != want[static_cast<size_t>(y) * kW + x] && ++wrong <= 3)
                ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << std::hex << At(x, y) << ", want "
                              << want[static_cast<size_t>(y) * kW + x];
}

Pixels Box(int x0, int y0, int x1, int y1, uint32_t c) {
    Pixels p;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) p.emplace_back(x, y, c);
    return p;
}

}  // namespace

TEST_F(HardEdges, ClippingAndRectanglesAtTheIntLimits) {
    const uint32_t old = 0x00FF00, ink = 0x0000FF, fill = 0x00FFFF;
    const int obj = SolidObject(ink);
    const int target = SolidObject(old);
    struct Case {
        const char* name;
        std::function<void()> draw;
        Pixels drawn;
    } cases[] = {
        {"put far right", [&] { oxDraw::Put(2147483600, 0, obj, 0, 0, 64, 16); }, {}},
        {"put far left", [&] { oxDraw::Put(-2147483600, 0, obj, 0, 0, 16, 16); }, {}},
        {"put far down", [&] { oxDraw::Copy(0, kMax, obj, 0, 0, 16, 16); }, {}},
        {"source wider than int", [&] { oxDraw::Put(0, 0, obj, -2147483600, 0, 2147483600, 16); }, {}},
        {"source taller than int", [&] { oxDraw::Copy(0, 0, obj, 0, kMin, 16, kMax); }, {}},
        // The left clip moves the source start from the int minimum to 0.
        {"put from the int minimum", [&] { oxDraw::Put(kMin, kMin, obj, kMin, kMin, 16, 16); }, Box(0, 0, 16, 16, ink)},
        {"copy at the last pixel", [&] { oxDraw::Copy(kW - 1, kH - 1, obj, 0, 0, kMax, kMax); },
         {{kW - 1, kH - 1, ink}}},
        {"clip rectangle of the whole int range",
         [&] {
             oxDraw::SetClip(kMin, kMin, kMax, kMax);
             oxDraw::Put(kMax - 5, kMax - 5, obj, 0, 0, 16, 16);
             oxDraw::Put(20, 30, obj, 0, 0, 16, 16);
             oxDraw::SetClip(0, 0, kW, kH);
         },
         Box(20, 30, 36, 46, ink)},
        {"object to object from the int minimum",
         [&] {
             oxDraw::CopyTo(target, kMin, 0, obj, kMin, 0, 4, 16);
             oxDraw::Copy(0, 0, target, 0, 0, 16, 16);
         },
         [&] {
             Pixels p = Box(0, 0, 4, 16, ink), rest = Box(4, 0, 16, 16, old);
             p.insert(p.end(), rest.begin(), rest.end());
             return p;
         }()},
        {"frame at the int maximum", [] { oxDraw::FrameRect(0, kMax, 10, kMax); }, {}},
        {"frame at the int minimum", [] { oxDraw::FrameRect(kMin, kMin, kMin, kMin); }, {}},
        {"rectangle around the screen",
         [&] { oxDraw::Rectangle(-2147483000, -2147483000, 2147483000, 2147483000, fill, ink, 1); },
         Box(0, 0, kW, kH, fill)},
        {"wide rectangle over the int range", [&] { oxDraw::Rectangle(kMin, kMin, kMax, kMax, fill, ink, 5); },
         Box(0, 0, kW, kH, fill)},
        {"rectangle to the int maximum",
         [&] { oxDraw::Rectangle(0, 0, kMax, 10, fill, ink, 1); },
         [&] {
             Pixels p = Box(0, 0, kW, 1, ink), bottom = Box(0, 9, kW, 10, ink), left = Box(0, 1, 1, 9, ink),
                    inside = Box(1, 1, kW, 9, fill);
             for (const Pixels* more : {&bottom, &left, &inside}) p.insert(p.end(), more->begin(), more->end());
             return p;
         }()},
        {"line over the int range", [&] { oxDraw::Line(kMin, 5, kMax, 5, ink, 1); }, Box(0, 5, kW, 6, ink)},
        {"wide line over the int range", [&] { oxDraw::Line(kMin, 5, kMax, 5, ink, 3); }, Box(0, 4, kW, 7, ink)},
        // The widest pen reaches about 1.07e9 pixels from its segment.
        {"widest pen near the screen", [&] { oxDraw::Line(0, 0, 10, 0, ink, kMax); }, Box(0, 0, kW, kH, ink)},
        {"widest pen 1e9 pixels away", [&] { oxDraw::Line(-1000000000, 60, -999999999, 60, ink, kMax); },
         Box(0, 0, kW, kH, ink)},
        {"widest pen out of reach", [&] { oxDraw::Line(kMin, 60, kMin + 1, 60, ink, kMax); }, {}},
        {"rectangle with the widest pen", [&] { oxDraw::Rectangle(10, 10, 20, 20, fill, ink, kMax); },
         Box(0, 0, kW, kH, ink)},
    };
    for (const Case& c : cases) {
        Clear(old);
        c.draw();
        ExpectScreen(c.drawn, old, c.name);
    }
}

// A solid pen is centred on the rectangle's edge pixels, as on a line: a
// width-5 outline reaches two pixels out and two in, with round outer corners.
TEST_F(HardEdges, WideRectangleOutlinesAreCentred) {
    const uint32_t old = 0x00FF00, ink = 0x0000FF, fill = 0x00FFFF;
    Clear(old);
    oxDraw::Rectangle(40, 30, 100, 80, fill, ink, 5);
    const Pixels probes = {
        {37, 50, old}, {38, 50, ink}, {42, 50, ink}, {43, 50, fill},   // left edge, column 40
        {96, 50, fill}, {97, 50, ink}, {101, 50, ink}, {102, 50, old}, // right edge, column 99
        {70, 27, old}, {70, 28, ink}, {70, 32, ink}, {70, 33, fill},   // top edge, row 30
        {70, 76, fill}, {70, 77, ink}, {70, 81, ink}, {70, 82, old},   // bottom edge, row 79
        {38, 28, old}, {39, 29, ink}, {101, 81, old}, {100, 80, ink},  // round outer corners
        {43, 33, fill}, {42, 32, ink},                                 // square inner corner
    };
    for (auto [x, y, c] : probes) EXPECT_EQ(At(x, y), Stored(c)) << x << "," << y;

    // The outline is the one a closed path of wide lines of that width makes.
    for (int width : {2, 4}) {
        Clear(old);
        oxDraw::Line(40, 30, 99, 30, ink, width);
        oxDraw::Line(99, 30, 99, 79, ink, width);
        oxDraw::Line(99, 79, 40, 79, ink, width);
        oxDraw::Line(40, 79, 40, 30, ink, width);
        std::vector<uint32_t> lines;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) lines.push_back(At(x, y));
        Clear(old);
        oxDraw::Rectangle(40, 30, 100, 80, old, ink, width);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y) != lines[static_cast<size_t>(y) * kW + x] && ++wrong <= 3)
                    ADD_FAILURE() << "width " << width << " at " << x << "," << y;
    }
}

namespace {

std::vector<uint32_t> Screen() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(At(x, y));
    return out;
}

}  // namespace

// Text placed with coordinates at the int limits draws what the same text
// placed in range draws, or nothing when it lies off the surface.
TEST_F(HardEdges, TextAtTheIntLimits) {
    auto pass = [](int height, const std::function<void()>& draw) {
        Clear(0x00FF00);
        oxText::SetFont(1, height, 0, 0, 0, 0);
        oxText::SetColor(0x0000FF, 0x800000, 0);
        draw();
        oxText::ReleaseFont();
        return Screen();
    };
    const std::vector<uint32_t> blank = pass(16, [] {});
    const std::vector<uint32_t> box = pass(16, [] { oxText::DrawBox(0, 10, 60, 40, "AB", 2); });
    // Centred in an odd width from -100, as in the whole int range: the
    // same left edge.
    const std::vector<uint32_t> centred = pass(16, [] { oxText::DrawBox(-100, 10, 99, 40, "AB", 1); });
    ASSERT_NE(box, blank);
    ASSERT_NE(centred, blank);
    struct Case {
        const char* name;
        int height;
        std::function<void()> draw;
        const std::vector<uint32_t>* want;
    } cases[] = {
        {"text at the int maximum", 16, [] { oxText::Draw(kMax - 1, kMax - 1, "AB"); }, &blank},
        {"text at the int minimum", 16, [] { oxText::Draw(kMin, kMin, "AB"); }, &blank},
        {"right-aligned box from the int minimum", 16, [] { oxText::DrawBox(kMin, 10, 60, 40, "AB", 2); }, &box},
        {"centred box over the int range", 16, [] { oxText::DrawBox(kMin, 10, kMax, 40, "AB", 1); }, &centred},
        {"right-aligned box at the int maximum", 16, [] { oxText::DrawBox(0, 10, kMax, 40, "AB", 2); }, &blank},
    };
    for (const Case& c : cases) EXPECT_TRUE(pass(c.height, c.draw) == *c.want) << c.name;
    // Measuring near the int maximum keeps the height.
    oxText::SetFont(1, 16, 0, 0, 0, 0);
    EXPECT_EQ(oxText::MeasureBox(0, kMax - 4, 60, kMax, "AB"), 16);
    oxText::ReleaseFont();
    // A cell taller than any surface is drawn as the tallest one.
    EXPECT_TRUE(pass(kMax, [] { oxText::Draw(-2000, -2000, "A"); }) ==
                pass(16384, [] { oxText::Draw(-2000, -2000, "A"); }));
}

// The scroller's foreground fills the clip rectangle: one spanning the whole
// int range is no overflow, and its picture cannot reach the screen from the
// int minimum, so only the background tiles show.
TEST_F(HardEdges, ScrollerUnderAClipOfTheWholeIntRange) {
    const std::string dir = oxtest::ProgramDir();
    drawtest::WriteBytes(dir + "/he_fore.bmp", drawtest::Bmp24(kW, kH, [](int, int) { return 0xFF0000u; }));
    drawtest::WriteBytes(dir + "/he_back.bmp", drawtest::Bmp24(64, 48, [](int, int) { return 0x0000FFu; }));
    oxDraw::SetScroller("he_fore.bmp", "he_back.bmp", 1000);
    oxDraw::ToggleScroller();
    const uint32_t red = 0x0000FF, blue = 0xFF0000;  // GDI colours
    Clear(0x00FF00);
    oxDraw::Flip();
    EXPECT_EQ(At(5, 5), Stored(red));
    oxDraw::SetClip(kMin, kMin, kMax, kMax);
    Clear(0x00FF00);
    oxDraw::Flip();
    EXPECT_EQ(At(5, 5), Stored(blue));
    oxDraw::SetClip(0, 0, kW, kH);
}
