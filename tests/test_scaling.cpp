// The picture's place in windows of every size and the mouse mapping both
// ways: whole factors, fit mode, reduced pictures, corners and bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/present_scale.h"
#include "platform/window/scaling.h"

using platform::PictureToWindow;
using platform::PlacePicture;
using platform::ScaleMode;
using platform::Viewport;
using platform::WindowToPicture;

// In whole mode the picture grows by the largest whole factor that fits both ways; a window
// smaller than the picture shrinks it with its proportions kept. What is left over is halved for
// the bars, rounding down.
TEST(Scaling, PlacesThePictureInWindowsOfEverySize) {
    struct Case {
        int windowW, windowH;
        ScaleMode mode;
        Viewport want;
    };
    // For 2560 x 1369 in whole mode the factor is min(3, 2) = 2, so 1600 x 1200 sits at x = 960 /
    // 2 = 480 and y = 169 / 2 = 84. In fit mode the height fills the window, the width is 1369 *
    // 800 / 600 = 1825, and x = 735 / 2 = 367.
    const Case cases[] = {
        {800, 600, ScaleMode::Whole, {0, 0, 800, 600, 800, 600}},
        {1600, 1200, ScaleMode::Whole, {0, 0, 1600, 1200, 800, 600}},
        {2560, 1369, ScaleMode::Whole, {480, 84, 1600, 1200, 800, 600}},  // 3 fits across, 2 down
        {1920, 1080, ScaleMode::Whole, {560, 240, 800, 600, 800, 600}},
        {2400, 1800, ScaleMode::Whole, {0, 0, 2400, 1800, 800, 600}},
        {801, 601, ScaleMode::Whole, {0, 0, 800, 600, 800, 600}},
        {640, 480, ScaleMode::Whole, {0, 0, 640, 480, 800, 600}},          // smaller: reduced to fit
        {700, 600, ScaleMode::Whole, {0, 37, 700, 525, 800, 600}},
        {2560, 1369, ScaleMode::Fit, {367, 0, 1825, 1369, 800, 600}},
        {1600, 1200, ScaleMode::Fit, {0, 0, 1600, 1200, 800, 600}},
        {1000, 2000, ScaleMode::Fit, {0, 625, 1000, 750, 800, 600}},
        {0, -5, ScaleMode::Whole, {0, 0, 1, 1, 800, 600}},                  // a window of no size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << " x " << c.windowH << (c.mode == ScaleMode::Fit ? " fit" : ""));
        const Viewport v = PlacePicture(c.windowW, c.windowH, 800, 600, c.mode);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.w, c.want.w);
        EXPECT_EQ(v.h, c.want.h);
    }
}

TEST(Scaling, MapsTheMouseAtCornersAndOnTheBars) {
    const Viewport v = PlacePicture(2560, 1369, 800, 600, ScaleMode::Whole);  // x2 at (480, 84)
    struct Case {
        int wx, wy, px, py;
        bool inside;
    };
    // A point on a bar still gets the nearest picture pixel, each axis clamped by itself: (100,
    // 700) has its x held at 0 while y is (700 - 84) / 2 = 308. Only the return value tells it
    // from a point on the picture.
    const Case cases[] = {
        {480, 84, 0, 0, true},          {481, 85, 0, 0, true},           {482, 86, 1, 1, true},
        {2079, 1283, 799, 599, true},   {2080, 1284, 799, 599, false},   // just past the corner
        {0, 0, 0, 0, false},            {2559, 1368, 799, 599, false},   // window corners on the bars
        {100, 700, 0, 308, false},      {1280, 10, 400, 0, false},       // left bar, top bar
        {-50, -50, 0, 0, false},        {100000, 100000, 799, 599, false},
    };
    for (const Case& c : cases) {
        // No mapping gives -1, so a row fails if the outputs are left unset, also where the result
        // is false.
        int px = -1, py = -1;
        EXPECT_EQ(WindowToPicture(v, c.wx, c.wy, &px, &py), c.inside) << c.wx << ", " << c.wy;
        EXPECT_EQ(px, c.px) << c.wx << ", " << c.wy;
        EXPECT_EQ(py, c.py) << c.wx << ", " << c.wy;
    }
}

