// Software surfaces and the blitter: formats and colour conversions, locks,
// refusals, keyed and opaque copies, stretching, fills, overlapping copies,
// and the vector row kernels against their scalar references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/cpu.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/pixels/blit_kernels.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "tests/support/harness.h"

using namespace platform;

namespace {

// Owns what CreateSurface hands out. A unique_ptr calls its deleter only for a non-null pointer,
// so the null of a refused creation never reaches ReleaseSurface.
struct Deleter {
    void operator()(Surface* s) const { ReleaseSurface(s); }
};
using SurfacePtr = std::unique_ptr<Surface, Deleter>;

// The result is empty when CreateSurface refuses the size or format. Most callers use it at once
// without a check, so they must ask for sizes the create test shows to be accepted.
SurfacePtr Make(int w, int h, const PixelFormat& f) {
    return SurfacePtr(CreateSurface(w, h, f, MemoryKind::System));
}

// A mask of the bits a raw pixel can hold, such as 0xFFFF for 16 bits. 32 bits needs its own
// branch, because shifting a 32-bit one by 32 is undefined.
uint32_t Bits(const PixelFormat& f) {
    return f.bitsPerPixel == 32 ? 0xFFFFFFFFu : (1u << f.bitsPerPixel) - 1;
}

// Fills a surface with random raw values, a third of them equal to key.
void Randomise(Surface* s, std::mt19937& rng, uint32_t key) {
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            uint32_t v = rng() & Bits(s->format);
            // The top byte of a 32-bit pixel is cleared because ReferenceBlt compares whole values
            // with the key, while the blitter ignores that byte. With it left in, the two could
            // disagree on what is transparent.
            if (s->format.bitsPerPixel == 32) v &= 0xFFFFFF;
            // Plain random values would hardly ever hit the key, so it is planted here. Skipped
            // and copied pixels then alternate in short irregular runs, which tests the keyed
            // paths within a row.
            WriteRaw(s, x, y, rng() % 3 == 0 ? key : v);
        }
}

// Gives the pixels row after row without the padding between rows, so pixel (x, y) sits at y *
// width + x. Two surfaces compare equal whatever their padding bytes hold.
std::vector<uint32_t> Pixels(const Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) out.push_back(ReadRaw(s, x, y));
    return out;
}

// The slow reference of a keyed or opaque copy with stretching, pixel by pixel
// through ReadRaw/WriteRaw, reading from a snapshot of the source.
void ReferenceBlt(Surface* dst, const Rect& dr, const std::vector<uint32_t>& src, int srcWidth,
                  const Rect& sr, bool keyed, uint32_t key) {
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    for (int dy = 0; dy < dh; ++dy)
        for (int dx = 0; dx < dw; ++dx) {
            // Rounds down to the nearest source pixel. Stretching 7 columns over 19, dx 18 reads
            // column 18 * 7 / 19 = 6, the last one; as dx is below dw, the quotient stays below
            // sw. With equal sizes the offset is dx itself.
            const int sx = sr.left + dx * sw / dw, sy = sr.top + dy * sh / dh;
            // The snapshot carries no row length of its own, so srcWidth must be the full width of
            // the source surface and not that of the rectangle.
            const uint32_t v = src[static_cast<size_t>(sy) * srcWidth + sx];
            // A skipped pixel leaves what dst held before, so callers give the reference surface
            // the same starting content as the real destination.
            if (keyed && v == key) continue;
            WriteRaw(dst, dr.left + dx, dr.top + dy, v);
        }
}

// Covers pixels of two, three and four bytes, and two layouts that differ only in how the channels
// are split. Tests that loop over it exercise each of the blitter's pixel formats.
const PixelFormat kFormats[] = {Format565(), Format555(), Format24(), Format32()};

// Clears armed faults on both sides of a test, so that one which stops early at a failed ASSERT
// cannot make surface creation fail in the next.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        faults::ClearAll();
        oxtest::ResetHeadless();
    }
    void TearDown() override { faults::ClearAll(); }
};

}  // namespace

TEST_F(SurfaceTest, FormatMasks) {
    EXPECT_EQ(Format565().bitsPerPixel, 16);
    EXPECT_EQ(Format565().rMask, 0xF800u);
    EXPECT_EQ(Format565().gMask, 0x07E0u);
    EXPECT_EQ(Format565().bMask, 0x001Fu);
    EXPECT_EQ(Format555().rMask, 0x7C00u);
    EXPECT_EQ(Format555().gMask, 0x03E0u);
    EXPECT_EQ(Format24().bitsPerPixel, 24);
    EXPECT_EQ(Format32().bitsPerPixel, 32);
    EXPECT_EQ(Format32().rMask, 0xFF0000u);
    // The blitter refuses copies between a 565 and a 555 surface as a format mismatch, so these
    // two must count as different formats.
    EXPECT_FALSE(SameFormat(Format565(), Format555()));
    EXPECT_FALSE(SameFormat(Format24(), Format32()));
}

TEST_F(SurfaceTest, ColorRefConversions) {
    // A worked case: 0x070809 is red 9, green 8, blue 7. In 565 that becomes 9 >> 3 = 1, 8 >> 2 =
    // 2 and 7 >> 3 = 0, raw 0x0840; back come red 8, green 8, blue 0, or 0x000808. The lost low
    // bits stay zero, so white returns as 0xF8FCF8. A caller can't expect a round trip to be exact
    // in 16 bits.
    struct Case {
        PixelFormat format;
        uint32_t colorRef, raw, back;
    } cases[] = {
        // 0x00BBGGRR: channels truncated to the format's bits and shifted back up.
        {Format565(), 0xFFFFFF, 0xFFFF, 0xF8FCF8},
        {Format565(), 0x0000FF, 0xF800, 0x0000F8},
        {Format565(), 0x00FF00, 0x07E0, 0x00FC00},
        {Format565(), 0xFF0000, 0x001F, 0xF80000},
        {Format565(), 0x070809, 0x0840, 0x000808},
        {Format565(), 0x000000, 0x0000, 0x000000},
        {Format555(), 0xFFFFFF, 0x7FFF, 0xF8F8F8},
        {Format555(), 0x0000FF, 0x7C00, 0x0000F8},
        {Format555(), 0x00FF00, 0x03E0, 0x00F800},
        {Format555(), 0x070809, 0x0420, 0x000808},
        {Format24(), 0x332211, 0x112233, 0x332211},
        {Format24(), 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Format32(), 0x332211, 0x112233, 0x332211},
        {Format32(), 0x0000FF, 0xFF0000, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.bitsPerPixel << "/" << std::hex << c.format.rMask
                                        << " colour " << c.colorRef);
        EXPECT_EQ(RawFromColorRef(c.format, c.colorRef), c.raw);
        EXPECT_EQ(ColorRefFromRaw(c.format, c.raw), c.back);
    }
    // A 32-bit raw value's unused top byte does not leak into the colour.
    EXPECT_EQ(ColorRefFromRaw(Format32(), 0xAB112233), 0x332211u);
}

