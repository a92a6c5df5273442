// The BMP reader and the copy of images onto surfaces: the BMP Suite pictures
// against their references, files written by ImageMagick, hand-made headers
// and streams for the cases the suites leave out, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_HDR
#include <stb/stb_image.h>

#include "platform/image.h"
#include "platform/surface.h"
#include "tests/support/harness.h"
#include "tests/support/tool_media.h"

using namespace platform;

namespace {

const std::string kSuite = std::string(OX_TESTDATA_DIR) + "/bmpsuite";

// A file that cannot be opened gives an empty vector rather than an error, so callers must notice
// it through a failed decode or a check for emptiness.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty vector may hand over a null pointer with size 0, so the decoder has to look at the size
// before it reads a byte; the "empty" case further down depends on that.
bool Decode(const std::vector<uint8_t>& bytes, Image* out, std::string* why = nullptr) {
    return DecodeBmp(bytes.data(), bytes.size(), out, why);
}

// A reference PNG as 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, Image* out) {
    int w = 0, h = 0, n = 0;
    // The last argument forces three channels whatever the PNG holds, so the 3 * i indexing below
    // also fits grey, palette and alpha pictures. The file's own channel count lands in n and is
    // not used.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!px) return false;
    out->width = w;
    out->height = h;
    // The cast comes before the product so that it is computed in size_t and not in int.
    out->rgb.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out->rgb.size(); ++i)
        out->rgb[i] = (px[3 * i] << 16) | (px[3 * i + 1] << 8) | px[3 * i + 2];
    stbi_image_free(px);
    return true;
}

// Lets SurfacePtr release its surface when the scope ends, including when a failed ASSERT returns
// from the function early.
struct Deleter {
    void operator()(Surface* s) const { ReleaseSurface(s); }
};
using SurfacePtr = std::unique_ptr<Surface, Deleter>;

// Swaps red and blue, since RawFromColorRef expects red in the low byte while images keep it in
// bits 16 to 23: 0xFF8040 becomes 0x4080FF. Applying it twice gives the first value back.
uint32_t ColorRef(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

const PixelFormat kFormats[] = {Format565(), Format555(), Format24(), Format32()};

// Copies the image onto a surface of each format and checks every pixel
// against the expected picture at that format's precision.
void ExpectSameOnSurfaces(const Image& got, const Image& want) {
    // The sizes must match before the pixel loop, which walks the size of got but indexes into
    // want. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (const PixelFormat& f : kFormats) {
        // std::hex stays in force for the rest of the stream, so the depth before it prints in
        // decimal and the mask after it in hexadecimal.
        SCOPED_TRACE(testing::Message() << "surface depth " << f.bitsPerPixel << " red mask " << std::hex << f.rMask);
        SurfacePtr s(CreateSurface(got.width, got.height, f, MemoryKind::System));
        // Zero width and height select the whole image, and the surface has the image's size, so
        // nothing is stretched here.
        ASSERT_EQ(CopyImageToSurface(s.get(), got, 0, 0, 0, 0), DD_OK);
        // Counts the wrong pixels of one format; both loops stop at five so that a wholly wrong
        // picture does not flood the log.
        int bad = 0;
        for (int y = 0; y < got.height && bad < 5; ++y)
            for (int x = 0; x < got.width && bad < 5; ++x) {
                // The expected colour is reduced to the surface's format before the comparison, so
                // bits that a 16-bit format cannot hold do not count as differences. The two sides
                // take different routes: got goes through CopyImageToSurface, want through
                // RawFromColorRef.
                const uint32_t expect = RawFromColorRef(f, ColorRef(want.rgb[static_cast<size_t>(y) * want.width + x]));
                if (ReadRaw(s.get(), x, y) != expect) {
                    ++bad;
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << ReadRaw(s.get(), x, y)
                                  << " want " << expect;
                }
            }
    }
}

// ---- hand-made files --------------------------------------------------------

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    // Low byte first, as BMP files store numbers. There is no bounds check: the vector must
    // already reach past at + 1.
    v[at] = x & 0xFF;
    v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    // A negative int32_t arrives here as its two's complement, so a height of -2 is stored as FE
    // FF FF FF, which marks a top-down picture.
    for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// The tests fill this struct by position, as in {40, 2, 2, 24, 0, {}, {}, rows24}, so reordering