// None of these windows is smaller than the picture: once reduced, several picture pixels share a
// window pixel and cannot all map back.
TEST(Scaling, EveryPicturePixelMapsBackToItself) {
    const struct {
        int w, h;
        ScaleMode mode;
    } windows[] = {{800, 600, ScaleMode::Whole}, {2560, 1369, ScaleMode::Whole}, {2400, 1800, ScaleMode::Whole},
                   {2560, 1369, ScaleMode::Fit},  {1000, 2000, ScaleMode::Fit}};
    for (const auto& win : windows) {
        const Viewport v = PlacePicture(win.w, win.h, 800, 600, win.mode);
        for (int p = 0; p < 800; ++p) {
            int wx, wy, px, py;
            // The row wraps at 600 so that it stays in the picture while p runs over all 800
            // columns.
            PictureToWindow(v, p, p % 600, &wx, &wy);
            ASSERT_TRUE(WindowToPicture(v, wx, wy, &px, &py)) << win.w << " x " << win.h << " at " << p;
            ASSERT_EQ(px, p);
            ASSERT_EQ(py, p % 600);
        }
    }
}

// A number outside 1 to 16 is refused, not clamped, so "17" gives 1 and not 16; trailing
// characters refuse the whole text.
TEST(Scaling, ReadsTheScaleSetting) {
    const struct {
        const char* text;
        int factor;
        ScaleMode mode;
    } cases[] = {{nullptr, 1, ScaleMode::Whole}, {"", 1, ScaleMode::Whole},   {"2", 2, ScaleMode::Whole},
                 {"16", 16, ScaleMode::Whole},   {"17", 1, ScaleMode::Whole}, {"0", 1, ScaleMode::Whole},
                 {"2x", 1, ScaleMode::Whole},    {"fit", 1, ScaleMode::Fit}};
    for (const auto& c : cases) {
        // Both start at values the null row does not expect, which shows that the parser sets them
        // even without a text.
        int factor = 0;
        ScaleMode mode = ScaleMode::Fit;
        platform::ParseScale(c.text, &factor, &mode);
        EXPECT_EQ(factor, c.factor) << (c.text ? c.text : "null");
        EXPECT_EQ(mode, c.mode) << (c.text ? c.text : "null");
    }
}

// The scaled present against the plain conversion of every source pixel:
// nearest pixel inside the viewport, black outside, in 5-6-5, 5-5-5 and 32 bits.
TEST(Scaling, ScaledPictureIsTheNearestSourcePixelWithBlackBars) {
    const platform::PixelFormat formats[] = {{16, 0xF800, 0x07E0, 0x001F}, {16, 0x7C00, 0x03E0, 0x001F},
                                             {32, 0xFF0000, 0xFF00, 0xFF}};
    // The 60 x 37 picture lands here as 600 x 370 (factor 10), 210 x 130 (a fraction) and 60 x 37
    // (factor 1), each with bars.
    const struct {
        int w, h;
        ScaleMode mode;
    } windows[] = {{640, 480, ScaleMode::Whole}, {250, 130, ScaleMode::Fit}, {97, 61, ScaleMode::Whole}};
    for (const auto& f : formats) {
        platform::Surface s;
        s.width = 67, s.height = 41;
        // Rows are padded to 16 bytes: 134 become 144 at 16 bits, 268 become 272 at 32, so a
        // reader that ignores the pitch drifts.
        s.pitch = ((s.width * f.bitsPerPixel / 8) + 15) & ~15;
        s.format = f;
        s.storage.resize(static_cast<size_t>(s.pitch) * s.height);
        uint32_t seed = 12345;
        // A fixed seed repeats the same pixels in each run.
        for (auto& b : s.storage) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        // Taken after the resize, which may move the storage.
        s.pixels = s.storage.data();
        // Starts away from the surface's corner, so an ignored offset shows up as wrong pixels.
        const platform::Rect source{3, 2, 3 + 60, 2 + 37};
        std::vector<uint32_t> rgb(60 * 37);
        platform::detail::SurfaceToRgb(s, source, rgb.data());
        for (const auto& win : windows) {
            const Viewport v = PlacePicture(win.w, win.h, 60, 37, win.mode);
            // Filled with a value that is not black, so bars left unpainted count as wrong.
            std::vector<uint32_t> out(static_cast<size_t>(win.w) * win.h, 0xDEADBEEF);
            platform::detail::ScaleToXrgb(s, source, v, reinterpret_cast<uint8_t*>(out.data()), win.w, win.h, win.w * 4);
            int wrong = 0;
            for (int y = 0; y < win.h; ++y)
                for (int x = 0; x < win.w; ++x) {
                    int px, py;
                    const bool inside = WindowToPicture(v, x, y, &px, &py);
                    const uint32_t want = inside ? rgb[py * 60 + px] : 0;
                    // Counted rather than checked one by one, as a broken scaler could otherwise
                    // print up to 307200 failures for one window.
                    wrong += out[y * win.w + x] != want;
                }
            EXPECT_EQ(wrong, 0) << f.bitsPerPixel << " bits, " << win.w << " x " << win.h;
        }
    }
}