TEST_F(SurfaceTest, CreateAlignsRowsAndRefusesBadSizes) {
    for (const PixelFormat& f : kFormats) {
        // The odd widths give rows that don't end on a 16-byte boundary by themselves: 7 pixels of
        // 24 bits take 21 bytes, so the pitch has to be at least 32.
        for (int w : {1, 7, 33, 800}) {
            SurfacePtr s = Make(w, 3, f);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->pitch % 16, 0);
            EXPECT_GE(s->pitch, w * f.bitsPerPixel / 8);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(s->pixels) % 16, 0u);
            EXPECT_FALSE(s->primary);
        }
    }
    EXPECT_EQ(CreateSurface(0, 10, Format565(), MemoryKind::System), nullptr);
    EXPECT_EQ(CreateSurface(10, -1, Format565(), MemoryKind::System), nullptr);
    // One past the widest accepted surface; the 16384 below is the edge that must still work.
    EXPECT_EQ(CreateSurface(16385, 1, Format565(), MemoryKind::System), nullptr);
    EXPECT_EQ(CreateSurface(4, 4, PixelFormat{8, 0, 0, 0}, MemoryKind::System), nullptr);
    SurfacePtr big = Make(16384, 1, Format565());
    EXPECT_TRUE(big);

    // Arms a single failure. The creation after it succeeds with no ClearAll between them, so the
    // refused call has used the fault up.
    faults::Set("surface.create", 1);
    EXPECT_EQ(CreateSurface(4, 4, Format565(), MemoryKind::Device), nullptr);
    SurfacePtr after = Make(4, 4, Format565());
    EXPECT_TRUE(after);
}

TEST_F(SurfaceTest, ReadWriteRawStayInside) {
    for (const PixelFormat& f : kFormats) {
        SurfacePtr s = Make(3, 2, f);
        // The far corner is the last valid pixel, where an error in the row or pixel offset would
        // be most likely to fall outside the surface.
        WriteRaw(s.get(), 2, 1, 0xFFFFFFFF & Bits(f));
        WriteRaw(s.get(), 3, 0, 1);   // outside: ignored
        WriteRaw(s.get(), -1, 0, 1);  // outside: ignored
        EXPECT_EQ(ReadRaw(s.get(), 2, 1), Bits(f));
        EXPECT_EQ(ReadRaw(s.get(), 3, 0), 0u);
        EXPECT_EQ(ReadRaw(s.get(), 0, 2), 0u);
        // Counting over the whole surface catches a stray write that landed elsewhere: with
        // tightly packed rows, (3, 0) would be the same place as (0, 1). It relies on a new
        // surface reading as zeros.
        int nonzero = 0;
        for (uint32_t v : Pixels(s.get())) nonzero += v != 0;
        EXPECT_EQ(nonzero, 1);
    }
}

TEST_F(SurfaceTest, LockProtocol) {
    SurfacePtr s = Make(5, 4, Format565());
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(Lock(s.get(), &bits, &pitch), DD_OK);
    EXPECT_EQ(bits, s->pixels);
    EXPECT_EQ(pitch, s->pitch);
    // The refused second lock must leave the first one in force, which the Unlock after it shows
    // by succeeding once and only once.
    EXPECT_EQ(Lock(s.get(), &bits, &pitch), DDERR_SURFACEBUSY);
    EXPECT_EQ(Unlock(s.get()), DD_OK);
    EXPECT_EQ(Unlock(s.get()), DDERR_NOTLOCKED);

    // Set by hand to put the surface in the state of having its device context handed out. That
    // excludes a lock just as another lock does.
    s->dcOut = true;
    EXPECT_EQ(Lock(s.get(), &bits, &pitch), DDERR_SURFACEBUSY);
    s->dcOut = false;

    // The surface is unlocked at this point, so the refusal comes from the loss alone. Restore
    // clears the lost state, and the lock that then succeeds shows that the refused one left
    // nothing pending.
    MarkAllLostForTest();
    EXPECT_TRUE(IsLost(s.get()));
    EXPECT_EQ(Lock(s.get(), &bits, &pitch), DDERR_SURFACELOST);
    EXPECT_EQ(Restore(s.get()), DD_OK);
    EXPECT_FALSE(IsLost(s.get()));
    EXPECT_EQ(Lock(s.get(), &bits, &pitch), DD_OK);
    EXPECT_EQ(Unlock(s.get()), DD_OK);
}

TEST_F(SurfaceTest, ColourKeyIsMaskedAndReadBack) {
    SurfacePtr s = Make(2, 2, Format565());
    uint32_t key = 0;
    EXPECT_EQ(GetColorKey(s.get(), &key), DDERR_NOCOLORKEY);
    // Setting a key wider than the pixel is no error: 0x12345678 keeps its low 16 bits, 0x5678.
    // Unmasked, such a key could never equal a 16-bit pixel.
    EXPECT_EQ(SetColorKey(s.get(), 0x12345678), DD_OK);
    EXPECT_EQ(GetColorKey(s.get(), &key), DD_OK);
    EXPECT_EQ(key, 0x5678u);
    SurfacePtr t = Make(2, 2, Format24());
    SetColorKey(t.get(), 0xFFABCDEF);
    GetColorKey(t.get(), &key);
    EXPECT_EQ(key, 0xABCDEFu);
}