// or inserting a member would silently change what they build. Nothing checks that the values
// agree with each other, which is what allows broken files to be made.
struct BmpFields {
    uint32_t infoSize = 40;
    int32_t width = 1, height = 1;
    int bpp = 24;
    // 0 is uncompressed, 1 is RLE8, 2 is RLE4 and 3 is bit fields. It is written only for headers
    // longer than the 12-byte core form.
    uint32_t compression = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> masks;    // bit fields (after a 40-byte header, or inside a longer one)
    // Stored exactly as given: the caller supplies the row padding, the bottom-up order or the RLE
    // stream.
    std::vector<uint8_t> pixels;
};

// Lays out the 14-byte file header, the info header, masks, palette and pixels in that order, and
// computes the offsets first so that the buffer is allocated once. To damage a field that is
// derived here, such as the pixel offset, a test patches the returned bytes.
std::vector<uint8_t> MakeBmp(const BmpFields& s) {
    const bool core = s.infoSize == 12;
    const size_t entry = core ? 3 : 4;
    // Masks take room of their own only after a 40-byte header. In a longer one they lie inside
    // the header, so adding their size would push the palette and the pixels too far back.
    const size_t maskBytes = s.infoSize == 40 ? s.masks.size() * 4 : 0;
    const size_t paletteAt = 14 + s.infoSize + maskBytes;
    // With a 40-byte header and two colours this is 14 + 40 + 2 * 4 = 62; with a core header,
    // whose entries have three bytes, it is 14 + 12 + 2 * 3 = 32.
    const size_t dataAt = paletteAt + s.palette.size() * entry;
    // The zero fill supplies whatever is not written below: the reserved fields, the resolution
    // and the fourth byte of each long palette entry.
    std::vector<uint8_t> v(dataAt + s.pixels.size(), 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, static_cast<uint32_t>(v.size()));
    Put32(v, 10, static_cast<uint32_t>(dataAt));
    Put32(v, 14, s.infoSize);
    // The core header has 16-bit sizes and no fields for compression or palette length, so
    // s.compression and s.masks have no effect in this form.
    if (core) {
        Put16(v, 18, s.width);
        Put16(v, 20, s.height);
        Put16(v, 22, 1);
        Put16(v, 24, s.bpp);
    } else {
        Put32(v, 18, s.width);
        Put32(v, 22, s.height);
        Put16(v, 26, 1);
        Put16(v, 28, s.bpp);
        Put32(v, 30, s.compression);
        Put32(v, 34, static_cast<uint32_t>(s.pixels.size()));
        Put32(v, 46, static_cast<uint32_t>(s.palette.size()));
        // Offset 54 serves both layouts: it is the first byte after a 40-byte header, and the
        // place of the masks within a longer one. A 52-byte header ends at 66, just after three
        // masks; a 56-byte one has room for a fourth.
        for (size_t i = 0; i < s.masks.size(); ++i) Put32(v, 14 + 40 + 4 * i, s.masks[i]);
    }
    for (size_t i = 0; i < s.palette.size(); ++i) {
        // Palette entries are stored blue, green, red.
        v[paletteAt + entry * i] = s.palette[i] & 0xFF;
        v[paletteAt + entry * i + 1] = (s.palette[i] >> 8) & 0xFF;
        v[paletteAt + entry * i + 2] = (s.palette[i] >> 16) & 0xFF;
    }
    std::copy(s.pixels.begin(), s.pixels.end(), v.begin() + dataAt);
    return v;
}

// Maps each BMP name to its reference PNG, taken from the first two columns; further columns are
// ignored. A missing table gives an empty map.
std::map<std::string, std::string> Expected() {
    std::map<std::string, std::string> out;
    std::ifstream in(kSuite + "/good/EXPECTED.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string bmp, ref;
        // Lines with fewer than two fields, blank ones among them, are skipped.
        if (fields >> bmp >> ref) out[bmp] = ref;
    }
    return out;
}

}  // namespace

// ---- BMP Suite ------------------------------------------------------------------

