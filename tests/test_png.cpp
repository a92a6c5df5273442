// PNG pictures through the object loaders: every colour type ImageMagick
// writes, loaded beside the same picture as a BMP on screens of each depth;
// transparency laid over the colour key; damaged files refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/draw/draw_messages.h"
#include "platform/image.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/tool_media.h"

namespace {

using drawtest::DrawTest;
namespace t = oxDraw::text;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> b;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return b;
}

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    const size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, Crc32(png.data() + from, png.size() - from));
}

// An 8-bit RGBA PNG of the given pixels (R, G, B, A per pixel, rows from the
// top), its image data in one stored (uncompressed) deflate block.
std::vector<uint8_t> RgbaPng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(w));
    PutBe32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
    }
    std::vector<uint8_t> z = {0x78, 0x01, 0x01, static_cast<uint8_t>(raw.size()), static_cast<uint8_t>(raw.size() >> 8),
                              static_cast<uint8_t>(~raw.size()), static_cast<uint8_t>(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, b << 16 | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

// One PNG and the BMP it must look like, both made by ImageMagick in the
// program folder from a 9 x 6 plasma (src.png); rows of the alpha picture go
// from opaque at the top to fully transparent at the bottom.
struct Kind {
    const char* name;
    const char* png;  // convert arguments that write name.png
    const char* bmp;  // convert arguments that write name.bmp, the reference
};
const Kind kKinds[] = {
    {"grey", "src.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 grey.png",
     "grey.png -type truecolor BMP3:grey.bmp"},
    {"grey16", "grey.png -depth 16 -define png:color-type=0 -define png:bit-depth=16 grey16.png",
     "grey.png -type truecolor BMP3:grey16.bmp"},
    {"grey2", "grey.png -posterize 4 -define png:color-type=0 -define png:bit-depth=2 grey2.png",
     "grey2.png -type truecolor BMP3:grey2.bmp"},
    {"interlaced", "src.png -interlace PNG PNG24:interlaced.png", "src.png -type truecolor BMP3:interlaced.bmp"},
    {"palette", "src.png -colors 7 PNG8:palette.png", "palette.png -type truecolor BMP3:palette.bmp"},
    {"rgb", "src.png PNG24:rgb.png", "rgb.png -type truecolor BMP3:rgb.bmp"},
    {"rgb16", "src.png -depth 16 PNG48:rgb16.png", "src.png -type truecolor BMP3:rgb16.bmp"},
    {"rgba", "src.png \\( -size 9x6 gradient:white-black \\) -alpha off -compose CopyOpacity -composite PNG32:rgba.png",
     "rgba.png -background 'rgb(255,0,255)' -flatten -type truecolor BMP3:rgba.bmp"},
    {"rgba16", "rgba.png -depth 16 PNG64:rgba16.png",
     "rgba.png -background 'rgb(255,0,255)' -flatten -type truecolor BMP3:rgba16.bmp"},
    {"greyalpha", "rgba.png -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 greyalpha.png",
     "greyalpha.png -colorspace sRGB -background 'rgb(255,0,255)' -flatten -type truecolor BMP3:greyalpha.bmp"},
    {"palette_trns", "rgba.png -channel A -threshold 50% +channel PNG8:palette_trns.png",
     "palette_trns.png -background 'rgb(255,0,255)' -flatten -type truecolor BMP3:palette_trns.bmp"},
};
constexpr uint32_t kKey = 0x00FF00FF;  // GDI magenta, the default key of these loads

class Png : public DrawTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        setenv("OX_DEPTH", GetParam(), 1);
        DrawTest::SetUp();
        Magick("-seed 5 -size 9x6 plasma:fractal -depth 8 PNG24:src.png");
    }
    void Magick(const std::string& args) { ASSERT_EQ(oxtest::RunConvert(dir, args), ""); }
};

TEST_P(Png, EveryColourTypeLoadsAsTheSamePictureAsABmp) {
    oxDraw::SetDefaultKey(static_cast<int>(kKey));
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Magick(k.png);
        Magick(k.bmp);
        const int png = oxDraw::LoadObject((std::string(k.name) + ".png").c_str(), 1);
        const int bmp = oxDraw::LoadObject((std::string(k.name) + ".bmp").c_str(), 1);
        ASSERT_NE(png, 0) << LastBox();
        ASSERT_NE(bmp, 0) << LastBox();
        ASSERT_EQ(oxDraw::DRAW.objects[png].width, 9);
        ASSERT_EQ(oxDraw::DRAW.objects[png].height, 6);
        int differ = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) differ += At(Object(png), x, y) != At(Object(bmp), x, y);
        EXPECT_EQ(differ, 0);
        oxDraw::ReleaseObject(png);
        oxDraw::ReleaseObject(bmp);
    }
}