TEST_F(SurfaceTest, RefusalsWriteNothing) {
    SurfacePtr dst = Make(20, 10, Format565());
    SurfacePtr src = Make(8, 6, Format565());
    SurfacePtr other = Make(8, 6, Format555());
    std::mt19937 rng(1);
    Randomise(src.get(), rng, 0);
    const Rect whole{0, 0, 8, 6};
    // The destination is still as created while the source holds random pixels, so a copy that
    // slipped through before its refusal would change this snapshot.
    const std::vector<uint32_t> before = Pixels(dst.get());

    // The surfaces are shared by all cases, so each call that sets a flag puts it back before it
    // returns. The edges are exact: an 8 by 6 source at x 13 would end at 21 in a width of 20, and
    // at y 5 it would end at 11 in a height of 10. MarkAllLostForTest hits every surface, hence
    // the three Restore calls.
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t expect;
    } cases[] = {
        {"fast: source rect past right", [&] { Rect r{0, 0, 9, 6}; return BltFast(dst.get(), 0, 0, src.get(), &r, false); }, DDERR_INVALIDRECT},
        {"fast: source rect negative", [&] { Rect r{-1, 0, 4, 6}; return BltFast(dst.get(), 0, 0, src.get(), &r, false); }, DDERR_INVALIDRECT},
        {"fast: source rect inverted", [&] { Rect r{5, 0, 4, 6}; return BltFast(dst.get(), 0, 0, src.get(), &r, false); }, DDERR_INVALIDRECT},
        {"fast: point left of dst", [&] { return BltFast(dst.get(), -1, 0, src.get(), &whole, true); }, DDERR_INVALIDRECT},
        {"fast: past dst right", [&] { return BltFast(dst.get(), 13, 0, src.get(), &whole, false); }, DDERR_INVALIDRECT},
        {"fast: past dst bottom", [&] { return BltFast(dst.get(), 0, 5, src.get(), &whole, false); }, DDERR_INVALIDRECT},
        {"fast: huge point", [&] { return BltFast(dst.get(), 0x7FFFFFF0, 0, src.get(), &whole, false); }, DDERR_INVALIDRECT},
        {"blt: dst rect past bottom", [&] { Rect d{0, 0, 20, 11}; return Blt(dst.get(), &d, src.get(), nullptr, false); }, DDERR_INVALIDRECT},
        {"blt: dst rect inverted", [&] { Rect d{0, 5, 20, 4}; return Blt(dst.get(), &d, src.get(), nullptr, false); }, DDERR_INVALIDRECT},
        {"blt: src rect past bottom", [&] { Rect r{0, 0, 8, 7}; return Blt(dst.get(), nullptr, src.get(), &r, false); }, DDERR_INVALIDRECT},
        {"fill: past right", [&] { Rect r{10, 0, 21, 1}; return BltFill(dst.get(), &r, 0xFFFF); }, DDERR_INVALIDRECT},
        {"fill: negative top", [&] { Rect r{0, -1, 1, 1}; return BltFill(dst.get(), &r, 0xFFFF); }, DDERR_INVALIDRECT},
        {"format mismatch", [&] { return BltFast(dst.get(), 0, 0, other.get(), nullptr, false); }, DDERR_INVALIDPIXELFORMAT},
        {"src locked", [&] { src->locked = true; int32_t rc = BltFast(dst.get(), 0, 0, src.get(), nullptr, false); src->locked = false; return rc; }, DDERR_SURFACEBUSY},
        {"dst locked", [&] { dst->locked = true; int32_t rc = Blt(dst.get(), nullptr, src.get(), nullptr, false); dst->locked = false; return rc; }, DDERR_SURFACEBUSY},
        {"dst dc out", [&] { dst->dcOut = true; int32_t rc = BltFast(dst.get(), 0, 0, src.get(), nullptr, true); dst->dcOut = false; return rc; }, DDERR_SURFACEBUSY},
        {"src dc out", [&] { src->dcOut = true; int32_t rc = Blt(dst.get(), nullptr, src.get(), nullptr, true); src->dcOut = false; return rc; }, DDERR_SURFACEBUSY},
        {"fill locked", [&] { dst->locked = true; int32_t rc = BltFill(dst.get(), nullptr, 1); dst->locked = false; return rc; }, DDERR_SURFACEBUSY},
        {"fill dc out", [&] { dst->dcOut = true; int32_t rc = BltFill(dst.get(), nullptr, 1); dst->dcOut = false; return rc; }, DDERR_SURFACEBUSY},
        {"src lost", [&] { src->lost = true; int32_t rc = BltFast(dst.get(), 0, 0, src.get(), nullptr, false); src->lost = false; return rc; }, DDERR_SURFACELOST},
        {"dst lost", [&] { MarkAllLostForTest(); int32_t rc = Blt(dst.get(), nullptr, src.get(), nullptr, false); Restore(dst.get()); Restore(src.get()); Restore(other.get()); return rc; }, DDERR_SURFACELOST},
        {"fill lost", [&] { dst->lost = true; int32_t rc = BltFill(dst.get(), nullptr, 1); dst->lost = false; return rc; }, DDERR_SURFACELOST},
        {"lost wins over busy", [&] { src->lost = true; dst->locked = true; int32_t rc = BltFast(dst.get(), 0, 0, src.get(), nullptr, false); src->lost = false; dst->locked = false; return rc; }, DDERR_SURFACELOST},
        {"null source", [&] { return BltFast(dst.get(), 0, 0, nullptr, nullptr, false); }, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.expect);
        // Checked after each case and not once at the end, so a partial write is reported under
        // the name of the call that made it.
        EXPECT_EQ(Pixels(dst.get()), before);
    }
    // The same calls go through once the surfaces are free and the rectangles fit.
    EXPECT_EQ(BltFast(dst.get(), 12, 4, src.get(), &whole, false), DD_OK);
    // Without this the snapshot comparisons would prove little, as they would also hold if the
    // blitter never wrote anything.
    EXPECT_NE(Pixels(dst.get()), before);
}