TEST(BmpSuite, EveryGoodFileDecodesToItsReference) {
    const auto expected = Expected();
    // Without this a missing or shortened table would let the loop below pass while testing little
    // or nothing.
    ASSERT_GE(expected.size(), 27u);
    for (const auto& [bmp, ref] : expected) {
        SCOPED_TRACE(bmp);
        Image got;
        std::string why;
        ASSERT_TRUE(Decode(ReadBytes(kSuite + "/good/" + bmp), &got, &why)) << why;
        // A dash stands for a picture without a reference, so only successful decoding and a
        // positive size can be checked.
        if (ref == "-") {
            EXPECT_GT(got.width, 0);
            EXPECT_GT(got.height, 0);
            continue;
        }
        Image want;
        ASSERT_TRUE(ReadPng(kSuite + "/reference/" + ref, &want));
        ExpectSameOnSurfaces(got, want);
    }
}

TEST(BmpSuite, BadFilesAreRefusedOrDecodedSafely) {
    // These are refused outright; the rest may decode (the sanitizer build
    // watches every file of the folder for over-reads).
    std::set<std::string> mustRefuse = {
        "badbitcount.bmp", "badheadersize.bmp", "badpalettesize.bmp", "badplanes.bmp",
        "badwidth.bmp",    "pal8badindex.bmp",  "reallybig.bmp",      "rletopdown.bmp",
        "shortfile.bmp"};
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite + "/bad")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".bmp") continue;
        SCOPED_TRACE(name);
        ++files;
        const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
        // An unreadable file would otherwise pass for a correctly refused one.
        ASSERT_FALSE(bytes.empty());
        Image img;
        std::string why;
        const bool ok = Decode(bytes, &img, &why);
        // erase returns 1 when the name was in the set, so one call both asks whether the file
        // must be refused and ticks it off. Names still left after the loop were not found in the
        // folder.
        if (mustRefuse.erase(name)) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(why.empty());
        } else if (ok) {
            EXPECT_EQ(img.rgb.size(), static_cast<size_t>(img.width) * img.height);
            // The limit is 64 * 2^20 = 67,108,864 pixels, computed in 64 bits so that the product
            // cannot wrap.
            EXPECT_LE(static_cast<int64_t>(img.width) * img.height, int64_t{64} << 20);
        }
    }
    EXPECT_GE(files, 20);
    // The streamed message is evaluated only when the expectation fails, so begin() is not
    // dereferenced on an empty set.
    EXPECT_TRUE(mustRefuse.empty()) << "missing from the suite: " << *mustRefuse.begin();
}

TEST(BmpSuite, EveryPrefixOfAFileIsRefusedOrSafe) {
    // Cut-off files in every form the reader branches on.
    for (const char* name : {"good/pal8rle.bmp", "good/pal4rle.bmp", "good/pal8os2.bmp", "good/rgb16-565.bmp"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> whole = ReadBytes(kSuite + "/" + name);
        Image full;
        // The full picture must decode first, since it is the yardstick for any prefix that is
        // accepted.
        ASSERT_TRUE(Decode(whole, &full));
        // Every length is tried up to 2048, which covers the headers and a full palette (14 + 40 +
        // 256 * 4 = 1078 bytes); after that, steps of 37 keep the run short.
        for (size_t n = 0; n < whole.size(); n += (n < 2048 ? 1 : 37)) {
            // An exact-size copy so that any read past the end is an over-read.
            std::unique_ptr<uint8_t[]> cut(new uint8_t[n ? n : 1]);
            std::copy(whole.begin(), whole.begin() + n, cut.get());
            Image img;
            // Only a stream whose last row is complete (it lacks no more than
            // its end mark) may decode, and then to the whole picture.
            if (DecodeBmp(cut.get(), n, &img)) {
                EXPECT_EQ(img.rgb, full.rgb) << "prefix of " << n << " bytes";
                EXPECT_GE(n, whole.size() - 2);
            }
        }
    }
}

// ---- ImageMagick files ---------------------------------------------------------

namespace {

// A small picture of 40 colours (more than a 4-bit palette holds, lossless in
// an 8-bit one) in irregular runs.
Image TestPicture() {
    Image img;
    img.width = 37;
    img.height = 23;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Gives a colour index from 0 to 39. For x = 5, y = 2: 5 / 3 = 1, plus 6, plus 0
            // because (25 + 2) % 11 = 5 is below 6, which makes 7.
            const int run = (x / (1 + y % 5) + y * 3 + ((x * x + y) % 11 < 6 ? 0 : y)) % 40;
            // With an index of at most 39 the channels stay within a byte: red reaches 234, green
            // 195, and blue falls no lower than 138. Each index has its own colour.
            img.rgb.push_back(static_cast<uint32_t>((run * 6) << 16 | (run * 5) << 8 | (255 - run * 3)));
        }
    return img;
}

}  // namespace