TEST_P(Png, FullyTransparentPixelsTakeTheKeyAndTheNameDoesNotMatter) {
    // Left half opaque red, right half transparent; stored as "sprite.bmp".
    Magick("-size 4x2 xc:red \\( -size 2x2 xc:none \\) -geometry +2+0 -compose Copy -composite PNG32:sprite.bmp");
    oxDraw::SetDefaultKey(static_cast<int>(kKey));
    const int n = oxDraw::LoadObject("sprite.bmp", 1);
    ASSERT_NE(n, 0) << LastBox();
    uint32_t key = 0;
    ASSERT_EQ(platform::GetColorKey(Object(n), &key), DD_OK);
    const platform::PixelFormat& f = Object(n)->format;
    EXPECT_EQ(key, platform::RawFromColorRef(f, kKey));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(Object(n), x, y), x < 2 ? platform::RawFromColorRef(f, 0x0000FF) : key) << x << "," << y;

    // Corner mode: the transparent top-left pixel is the key, and every
    // transparent pixel takes it.
    Magick("-size 4x2 xc:none \\( -size 2x2 xc:blue \\) -geometry +2+0 -compose Copy -composite PNG32:corner.png");
    oxDraw::UseCornerKeys();
    const int c = oxDraw::LoadObject("corner.png", 1);
    ASSERT_NE(c, 0) << LastBox();
    ASSERT_EQ(platform::GetColorKey(Object(c), &key), DD_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(Object(c), x, y), key);
    EXPECT_NE(At(Object(c), 3, 1), key);

    // A swap into the same number takes a PNG too.
    oxDraw::SetDefaultKey(0);
    EXPECT_EQ(oxDraw::SwapObject("sprite.bmp", c, 1), 1);
    EXPECT_EQ(At(Object(c), 0, 0), platform::RawFromColorRef(f, 0x0000FF));
}

TEST_P(Png, DamagedFilesAreRefusedWithAReason) {
    Magick("-seed 2 -size 40x30 plasma:fractal PNG24:good.png");
    const std::vector<uint8_t> good = ReadBytes(dir + "/good.png");
    ASSERT_GT(good.size(), 100u);
    std::vector<uint8_t> corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;  // inside the image data: its checksum fails
    // A header claiming 20000 x 1 (with a right checksum), refused before any
    // room is made for it.
    std::vector<uint8_t> wide(good.begin(), good.begin() + 33);
    wide[16] = 0x00, wide[17] = 0x00, wide[18] = 0x4E, wide[19] = 0x20;
    wide[20] = 0x00, wide[21] = 0x00, wide[22] = 0x00, wide[23] = 0x01;
    const uint32_t crc = Crc32(wide.data() + 12, 17);
    for (int i = 0; i < 4; ++i) wide[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    wide.insert(wide.end(), iend.begin(), iend.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() * 2 / 3), "truncated"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "truncated"},
        {"corrupt", corrupt, "damaged"},
        {"too wide", wide, "wider or taller than 16384"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Image image;
        std::string why;
        EXPECT_FALSE(platform::DecodePng(c.bytes.data(), c.bytes.size(), &image, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(image.rgb.empty());
        drawtest::WriteBytes(dir + "/bad.png", c.bytes);
        platform::headless::ClearBoxes();
        EXPECT_EQ(oxDraw::LoadObject("bad.png", 1), 0);
        EXPECT_EQ(LastBox(), std::string("oxDraw::LoadObject : ") + t::kCannotReadBmp);
    }
}

// Made here rather than by ImageMagick, so that the page's build runs it too:
// opaque, half and fully transparent pixels over a blue key, beside the BMP
// of what they must become; then the same file cut short.
class PngInCode : public DrawTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        setenv("OX_DEPTH", GetParam(), 1);
        DrawTest::SetUp();
    }
};

TEST_P(PngInCode, AlphaIsLaidOverTheKeyAndACutFileIsRefused) {
    const std::vector<uint8_t> png = RgbaPng(3, 2, {255, 0, 0, 255,   255, 0, 0, 128,   255, 0, 0, 0,
                                                     0, 255, 0, 255,   0, 255, 0, 64,    9, 9, 9, 0});
    drawtest::WriteBytes(dir + "/a.png", png);
    // 255 * 128 / 255 = 128 and 255 * 127 / 255 = 127, rounded; 255 * 64 / 255
    // = 64 and 255 * 191 / 255 = 191.
    const uint32_t expected[] = {0xFF0000, 0x80007F, 0x0000FF, 0x00FF00, 0x0040BF, 0x0000FF};
    drawtest::WriteBytes(dir + "/a.bmp", drawtest::Bmp24(3, 2, [&](int x, int y) { return expected[y * 3 + x]; }));
    oxDraw::SetDefaultKey(0x00FF0000);  // GDI blue
    const int p = oxDraw::LoadObject("a.png", 1), b = oxDraw::LoadObject("a.bmp", 1);
    ASSERT_NE(p, 0) << LastBox();
    ASSERT_NE(b, 0) << LastBox();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(Object(p), x, y), At(Object(b), x, y)) << x << "," << y;

    drawtest::WriteBytes(dir + "/cut.png", std::vector<uint8_t>(png.begin(), png.end() - 20));
    platform::headless::ClearBoxes();
    EXPECT_EQ(oxDraw::LoadObject("cut.png", 1), 0);
    EXPECT_EQ(LastBox(), std::string("oxDraw::LoadObject : ") + t::kCannotReadBmp);
}

INSTANTIATE_TEST_SUITE_P(Depths, PngInCode, ::testing::Values("16", "32"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string("Depth") + i.param; });

INSTANTIATE_TEST_SUITE_P(Depths, Png, ::testing::Values("16", "24", "32"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string("Depth") + i.param; });

}  // namespace