TEST_F(SurfaceTest, FastBlitKeyedAndOpaqueMatchReference) {
    std::mt19937 rng(7);
    for (const PixelFormat& f : kFormats) {
        // Full red and blue without green, which is 0xF81F in 565 and 0x7C1F in 555. The key has
        // to be a raw value of the format, since it is compared with raw pixels.
        const uint32_t key = RawFromColorRef(f, 0x00FF00FF);
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message() << f.bitsPerPixel << " keyed " << keyed);
            SurfacePtr src = Make(37, 11, f), dst = Make(50, 20, f), ref = Make(50, 20, f);
            Randomise(src.get(), rng, key);
            Randomise(dst.get(), rng, 0);
            SetColorKey(src.get(), key);
            // The reference starts with the destination's own random pixels. Those outside the
            // rectangle, and those under key-coloured source pixels, must then survive the copy to
            // compare equal.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 50; ++x) WriteRaw(ref.get(), x, y, ReadRaw(dst.get(), x, y));
            // 33 by 9 pixels, starting off the left edge and going to column 5, so that source and
            // destination rows begin at different offsets and the odd width leaves a remainder
            // after whole vectors.
            const Rect sr{3, 2, 36, 11};
            ASSERT_EQ(BltFast(dst.get(), 5, 7, src.get(), &sr, keyed), DD_OK);
            ReferenceBlt(ref.get(), Rect{5, 7, 38, 16}, Pixels(src.get()), 37, sr, keyed, key);
            EXPECT_EQ(Pixels(dst.get()), Pixels(ref.get()));
        }
    }
}

TEST_F(SurfaceTest, KeyWithoutColourKeyCopiesOpaque) {
    SurfacePtr src = Make(4, 1, Format565()), dst = Make(4, 1, Format565());
    // The new source is all zeros. If a missing key were taken for a key of 0, nothing would be
    // copied and 0x1234 would remain; instead the keyed flag is neither refused nor given any
    // effect.
    BltFill(dst.get(), nullptr, 0x1234);
    ASSERT_EQ(BltFast(dst.get(), 0, 0, src.get(), nullptr, true), DD_OK);
    EXPECT_EQ(Pixels(dst.get()), std::vector<uint32_t>(4, 0));
}