TEST(BmpImageMagick, PaletteRle8AndTrueColourFilesDecode) {
    const Image picture = TestPicture();
    const std::string dir = oxtest::TempDir();
    const std::string ppm = dir + "/picture.ppm";
    ASSERT_TRUE(oxtest::WritePpm(ppm, picture.width, picture.height, picture.rgb.data()));
    struct Form {
        const char* name;
        const char* options;
        int bpp;
        uint32_t compression;
    } forms[] = {
        {"pal8.bmp", "-type Palette -compress None", 8, 0},
        {"rle8.bmp", "-type Palette -compress RLE", 8, 1},
        {"rgb24.bmp", "-type TrueColor -compress None", 24, 0},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string file = dir + "/" + form.name;
        // The command uses bare file names, relative to dir. The BMP3: prefix asks for the version
        // 3 format with its 40-byte header, on which the fixed offsets below rely. An empty result
        // means success.
        const std::string err = oxtest::RunMediaTool(
            dir, std::string("convert picture.ppm ") + form.options + " BMP3:" + form.name, {"picture.ppm"}, {form.name});
        ASSERT_EQ(err, "") << "ImageMagick's convert is needed for this test";
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // 54 is the file header plus a 40-byte info header, so the two reads below stay inside the
        // file.
        ASSERT_GT(bytes.size(), 54u);
        // The file really is in the form asked for.
        EXPECT_EQ(bytes[28], form.bpp);
        // Only the low byte of the compression field is compared, which is enough to tell 0 from
        // 1.
        EXPECT_EQ(bytes[30], form.compression);
        Image got;
        std::string why;
        ASSERT_TRUE(Decode(bytes, &got, &why)) << why;
        ASSERT_EQ(got.width, picture.width);
        ASSERT_EQ(got.height, picture.height);
        // An exact match is fair because all three forms are lossless for a picture of at most 40
        // colours.
        EXPECT_EQ(got.rgb, picture.rgb);
        // Through the engine's own path form too.
        Image viaPath;
        ASSERT_TRUE(LoadBmpFile(oxtest::EnginePath(file), &viaPath, &why)) << why;
        EXPECT_EQ(viaPath.rgb, picture.rgb);
    }
}

// ---- hand-made headers and streams ------------------------------------------------

TEST(BmpDecode, HeaderFormsAndOrientation) {
    // A 2 × 2 picture: top row red, green; bottom row blue, white.
    const std::vector<uint32_t> want = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // 24-bit rows, bottom row first, each padded to 4 bytes.
    const std::vector<uint8_t> rows24 = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   // blue, white
                                         0, 0, 0xFF, 0, 0xFF, 0, 0, 0};        // red, green
    // The same two rows in the opposite order; together with a height of -2 they must give the
    // same picture.
    const std::vector<uint8_t> rows24TopDown = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0,
                                                0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
    auto bf16 = [](uint32_t r, uint32_t g, uint32_t b) {  // 5-6-5 words, little-endian
        const uint32_t v = (r << 11) | (g << 5) | b;
        return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    // Two 2-byte pixels fill 4 bytes, so these rows need no padding.
    std::vector<uint8_t> rows565;
    for (auto px : {bf16(0, 0, 31), bf16(31, 63, 31), bf16(31, 0, 0), bf16(0, 63, 0)})
        rows565.insert(rows565.end(), px.begin(), px.end());
    std::vector<uint8_t> rows32;  // x8-8-8 in odd places: blue high, red low
    for (uint32_t rgb : {0x0000FFu, 0xFFFFFFu, 0xFF0000u, 0x00FF00u}) {
        // Moves red to bits 8 to 15, green to 16 to 23 and blue to 24 to 31, matching the masks of
        // the "32-bit fields" case. Red 0xFF0000 becomes 0x0000FF00, and the low byte stays
        // unused.
        const uint32_t v = ((rgb & 0xFF) << 24) | (rgb & 0xFF00) << 8 | (rgb >> 16) << 8;
        for (int i = 0; i < 4; ++i) rows32.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // In the palette cases the leftmost pixel sits in the highest bits. The 4-bit bottom row 0x23
    // holds indices 2 and 3, blue and white; the 1-bit bottom row 0x40 is binary 01 followed by
    // zeros, so blue and white again.
    struct Case {
        const char* what;
        BmpFields fields;
    } cases[] = {
        {"40-byte header", {40, 2, 2, 24, 0, {}, {}, rows24}},
        {"top-down", {40, 2, -2, 24, 0, {}, {}, rows24TopDown}},
        {"core header", {12, 2, 2, 24, 0, {}, {}, rows24}},
        {"108-byte header", {108, 2, 2, 24, 0, {}, {}, rows24}},
        {"124-byte header", {124, 2, 2, 24, 0, {}, {}, rows24}},
        {"5-6-5 fields after a 40-byte header", {40, 2, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, rows565}},
        {"5-6-5 fields in a 52-byte header", {52, 2, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, rows565}},
        {"5-6-5 fields in a 56-byte header", {56, 2, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F, 0}, rows565}},
        {"32-bit fields", {40, 2, 2, 32, 3, {}, {0x0000FF00, 0x00FF0000, 0xFF000000}, rows32}},
        {"4-bit palette", {40, 2, 2, 4, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {}, {0x23, 0, 0, 0, 0x01, 0, 0, 0}}},
        {"1-bit core palette", {12, 2, 2, 1, 0, {0x0000FF, 0xFFFFFF}, {}, {0x40, 0, 0, 0, 0x00, 0, 0, 0}}},
    };
    // The 1-bit case can only hold two colours: its top row is blue, blue.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image got;
        std::string why;
        ASSERT_TRUE(Decode(MakeBmp(c.fields), &got, &why)) << why;
        ASSERT_EQ(got.width, 2);
        ASSERT_EQ(got.height, 2);
        if (c.fields.bpp == 1)
            EXPECT_EQ(got.rgb, (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0x0000FF, 0xFFFFFF}));
        else
            EXPECT_EQ(got.rgb, want);
    }
}

