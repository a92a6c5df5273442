// Screen capture: the BMP file of the back buffer, byte for byte, on 16- and
// 32-bit displays, what another program reads from it, and copying a
// back-buffer rectangle into an object.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/shapes/capture.h"
#include "engine/shapes/capture_internal.h"
#include "tests/support/file_bytes.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/tool_media.h"

namespace hl = platform::headless;
using oxDraw::DRAW;
using Bytes = std::vector<uint8_t>;

namespace {

using oxtest::ReadAll;

uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
uint32_t U16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A colour for every pixel, distinct in each channel.
uint32_t Colour(int x, int y) {
    return static_cast<uint32_t>((x * 37 + y) & 0xFF) << 16 | static_cast<uint32_t>((y * 11 + 3 * x) & 0xFF) << 8 |
           static_cast<uint32_t>((x ^ y) * 5 & 0xFF);
}

// The engine on an 800 x 600 screen of a desktop of the given depth.
class CaptureTest : public drawtest::DrawTest {
protected:
    const char* depth = "32";
    void SetUp() override {
        width = 800;
        height = 600;
        setenv("OX_DEPTH", depth, 1);
        Start();
    }
    // Paints the back buffer with Colour in its own format.
    void Paint() {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                platform::WriteRaw(Back(), x, y, platform::RawFromColorRef(Back()->format, GdiColour(x, y)));
    }
    static uint32_t GdiColour(int x, int y) {
        uint32_t c = Colour(x, y);
        return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
    }
    std::string File(const char* name) const { return dir + "/" + name; }
};

TEST_F(CaptureTest, TheFileHasTheHeadersAndRowSizeOfItsWidth) {
    struct Case {
        int w, h;
        uint32_t rowSize, fileSize;
    };
    const Case cases[] = {{800, 600, 2400, 1440058}, {1, 1, 4, 62}, {3, 2, 12, 82}, {2, 5, 8, 98}};
    Paint();
    for (const Case& c : cases) {
        ASSERT_EQ(oxDraw::SaveScreen("shot.bmp", c.w, c.h), 1);
        const Bytes b = ReadAll(File("shot.bmp"));
        ASSERT_EQ(b.size(), c.fileSize) << c.w;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(U32(b, 2), c.fileSize);
        EXPECT_EQ(U32(b, 6), 0u);
        EXPECT_EQ(U32(b, 10), 58u);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), uint32_t(c.w));
        EXPECT_EQ(U32(b, 22), uint32_t(c.h));
        EXPECT_EQ(U16(b, 26), 1u);
        EXPECT_EQ(U16(b, 28), 24u);
        EXPECT_EQ(U32(b, 30), 0u);
        EXPECT_EQ(U32(b, 34), c.rowSize * c.h);
        EXPECT_EQ(U32(b, 38), 2834u);
        EXPECT_EQ(U32(b, 42), 2834u);
        EXPECT_EQ(U32(b, 46), 0u);
        EXPECT_EQ(U32(b, 50), 0u);
        EXPECT_EQ(U32(b, 54), 0u);  // the gap
        // Pixels: bottom row first, blue, green, red, then zero padding.
        for (int r = 0; r < c.h; ++r) {
            const uint8_t* row = b.data() + 58 + size_t(r) * c.rowSize;
            const int y = c.h - 1 - r;
            for (int x = 0; x < c.w; ++x) {
                uint32_t want = Colour(x, y);
                ASSERT_EQ(row[3 * x], want & 0xFF) << c.w << " " << x << "," << y;
                ASSERT_EQ(row[3 * x + 1], want >> 8 & 0xFF);
                ASSERT_EQ(row[3 * x + 2], want >> 16 & 0xFF);
            }
            for (uint32_t p = 3 * c.w; p < c.rowSize; ++p) ASSERT_EQ(row[p], 0) << c.w;
        }
    }
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(CaptureTest, ImageMagickReadsTheSamePixels) {
    Paint();
    ASSERT_EQ(oxDraw::SaveScreen("shot.bmp", 37, 23), 1);
    ASSERT_EQ(oxtest::RunMediaTool(dir, "convert shot.bmp -depth 8 rgb:shot.rgb", {"shot.bmp"}, {"shot.rgb"}), "");
    const Bytes rgb = ReadAll(File("shot.rgb"));
    ASSERT_EQ(rgb.size(), 37u * 23 * 3);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint8_t* p = &rgb[3 * (size_t(y) * 37 + x)];
            ASSERT_EQ(uint32_t(p[0]) << 16 | p[1] << 8 | p[2], Colour(x, y)) << x << "," << y;
        }
}