// A 32-bit pixel whose unused top byte is set is still the key colour, on the
// fast, the same-size and the stretching path alike.
TEST_F(SurfaceTest, Keyed32BitIgnoresTheTopByteOnEveryPath) {
    SurfacePtr src = Make(2, 1, Format32());
    SetColorKey(src.get(), 0x00FF00FF);
    WriteRaw(src.get(), 0, 0, 0xABFF00FF);
    // Its top byte is set as well, to show that the byte is ignored only in the comparison: the
    // copied pixel must arrive as 0xCD123456, unmasked.
    WriteRaw(src.get(), 1, 0, 0xCD123456);
    // The key pixel is on the left. Stretched from 2 by 1 to 4 by 2, columns 0 and 1 read source
    // column 0 and are skipped, while columns 2 and 3 read column 1, so the drawn part starts at
    // 2.
    struct Case {
        const char* what;
        std::function<int32_t(Surface*)> blit;
        Rect drawn;  // where the opaque pixel lands; left of it stays untouched
    } cases[] = {
        {"fast", [&](Surface* d) { return BltFast(d, 0, 0, src.get(), nullptr, true); }, {1, 0, 2, 1}},
        {"same size", [&](Surface* d) { Rect r{0, 0, 2, 1}; return Blt(d, &r, src.get(), nullptr, true); }, {1, 0, 2, 1}},
        {"stretched", [&](Surface* d) { Rect r{0, 0, 4, 2}; return Blt(d, &r, src.get(), nullptr, true); }, {2, 0, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePtr dst = Make(4, 2, Format32());
        // The background 1 is neither the key nor the drawn value, so an untouched pixel can't be
        // mistaken for a copied one.
        BltFill(dst.get(), nullptr, 1);
        ASSERT_EQ(c.blit(dst.get()), DD_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool drawn = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
                EXPECT_EQ(ReadRaw(dst.get(), x, y), drawn ? 0xCD123456u : 1u) << x << "," << y;
            }
    }
}

TEST_F(SurfaceTest, StretchMatchesNearestNeighbour) {
    std::mt19937 rng(3);
    // In the smaller case 8 columns go into 4, so dx * 8 / 4 picks source columns 0, 2, 4 and 6.
    // The odd one stretches 7 by 3 into 19 by 11, where source pixels repeat an uneven number of
    // times and a rounding different from the reference's shows.
    struct Case {
        Rect dr, sr;
    } cases[] = {
        {{0, 0, 16, 12}, {0, 0, 8, 6}},    // twice as large
        {{2, 1, 6, 4}, {0, 0, 8, 6}},      // smaller
        {{1, 2, 20, 13}, {1, 1, 8, 4}},    // odd factors
        {{0, 0, 20, 1}, {3, 3, 4, 4}},     // one pixel spread into a row
    };
    for (const PixelFormat& f : kFormats) {
        const uint32_t key = RawFromColorRef(f, 0);
        for (const Case& c : cases)
            for (bool keyed : {false, true}) {
                SCOPED_TRACE(testing::Message() << f.bitsPerPixel << " dst " << c.dr.right << "x"
                                                << c.dr.bottom << " keyed " << keyed);
                SurfacePtr src = Make(8, 6, f), dst = Make(20, 13, f), ref = Make(20, 13, f);
                Randomise(src.get(), rng, key);
                SetColorKey(src.get(), key);
                // Both surfaces start from the same value, and it differs from the key 0. A key
                // pixel wrongly copied would leave a 0 where the reference still has 1.
                BltFill(dst.get(), nullptr, 1);
                BltFill(ref.get(), nullptr, 1);
                ASSERT_EQ(Blt(dst.get(), &c.dr, src.get(), &c.sr, keyed), DD_OK);
                ReferenceBlt(ref.get(), c.dr, Pixels(src.get()), 8, c.sr, keyed, key);
                EXPECT_EQ(Pixels(dst.get()), Pixels(ref.get()));
            }
    }
}

TEST_F(SurfaceTest, FillTouchesOnlyItsRectangle) {
    for (const PixelFormat& f : kFormats) {
        SCOPED_TRACE(f.bitsPerPixel);
        // An inner block, the whole surface, one full row, the last column alone, and an empty
        // rectangle. The empty one must return DD_OK and write nothing, unlike an inverted one,
        // which is refused.
        for (Rect r : {Rect{1, 1, 30, 4}, Rect{0, 0, 33, 5}, Rect{0, 2, 33, 3}, Rect{32, 0, 33, 5},
                       Rect{4, 4, 4, 5}}) {
            SurfacePtr s = Make(33, 5, f);
            BltFill(s.get(), nullptr, 0x0101);
            // Comes to 0xCDEF in 16 bits and 0xABCDEF in the wider formats. The call below sets
            // the bits above the format too, passing 0xFFFFCDEF for 16 bits; in 32 bits there are
            // none to set.
            const uint32_t value = 0xFFFFFFFF & Bits(f) & 0x00ABCDEF;
            // Bits above the format are dropped.
            ASSERT_EQ(BltFill(s.get(), &r, ~Bits(f) | value), DD_OK);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 33; ++x) {
                    const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    ASSERT_EQ(ReadRaw(s.get(), x, y), in ? value : 0x0101u) << x << "," << y;
                }
        }
    }
}

TEST_F(SurfaceTest, OverlappingCopiesWithinOneSurface) {
    std::mt19937 rng(11);
    // Each shift makes some copying order overwrite pixels before they are read. Moving right by 3
    // from left to right, pixel 0 lands on pixel 3 before pixel 3 has been copied to 6; moving
    // down has the same hazard between rows, and left and up have it in the opposite order.
    struct Case {
        int x, y;
        Rect sr;
        Rect dr;  // for stretching: a different size
    } cases[] = {
        {3, 0, {0, 0, 20, 10}, {}},   // right along the same rows
        {0, 0, {3, 0, 23, 10}, {}},   // left
        {0, 2, {0, 0, 20, 10}, {}},   // down
        {1, 0, {0, 2, 20, 12}, {}},   // up and right
        {2, 3, {1, 1, 25, 11}, {}},   // down-right, odd width
        {0, 0, {0, 0, 10, 6}, {2, 1, 22, 13}},  // stretching into itself
    };
    for (const PixelFormat& f : kFormats) {
        const uint32_t key = 0;
        for (const Case& c : cases)
            for (bool keyed : {false, true}) {
                SCOPED_TRACE(testing::Message() << f.bitsPerPixel << " to " << c.x << "," << c.y
                                                << " keyed " << keyed);
                SurfacePtr s = Make(27, 14, f), ref = Make(27, 14, f);
                Randomise(s.get(), rng, key);
                SetColorKey(s.get(), key);
                // Must be taken before the blit. Source and destination are one surface, so
                // afterwards the original pixels are gone and the reference would read its own
                // result.
                const std::vector<uint32_t> snapshot = Pixels(s.get());
                for (int y = 0; y < 14; ++y)
                    for (int x = 0; x < 27; ++x) WriteRaw(ref.get(), x, y, ReadRaw(s.get(), x, y));
                // The cases that only shift leave dr empty, so its right edge is 0 and the target
                // is worked out from the point and the source size. For (2, 3) and {1, 1, 25, 11}
                // that gives {2, 3, 26, 13}, just inside the 27 by 14 surface.
                const bool stretch = c.dr.right != 0;
                const Rect dr = stretch ? c.dr
                                        : Rect{c.x, c.y, c.x + c.sr.right - c.sr.left,
                                               c.y + c.sr.bottom - c.sr.top};
                if (stretch)
                    ASSERT_EQ(Blt(s.get(), &dr, s.get(), &c.sr, keyed), DD_OK);
                else
                    ASSERT_EQ(BltFast(s.get(), c.x, c.y, s.get(), &c.sr, keyed), DD_OK);
                ReferenceBlt(ref.get(), dr, snapshot, 27, c.sr, keyed, key);
                EXPECT_EQ(Pixels(s.get()), Pixels(ref.get()));
            }
    }
}

TEST_F(SurfaceTest, BlitToPrimaryPresentsTheSourceRectangle) {
    ASSERT_TRUE(platform::Init());
    SurfacePtr primary(CreatePrimarySurface(8, 4, Format565()));
    SurfacePtr back = Make(8, 4, Format565());
    ASSERT_TRUE(primary && primary->primary);
    BltFill(back.get(), nullptr, 0xF800);
    // Later checks use the difference from this count, so presents made before this point don't
    // matter.
    const uint64_t before = PresentCount();
    const Rect client{100, 200, 108, 204};  // screen coordinates: the position is ignored
    EXPECT_EQ(Blt(primary.get(), &client, back.get(), nullptr, false), DD_OK);
    EXPECT_EQ(PresentCount(), before + 1);
    const headless::Frame& frame = headless::LastFrame();
    ASSERT_EQ(frame.width, 8);
    ASSERT_EQ(frame.height, 4);
    // The 5-bit red is widened to the full 0xFF in the presented frame, whereas ColorRefFromRaw
    // gives 0xF8 for the same pixel. Red is in the high byte here, not in the low one as in a
    // colour reference.
    EXPECT_EQ(frame.rgb[0], 0xFF0000u);

    const Rect part{0, 0, 4, 2};
    EXPECT_EQ(BltFast(primary.get(), 0, 0, back.get(), &part, false), DD_OK);
    EXPECT_EQ(PresentCount(), before + 2);
    // The frame takes the size of the source rectangle and not of the primary surface, so a
    // partial copy presents a frame 4 pixels wide.
    EXPECT_EQ(headless::LastFrame().width, 4);
    // A busy back buffer presents nothing.
    back->locked = true;
    EXPECT_EQ(Blt(primary.get(), &client, back.get(), nullptr, false), DDERR_SURFACEBUSY);
    back->locked = false;
    EXPECT_EQ(PresentCount(), before + 2);
}

// ---- vector kernels against the scalar references -----------------------------

// Runs a keyed rectangle kernel and its reference on the same random blocks:
// every width from 0 to 801, unaligned starts, one row and several rows with
// pitches wider than the rows. Pixels before and between the rows are guard
// values that must come through untouched; the buffers end with the block's
// last pixel, so a read or write past it shows in the sanitizer build.
template <typename Pixel, typename Fn>
void CheckKeyedRects(const std::vector<Fn>& fast, Fn reference, std::mt19937& rng,
                     const std::function<Pixel(Pixel key)>& keyLike, Pixel key) {
    // Running through every width reaches each possible remainder after whole vectors, at each
    // kernel's vector size. Width 0 is included and must touch nothing.
    for (size_t w = 0; w <= 801; ++w)
        for (size_t offset : {0, 1, 3})
            for (size_t h : {1, 5}) {
                SCOPED_TRACE(testing::Message() << "w " << w << " offset " << offset << " h " << h);
                // Different pitches for source and destination, both wider than a row.
                const size_t srcStride = w + offset + 1 + rng() % 9, dstStride = w + offset + 2 + rng() % 9;
                // The last row gets no padding. With w 4, offset 1, h 5 and a stride of 8, that
                // makes 1 + 8 * 4 + 4 = 37 pixels, ending exactly with the last one of the block.
                std::vector<Pixel> src(offset + srcStride * (h - 1) + w), dst(offset + dstStride * (h - 1) + w);
                // About a third of the source matches the key. keyLike lets the caller vary bits
                // that the comparison must ignore, which passing the plain key would not test.
                for (auto& v : src) v = rng() % 3 ? static_cast<Pixel>(rng()) : keyLike(key);
                for (auto& v : dst) v = static_cast<Pixel>(rng());
                std::vector<Pixel> want = dst;
                // Strides are counted in pixels here but the kernels take them in bytes, hence the
                // sizeof. The offset shifts the start by whole pixels, which is enough to leave
                // vector alignment.
                reference(reinterpret_cast<uint8_t*>(want.data() + offset), dstStride * sizeof(Pixel),
                          reinterpret_cast<const uint8_t*>(src.data() + offset), srcStride * sizeof(Pixel),
                          w, h, key);
                for (auto fn : fast) {
                    // Each kernel starts from a fresh copy of the destination. Writing over an
                    // earlier result would hide pixels that this kernel failed to copy.
                    std::vector<Pixel> got = dst;
                    fn(reinterpret_cast<uint8_t*>(got.data() + offset), dstStride * sizeof(Pixel),
                       reinterpret_cast<const uint8_t*>(src.data() + offset), srcStride * sizeof(Pixel), w,
                       h, key);
                    ASSERT_EQ(got, want);
                }
            }
}

TEST(BlitKernels, KeyedRectsMatchScalarOnRandomData) {
    std::mt19937 rng(5);
    std::vector<blit::KeyRect16Fn> fast16 = {blit::sse2::KeyRect16};
    std::vector<blit::KeyRect32Fn> fast32 = {blit::sse2::KeyRect32};
    // The wider forms may run only where the processor has their instructions; calling them
    // elsewhere would end the process with an illegal instruction.
    if (platform::cpu::Has(platform::cpu::Simd::Avx2)) {
        fast16.push_back(blit::avx2::KeyRect16);
        fast32.push_back(blit::avx2::KeyRect32);
    }
    if (platform::cpu::Has(platform::cpu::Simd::Avx512)) {
        fast16.push_back(blit::avx512::KeyRect16);
        fast32.push_back(blit::avx512::KeyRect32);
    }
    // The form the dispatcher hands out is tested too. It may be one already in the list, but this
    // also covers the choice that callers get.
    fast16.push_back(blit::KeyRect16());
    fast32.push_back(blit::KeyRect32());
    const uint16_t key16 = static_cast<uint16_t>(rng());
    CheckKeyedRects<uint16_t>(fast16, blit::KeyRect16Scalar, rng, [](uint16_t k) { return k; }, key16);
    // 32 bits: the top byte differs between key and pixel and must not matter.
    const uint32_t key32 = (rng() & 0xFFFFFF) | 0xFF000000;
    // The key has a top byte of 0xFF while key-like pixels get a random one, so most of them
    // differ from the key as whole values and must still be skipped.
    CheckKeyedRects<uint32_t>(fast32, blit::KeyRect32Scalar, rng,
                              [&rng](uint32_t k) { return (k & 0xFFFFFF) | (rng() & 0xFF000000); }, key32);
}

// ---- the processor question ----

TEST(ProcessorLevel, TheSettingOnlyLowersAndUnknownValuesAreIgnored) {
    using cpu::Simd;
    // A setting above the processor's level is understood but has no effect: Sse2 with "avx2"
    // stays Sse2 and is known. Names must match exactly, so "AVX2" and "sse2 " with its space are
    // unknown and leave the level alone. An unset or empty value counts as known, so it gives no
    // cause for a warning.
    const struct {
        Simd processor;
        const char* value;
        Simd level;
        bool known;
    } cases[] = {
        {Simd::Avx2, nullptr, Simd::Avx2, true},   {Simd::Avx2, "", Simd::Avx2, true},
        {Simd::Avx2, "sse2", Simd::Sse2, true},    {Simd::Avx2, "scalar", Simd::Scalar, true},
        {Simd::Sse2, "avx2", Simd::Sse2, true},    {Simd::Scalar, "sse2", Simd::Scalar, true},
        {Simd::Avx2, "AVX2", Simd::Avx2, false},   {Simd::Sse2, "sse", Simd::Sse2, false},
        {Simd::Avx2, "sse2 ", Simd::Avx2, false},
        {Simd::Avx512, nullptr, Simd::Avx512, true}, {Simd::Avx512, "avx2", Simd::Avx2, true},
        {Simd::Avx512, "sse2", Simd::Sse2, true},    {Simd::Avx2, "avx512", Simd::Avx2, true},
        {Simd::Sse2, "avx512", Simd::Sse2, true},    {Simd::Avx512, "avx512bw", Simd::Avx512, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that forgets to write it fails
        // the check.
        bool known = !c.known;
        EXPECT_EQ(cpu::Lowered(c.processor, c.value, &known), c.level) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(known, c.known) << (c.value ? c.value : "(unset)");
    }
}

// The level reported is the one the build's bodies run: SSE2 wherever its
// intrinsics are compiled in (every x86 build, a wasm build with SIMD), AVX2
// only where its bodies exist.
TEST(ProcessorLevel, TheReportedLevelIsWhatTheBuildsBodiesRun) {
    using cpu::Simd;
    if (const char* v = std::getenv("OX_SIMD"); v && *v) GTEST_SKIP() << "OX_SIMD lowers the level here";
    const Simd available = cpu::Available();
    // Compares two truth values, so it checks both directions: a build with the intrinsics must
    // report at least SSE2, and one without them must stay below it.
    EXPECT_EQ(available >= Simd::Sse2, OX_SSE2_INTRINSICS == 1) << cpu::NameOf(available);
    if (!OX_AVX2_INTRINSICS) {
        EXPECT_NE(available, Simd::Avx2);
    }
}

#if GTEST_HAS_DEATH_TEST
TEST(ProcessorLevel, AnUnknownSettingIsReportedOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, which has not read it yet
    // The child asks for the level three times. The pattern is anchored at both ends, so a second
    // warning would break the match, and exit code 0 tells that all three answers agreed. The
    // variable is set in the child only and doesn't affect the other tests.
    EXPECT_EXIT(
        {
            setenv("OX_SIMD", "wide", 1);
            const cpu::Simd first = cpu::Available();
            std::exit(cpu::Available() == first && cpu::Level() == first ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^OX_SIMD=wide is not scalar, sse2, avx2 or avx512; ignored\n$");
}
#endif

TEST(ProcessorLevel, TheTestLimitLowersEveryDispatchAndLiftsAgain) {
    using cpu::Simd;
    const Simd available = cpu::Available();
    // Indexed by the numeric value of Simd, so the order must follow the enumeration: scalar,
    // SSE2, AVX2, AVX-512. A new level needs its entry at the matching place.
    const blit::KeyRect16Fn forms[] = {blit::KeyRect16Scalar, blit::sse2::KeyRect16, blit::avx2::KeyRect16,
                                       blit::avx512::KeyRect16};
    for (Simd limit : {Simd::Scalar, Simd::Sse2, Simd::Avx2, Simd::Avx512}) {
        cpu::LimitSimdForTest(limit);
        const Simd level = cpu::Level();
        // The limit can only lower. On an AVX2 machine a limit of Avx512 gives Avx2, and one of
        // Sse2 gives Sse2.
        EXPECT_EQ(level, limit < available ? limit : available);
        // The limit acts on Level alone. Available keeps reporting what the machine and build
        // offer, which is how the limit can be lifted again.
        EXPECT_EQ(cpu::Available(), available);
        EXPECT_EQ(blit::KeyRect16(), forms[static_cast<int>(level)]) << cpu::NameOf(level);
        // A family with no form of its own at the widest level runs its AVX2 form there.
        EXPECT_EQ(blit::Fill16(), level == Simd::Scalar ? blit::Fill16Scalar
                                  : level == Simd::Sse2 ? blit::sse2::Fill16
                                                        : blit::avx2::Fill16);
    }
    // The limit outlives the test, so it has to be lifted for those that follow. The loop uses
    // EXPECT and not ASSERT, so a failure there doesn't skip this line.
    cpu::LimitSimdForTest(cpu::kWidest);
    EXPECT_EQ(cpu::Level(), available);
}

// The level is what the identification bits and the operating system's
// saved register states together allow: a set whose registers the OS does
// not save on a switch of tasks is as absent as one the processor lacks.
TEST(ProcessorLevel, TheLevelNeedsTheInstructionsAndTheSavedState) {
    using cpu::Simd;
    // Bit positions as the processor's CPUID instruction reports them: SSE2 in EDX and OSXSAVE and
    // AVX in ECX of leaf 1, the rest in EBX of leaf 7.
    constexpr uint32_t sse2 = 1u << 26, osxsave = 1u << 27, avx = 1u << 28;
    constexpr uint32_t avx2 = 1u << 5, f = 1u << 16, bw = 1u << 30, vl = 1u << 31;
    constexpr uint32_t ecx = osxsave | avx, all512 = avx2 | f | bw | vl;
    // The last number of each id is the mask of register states the system saves. 0x7 includes YMM
    // through bit 2, which 0x3 lacks. 0xE7 adds bits 5, 6 and 7 for the opmasks, the upper halves
    // of ZMM0-15 and ZMM16-31; 0xC7, 0xA7 and 0x67 each drop one of these, and the level falls to
    // AVX2. Further bits, as in 0x2FF, do no harm.
    const struct {
        const char* what;
        cpu::Identification id;
        Simd level;
    } cases[] = {
        {"nothing", {0, 0, 0, 0}, Simd::Scalar},
        {"SSE2 only", {sse2, 0, 0, 0}, Simd::Sse2},
        {"AVX2, YMM saved", {sse2, ecx, avx2, 0x7}, Simd::Avx2},
        {"AVX2 without OSXSAVE", {sse2, avx, avx2, 0x7}, Simd::Sse2},
        {"AVX2 without AVX", {sse2, osxsave, avx2, 0x7}, Simd::Sse2},
        {"AVX2, YMM not saved", {sse2, ecx, avx2, 0x3}, Simd::Sse2},
        {"AVX-512, all saved", {sse2, ecx, all512, 0xE7}, Simd::Avx512},
        {"AVX-512 and more state", {sse2, ecx, all512, 0x2FF}, Simd::Avx512},
        {"AVX-512 without BW", {sse2, ecx, avx2 | f | vl, 0xE7}, Simd::Avx2},
        {"AVX-512 without VL", {sse2, ecx, avx2 | f | bw, 0xE7}, Simd::Avx2},
        {"AVX-512 without F", {sse2, ecx, avx2 | bw | vl, 0xE7}, Simd::Avx2},
        {"opmask not saved", {sse2, ecx, all512, 0xC7}, Simd::Avx2},
        {"upper ZMM0-15 not saved", {sse2, ecx, all512, 0xA7}, Simd::Avx2},
        {"ZMM16-31 not saved", {sse2, ecx, all512, 0x67}, Simd::Avx2},
        {"AVX-512 without OSXSAVE", {sse2, avx, all512, 0xE7}, Simd::Sse2},
        {"AVX-512 bits, no SSE2", {0, ecx, all512, 0xE7}, Simd::Scalar},
    };
    // The levels build on each other, so a gap low down wins over anything above it: without the
    // SSE2 bit even a full AVX-512 set gives Scalar.
    for (const auto& c : cases) EXPECT_EQ(cpu::LevelOf(c.id), c.level) << c.what;
}

TEST(BlitKernels, FillsMatchScalarOnOddWidths) {
    // Every length up to 100, then steps of 13 from 113 to 191, to cover the remainders closely
    // and longer runs cheaply.
    for (size_t n = 0; n <= 200; n += (n < 100 ? 1 : 13))
        for (size_t offset : {0, 1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " offset " << offset);
            // The elements before the offset and the two after the run keep the value 7, and
            // comparing whole vectors shows a fill that starts early or runs over.
            std::vector<uint16_t> a16(n + offset + 2, 7), b16 = a16;
            blit::Fill16Scalar(a16.data() + offset, n, 0xBEEF);
            blit::sse2::Fill16(b16.data() + offset, n, 0xBEEF);
            EXPECT_EQ(a16, b16);
            if (platform::cpu::Has(platform::cpu::Simd::Avx2)) {
                std::vector<uint16_t> c16(n + offset + 2, 7);
                blit::avx2::Fill16(c16.data() + offset, n, 0xBEEF);
                EXPECT_EQ(a16, c16);
            }
            std::vector<uint32_t> a32(n + offset + 2, 7), b32 = a32;
            blit::Fill32Scalar(a32.data() + offset, n, 0xDEADBEEF);
            blit::sse2::Fill32(b32.data() + offset, n, 0xDEADBEEF);
            EXPECT_EQ(a32, b32);
            if (platform::cpu::Has(platform::cpu::Simd::Avx2)) {
                std::vector<uint32_t> c32(n + offset + 2, 7);
                blit::avx2::Fill32(c32.data() + offset, n, 0xDEADBEEF);
                EXPECT_EQ(a32, c32);
            }
            // The 24-bit fill is checked against bytes written by hand. The buffer is in bytes, so
            // offsets and lengths are tripled, and the low byte comes first: 0x123456 is stored as
            // 56, 34, 12.
            std::vector<uint8_t> c24(3 * (n + offset + 2), 7), d24 = c24;
            blit::Fill24(c24.data() + 3 * offset, n, 0x123456);
            for (size_t i = 0; i < n; ++i) {
                d24[3 * (offset + i)] = 0x56;
                d24[3 * (offset + i) + 1] = 0x34;
                d24[3 * (offset + i) + 2] = 0x12;
            }
            EXPECT_EQ(c24, d24);
        }
}

// The copy of whole blocks: exactly n bytes, whatever the size about the
// string copy's threshold and the alignment, through the string copy itself
// and through the choice every opaque copy of a whole surface makes.
TEST(BlitKernels, ByteCopiesMoveExactlyTheirBytes) {
    const size_t t = blit::kStringCopyFrom;
    std::mt19937 rng(11);
    // The sizes just below, at and just above the threshold take both sides of the choice
    // CopyBytes makes, and 3 * t + 7 gives a long copy that is no round number of blocks.
    for (size_t n : {size_t{0}, size_t{1}, size_t{31}, t - 1, t, t + 1, 3 * t + 7, size_t{960000}})
        for (size_t offset : {0, 1, 3, 32})
            for (auto copy : {&blit::StringCopy, &blit::CopyBytes}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " offset " << offset
                                                << (copy == &blit::StringCopy ? " string copy" : " chosen"));
                // The 64 spare bytes hold the largest offset, 32, and still leave 32 bytes of 0xA5
                // behind the copy, so a write past the end shows up as a difference.
                std::vector<uint8_t> src(n + 64), dst(n + 64, 0xA5);
                for (auto& b : src) b = static_cast<uint8_t>(rng());
                std::vector<uint8_t> want = dst;
                // The source starts at byte 5 for every destination offset, so the two sides have
                // different alignments and a kernel can't rely on both being aligned together.
                std::memcpy(want.data() + offset, src.data() + 5, n);
                copy(dst.data() + offset, src.data() + 5, n);
                EXPECT_EQ(dst, want);
            }
}

// An opaque copy of a whole surface onto another of the same pitch is one
// block copy (below and above the string copy's threshold); a copy of part of
// one goes row by row. Each copies exactly its rectangle.
TEST_F(SurfaceTest, OpaqueCopiesOfWholeSurfacesAndOfTheirPartsCopyTheirRectangle) {
    std::mt19937 rng(5);
    // Small and large totals, with rows that fill their pitch and rows that don't: 3 pixels of 24
    // bits use 9 bytes of a pitch of at least 16, so a block copy of the surface also runs across
    // padding.
    const int sizes[][2] = {{16, 2}, {3, 40}, {64, 600}, {800, 48}};
    for (const PixelFormat& f : kFormats)
        for (const auto& size : sizes)
            for (bool whole : {true, false}) {
                const int w = size[0], h = size[1];
                SCOPED_TRACE(testing::Message() << f.bitsPerPixel << " bits, " << w << " x " << h
                                                << (whole ? ", whole" : ", inner part"));
                SurfacePtr src = Make(w, h, f), dst = Make(w, h, f), ref = Make(w, h, f);
                Randomise(src.get(), rng, 0);
                Randomise(dst.get(), rng, 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) WriteRaw(ref.get(), x, y, ReadRaw(dst.get(), x, y));
                // The inner part leaves a border one pixel wide that must stay as it was. At 16 by
                // 2 it becomes {1, 1, 15, 1}, which has no height, so this also expects an empty
                // copy to return DD_OK and change nothing.
                const Rect sr = whole ? Rect{0, 0, w, h} : Rect{1, 1, w - 1, h - 1};
                ASSERT_EQ(BltFast(dst.get(), sr.left, sr.top, src.get(), whole ? nullptr : &sr, false), DD_OK);
                ReferenceBlt(ref.get(), sr, Pixels(src.get()), w, sr, false, 0);
                EXPECT_EQ(Pixels(dst.get()), Pixels(ref.get()));
            }
}