TEST(BmpDecode, RleStreams) {
    const std::vector<uint32_t> pal = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444};
    // The letters name palette entries 0 to 4 in the order B, A, C, D, E. B is also what pixels
    // that a stream never sets come out as.
    const uint32_t B = 0x000000, A = 0x111111, C = 0x222222, D = 0x333333, E = 0x444444;
    // Streams run from the bottom row up, while want starts at the top. In the first case 3,1 1,2
    // writes A A A C at the bottom, 0,0 ends the line, 4,3 writes D D D D above it and 0,1 ends
    // the picture. In the RLE8 delta case 1,1 leaves the position at x = 1, and 0,2,2,1 moves it
    // two right and one up, so E lands at x = 3 of the top row.
    struct Case {
        const char* what;
        int bpp;
        int w, h;
        std::vector<uint8_t> stream;
        std::vector<uint32_t> want;  // top row first
    } cases[] = {
        {"RLE8 runs and end of line", 8, 4, 2,
         {3, 1, 1, 2, 0, 0, 4, 3, 0, 1}, {D, D, D, D, A, A, A, C}},
        {"RLE8 absolute run, padded", 8, 4, 1, {0, 3, 2, 3, 4, 0, 0, 1}, {C, D, E, B}},
        {"RLE8 delta skips pixels", 8, 4, 2, {1, 1, 0, 2, 2, 1, 1, 4, 0, 1}, {B, B, B, E, A, B, B, B}},
        {"RLE8 stops at end of picture", 8, 3, 2, {2, 2, 0, 1, 9, 9}, {B, B, B, C, C, B}},
        {"RLE8 run past the row end is cut", 8, 2, 2, {5, 1, 0, 0, 1, 2, 0, 1}, {C, B, A, A}},
        {"RLE4 runs alternate nibbles", 4, 5, 1, {5, 0x12, 0, 1}, {A, C, A, C, A}},
        {"RLE4 absolute run", 4, 3, 1, {0, 3, 0x34, 0x10, 0, 1}, {D, E, A}},
        {"RLE4 delta to the next row", 4, 2, 2, {0, 2, 1, 1, 1, 0x30, 0, 1}, {B, D, B, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The compression value has to follow the depth: 1 goes with 8 bits and 2 with 4 bits.
        BmpFields fields{40, c.w, c.h, c.bpp, static_cast<uint32_t>(c.bpp == 8 ? 1 : 2), pal, {}, c.stream};
        Image got;
        std::string why;
        ASSERT_TRUE(Decode(MakeBmp(fields), &got, &why)) << why;
        EXPECT_EQ(got.rgb, c.want);
    }
}

TEST(BmpDecode, DamagedFilesAreRefused) {
    // Sixteen bytes are too few for the 4 × 4 24-bit case, which needs four rows of 12 bytes, and
    // so make it a truncated one.
    const std::vector<uint8_t> px(16, 0);
    const std::vector<uint32_t> pal2 = {0, 0xFFFFFF};
    // Most cases spoil one thing in an otherwise plausible file. 8193 × 8193 is 67,125,249 pixels,
    // just over the limit that 8192 × 8192 meets exactly. 0x10000 × 0x10000 is 2^32, which wraps
    // to 0 in 32 bits and would slip under a limit checked that way. INT32_MIN has no positive
    // counterpart in 32 bits, so it cannot simply be negated as a top-down height.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"not BM", [] { auto v = MakeBmp({40, 1, 1, 24, 0, {}, {}, {0, 0, 0, 0}}); v[0] = 'X'; return v; }()},
        {"zero width", MakeBmp({40, 0, 1, 24, 0, {}, {}, px})},
        {"zero height", MakeBmp({40, 1, 0, 24, 0, {}, {}, px})},
        {"negative width", MakeBmp({40, -2, 1, 24, 0, {}, {}, px})},
        {"height INT_MIN", MakeBmp({40, 1, INT32_MIN, 24, 0, {}, {}, px})},
        {"over 64 Mpixels", MakeBmp({40, 8193, 8193, 8, 0, pal2, {}, px})},
        {"width × height overflows 32 bits", MakeBmp({40, 0x10000, 0x10000, 1, 0, pal2, {}, px})},
        {"truncated rows", MakeBmp({40, 4, 4, 24, 0, {}, {}, px})},
        {"palette index out of range", MakeBmp({40, 2, 1, 8, 0, pal2, {}, {0, 2, 0, 0}})},
        {"RLE index out of range", MakeBmp({40, 2, 1, 8, 1, pal2, {}, {2, 5, 0, 1}})},
        {"RLE without end mark", MakeBmp({40, 4, 4, 8, 1, pal2, {}, {2, 1, 0, 0}})},
        {"RLE absolute run past the data", MakeBmp({40, 4, 1, 8, 1, pal2, {}, {0, 4, 1, 1}})},
        {"RLE8 at 4 bits", MakeBmp({40, 2, 1, 4, 1, pal2, {}, {0, 1}})},
        {"bit fields at 24 bits", MakeBmp({40, 1, 1, 24, 3, {}, {0xFF, 0xFF00, 0xFF0000}, {0, 0, 0, 0}})},
        {"compression 4 (JPEG)", MakeBmp({40, 1, 1, 24, 4, {}, {}, {0, 0, 0, 0}})},
        {"2 bits per pixel", MakeBmp({40, 1, 1, 2, 0, pal2, {}, {0, 0, 0, 0}})},
        {"pixel offset past the end", [] { auto v = MakeBmp({40, 1, 1, 24, 0, {}, {}, {0, 0, 0, 0}}); Put32(v, 10, 1000); return v; }()},
        {"pixel offset inside the header", [] { auto v = MakeBmp({40, 1, 1, 24, 0, {}, {}, {0, 0, 0, 0}}); Put32(v, 10, 20); return v; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img;
        img.width = 99;  // a refusal leaves the output alone
        std::string why;
        EXPECT_FALSE(Decode(c.file, &img, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(img.width, 99);
    }
    Image img;
    // A file that is not there is reported as a failure, here without asking for the reason.
    EXPECT_FALSE(LoadBmpFile(oxtest::EnginePath(oxtest::TempDir() + "/missing.bmp"), &img));
}

// ---- copying onto surfaces ---------------------------------------------------------

TEST(CopyImage, ConvertsTruncatingAndStretchesTheChosenRectangle) {
    Image img;
    img.width = 3;
    img.height = 2;
    // Two rows of three, top row first. 0x0F0F0F is chosen because rounding and truncating give
    // different results for it.
    img.rgb = {0x0F0F0F, 0xFF8040, 0x07FC09, 0x000000, 0xFFFFFF, 0x123456};
    // 0x0F is 15: 15 >> 3 = 1 in five bits and 15 >> 2 = 3 in six, where rounding would give 2 and
    // 4. For 0xFF8040 the green 0x80 becomes 32 in six bits or 16 in five, and the blue 0x40
    // becomes 8.
    struct Case {
        PixelFormat f;
        uint32_t first, second;  // raw values of 0x0F0F0F and 0xFF8040
    } cases[] = {
        {Format565(), (1 << 11) | (3 << 5) | 1, (31 << 11) | (32 << 5) | 8},
        {Format555(), (1 << 10) | (1 << 5) | 1, (31 << 10) | (16 << 5) | 8},
        {Format24(), 0x0F0F0F, 0xFF8040},
        {Format32(), 0x0F0F0F, 0xFF8040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f.bitsPerPixel);
        SurfacePtr same(CreateSurface(3, 2, c.f, MemoryKind::System));
        ASSERT_EQ(CopyImageToSurface(same.get(), img, 0, 0, 0, 0), DD_OK);
        EXPECT_EQ(ReadRaw(same.get(), 0, 0), c.first);
        EXPECT_EQ(ReadRaw(same.get(), 1, 0), c.second);
        // 0x563412 is the last pixel, 0x123456, with red and blue swapped as RawFromColorRef
        // expects. Finding it at (2, 1) also shows that rows are not flipped.
        EXPECT_EQ(ReadRaw(same.get(), 2, 1), RawFromColorRef(c.f, 0x563412));
    }
    // The right 2 × 2 of the image, twice as large.
    SurfacePtr big(CreateSurface(4, 4, Format32(), MemoryKind::System));
    // The rectangle starts at x = 1 and is stretched over the whole surface, so each source pixel
    // covers a 2 × 2 block without blending. The image's left column must not appear.
    ASSERT_EQ(CopyImageToSurface(big.get(), img, 1, 0, 2, 2), DD_OK);
    const uint32_t want[4][4] = {{0xFF8040, 0xFF8040, 0x07FC09, 0x07FC09},
                                 {0xFF8040, 0xFF8040, 0x07FC09, 0x07FC09},
                                 {0xFFFFFF, 0xFFFFFF, 0x123456, 0x123456},
                                 {0xFFFFFF, 0xFFFFFF, 0x123456, 0x123456}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ReadRaw(big.get(), x, y), want[y][x]) << x << "," << y;
}

TEST(CopyImage, Refusals) {
    Image img;
    img.width = 2;
    img.height = 2;
    // White, so that a pixel written by a refused call would stand out against the zeros checked
    // below.
    img.rgb.assign(4, 0xFFFFFF);
    SurfacePtr s(CreateSurface(2, 2, Format565(), MemoryKind::System));
    EXPECT_EQ(CopyImageToSurface(nullptr, img, 0, 0, 0, 0), E_FAIL);
    EXPECT_EQ(CopyImageToSurface(s.get(), Image{}, 0, 0, 0, 0), E_FAIL);
    // Starting at x = 1 with width 2 ends at 3, one past the image; the next call is too wide from
    // the start, and the one after begins before the left edge.
    EXPECT_EQ(CopyImageToSurface(s.get(), img, 1, 0, 2, 2), DDERR_INVALIDPARAMS);
    EXPECT_EQ(CopyImageToSurface(s.get(), img, 0, 0, 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(CopyImageToSurface(s.get(), img, -1, 0, 1, 1), DDERR_INVALIDPARAMS);
    // Each flag is cleared before the next is set, so every refusal has a single cause.
    s->locked = true;
    EXPECT_EQ(CopyImageToSurface(s.get(), img, 0, 0, 0, 0), DDERR_SURFACEBUSY);
    s->locked = false;
    s->dcOut = true;
    EXPECT_EQ(CopyImageToSurface(s.get(), img, 0, 0, 0, 0), DDERR_SURFACEBUSY);
    s->dcOut = false;
    s->lost = true;
    EXPECT_EQ(CopyImageToSurface(s.get(), img, 0, 0, 0, 0), DDERR_SURFACELOST);
    s->lost = false;
    // The refusals must come before any pixel is written.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(ReadRaw(s.get(), x, y), 0u);
    // The same surface accepts the copy once the flags are clear, which shows that the refusals
    // above left nothing behind.
    EXPECT_EQ(CopyImageToSurface(s.get(), img, 0, 0, 0, 0), DD_OK);
    EXPECT_EQ(ReadRaw(s.get(), 1, 1), 0xFFFFu);
}