TEST_F(CaptureTest, ABackBufferThatCannotBeLockedWritesNothing) {
    void* bits;
    int pitch;
    ASSERT_EQ(platform::Lock(Back(), &bits, &pitch), DD_OK);
    EXPECT_EQ(oxDraw::SaveScreen("shot.bmp", 10, 10), 0);
    platform::Unlock(Back());
    EXPECT_FALSE(std::filesystem::exists(File("shot.bmp")));
    // Sizes beyond the back buffer (or none) are not read either.
    for (auto [w, h] : {std::pair{801, 600}, {800, 601}, {0, 5}, {5, 0}, {-1, 5}}) {
        EXPECT_EQ(oxDraw::SaveScreen("shot.bmp", w, h), 0) << w << "x" << h;
        EXPECT_FALSE(std::filesystem::exists(File("shot.bmp")));
    }
    // A file that cannot be created is still a success.
    EXPECT_EQ(oxDraw::SaveScreen("no-such-folder\\shot.bmp", 10, 10), 1);
    // The back buffer is unlocked again afterwards.
    ASSERT_EQ(platform::Lock(Back(), &bits, &pitch), DD_OK);
    platform::Unlock(Back());
}

class CaptureOn16Bits : public CaptureTest, public ::testing::WithParamInterface<const char*> {
protected:
    CaptureOn16Bits() { depth = GetParam(); }
};

TEST_P(CaptureOn16Bits, ComponentsAreFiveBitsTimesEight) {
    Paint();
    platform::WriteRaw(Back(), 0, 1, DRAW.pf.colorMask);  // white, at the bottom-left of a 2-row shot
    ASSERT_EQ(oxDraw::SaveScreen("shot.bmp", 4, 2), 1);
    const Bytes b = ReadAll(File("shot.bmp"));
    ASSERT_EQ(b.size(), 58u + 2 * 12);
    EXPECT_EQ(b[58], 248);
    EXPECT_EQ(b[59], 248);
    EXPECT_EQ(b[60], 248);
    // Every byte is the top five bits of the colour (green of 5-6-5 loses its sixth).
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 4; ++x) {
            if (r == 0 && x == 0) continue;
            const uint32_t c = Colour(x, 1 - r);
            const uint8_t* p = &b[58 + r * 12 + 3 * x];
            EXPECT_EQ(p[0], c & 0xF8);
            EXPECT_EQ(p[1], c >> 8 & 0xF8);
            EXPECT_EQ(p[2], c >> 16 & 0xF8);
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CaptureOn16Bits, ::testing::Values("16", "15"),
                         [](const auto& info) { return std::string("depth") + info.param; });

class CaptureOn24Bits : public CaptureTest {
protected:
    CaptureOn24Bits() { depth = "24"; }
};

TEST_F(CaptureOn24Bits, OtherDepthsWriteNoFile) {
    Paint();
    EXPECT_EQ(oxDraw::SaveScreen("shot.bmp", 10, 10), 1);
    EXPECT_FALSE(std::filesystem::exists(File("shot.bmp")));
}

TEST_F(CaptureTest, GrabScreenCopiesARectangleIntoAnObject) {
    Paint();
    int n = oxDraw::CreateObject(20, 10, 2);
    ASSERT_NE(n, 0);
    oxDraw::ClearObject(n);
    oxDraw::GrabScreen(n, 100, 50, 120, 60);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(At(Object(n), x, y), At(Back(), 100 + x, 50 + y)) << x << "," << y;
    // A smaller rectangle lands at (0, 0), the rest stays.
    oxDraw::ClearObject(n);
    oxDraw::GrabScreen(n, 0, 0, 2, 2);
    EXPECT_EQ(At(Object(n), 1, 1), At(Back(), 1, 1));
    EXPECT_EQ(At(Object(n), 2, 2), 0u);
}

TEST_F(CaptureTest, GrabScreenRefusesRectanglesOutsideEitherSurface) {
    Paint();
    int n = oxDraw::CreateObject(20, 10, 2);
    ASSERT_NE(n, 0);
    const platform::Rect refused[] = {
        {-1, 0, 19, 10},    {0, -1, 20, 9},     {790, 0, 810, 10}, {0, 595, 20, 605},  // outside the back buffer
        {0, 0, 21, 10},     {0, 0, 20, 11},                                          // larger than the object
        {10, 10, 5, 15},    {10, 10, 15, 5},                                         // inverted
    };
    for (const platform::Rect& r : refused) {
        oxDraw::ClearObject(n);
        oxDraw::GrabScreen(n, r.left, r.top, r.right, r.bottom);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(At(Object(n), x, y), 0u) << r.left << "," << r.top;
    }
    oxDraw::GrabScreen(600, 0, 0, 1, 1);  // no such object: nothing happens
    oxDraw::GrabScreen(n + 1, 0, 0, 1, 1);
}

TEST_F(CaptureTest, GrabScreenMeetingALossRestoresAll) {
    int n = oxDraw::CreateObject(4, 4, 2);
    platform::MarkAllLostForTest();
    oxDraw::GrabScreen(n, 0, 0, 4, 4);
    EXPECT_FALSE(platform::IsLost(Back()));
    EXPECT_FALSE(platform::IsLost(Object(n)));
}

}  // namespace
