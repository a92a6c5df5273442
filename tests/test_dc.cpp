// The drawing context: taking it, pixels, pens, brushes, shapes, inversion,
// stretching, fonts and text, in every surface format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dc/dc_state.h"
#include "platform/dc/font_cache.h"
#include "platform/dc/raster.h"
#include "platform/dc.h"
#include "platform/surface.h"

using namespace platform;

namespace {

// The surface formats most tests loop over; name appears only in failure messages. The first two
// entries are both 16 bits deep, so a test that must tell them apart looks at gMask, not at
// bitsPerPixel.
struct Fmt {
    const char* name;
    PixelFormat format;
};
const Fmt kFormats[] = {{"565", Format565()}, {"555", Format555()}, {"24", Format24()}, {"32", Format32()}};

// A surface filled with one colour, and its context.
struct Canvas {
    // Canvas owns both handles and frees them in its destructor, context first and surface second.
    // It is passed by reference or pointer, since a copy would release the same pair again.
    Surface* s = nullptr;
    Dc* dc = nullptr;
    // fill is a COLORREF, red in the low byte, and is turned into the format's raw value for
    // BltFill. The fill comes before GetDC, while the surface is still free. The default is black,
    // so tests can treat any nonzero pixel as drawn.
    Canvas(int w, int h, const PixelFormat& f = Format32(), uint32_t fill = 0) {
        s = CreateSurface(w, h, f, MemoryKind::System);
        BltFill(s, nullptr, RawFromColorRef(f, fill));
        dc = GetDC(s);
    }
    ~Canvas() {
        if (dc) ReleaseDC(s, dc);
        ReleaseSurface(s);
    }
    // Reads the surface directly while the context is still out, so drawing is checked without
    // relying on GetPixel. Coordinates are passed on unchecked; callers keep them inside the
    // surface.
    uint32_t at(int x, int y) const { return ColorRefFromRaw(s->format, ReadRaw(s, x, y)); }
    // The colour as this format stores it.
    uint32_t stored(uint32_t c) const { return ColorRefFromRaw(s->format, RawFromColorRef(s->format, c)); }
    // Pixels are compared with stored(c), not with c, because narrow formats drop low bits: in 565
    // a request for 0x123456 reads back as 0x103450 and would never equal the colour asked for.
    int count(uint32_t c) const {
        int n = 0;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) n += at(x, y) == stored(c);
        return n;
    }
    // Bounding box of pixels that are not colour c: {x0, y0, x1, y1}, or all -1.
    Rect box(uint32_t c) const {
        // A left of -1 means no pixel has been found. The first hit makes a one-pixel box and
        // later hits widen it; right and bottom are exclusive. Pixels at (3,1) and (1,4) give
        // {3,1,4,2}, then {1,1,4,5}.
        Rect r{-1, -1, -1, -1};
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                if (at(x, y) != stored(c)) {
                    if (r.left < 0) r = Rect{x, y, x + 1, y + 1};
                    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
};

// Builds a LOGFONT-style description and leaves the other fields zero. A positive height asks for
// the cell and a negative one for the em; escapement is in tenths of a degree, counter-clockwise.
// The caller owns the result and deletes it once no context has it selected.
Font* MakeFont(const char* face, int height, int weight = FW_NORMAL, int italic = 0, int underline = 0,
               int escapement = 0, uint8_t charSet = SHIFTJIS_CHARSET) {
    LogFont d{};
    d.lfHeight = height;
    d.lfWeight = weight;
    d.lfItalic = static_cast<uint8_t>(italic);
    d.lfUnderline = static_cast<uint8_t>(underline);
    d.lfEscapement = escapement;
    d.lfCharSet = charSet;
    // The copy stops one byte short of the array, and d was zeroed, so the name stays terminated
    // even when face is too long.
    std::strncpy(d.lfFaceName, face, sizeof d.lfFaceName - 1);
    return CreateFontIndirect(d);
}

// The names are spelled as Shift_JIS bytes, so they don't depend on the encoding the source is
// saved or compiled in.
const char kGothic[] = "\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E"; /* 標準ゴシック */
const char kMincho[] = "\x95\x57\x8F\x80\x96\xBE\x92\xA9";                 /* 標準明朝 */
const char kA[] = "\x82\xA0";                                              /* あ */

}  // namespace

// A surface hands out one context at a time, and only while it is neither locked nor lost. The
// steps move one surface through each of those states and back, checking that the refusal ends
// when the state does.
TEST(DcContext, TakenOnlyFromAFreeSurfaceAndGivenBackToIt) {
    Surface* s = CreateSurface(8, 8, Format565(), MemoryKind::System);
    Surface* other = CreateSurface(8, 8, Format565(), MemoryKind::System);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    Dc* dc = GetDC(s);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(s->dcOut);
    EXPECT_EQ(GetDC(s), nullptr);  // already out
    void* bits;
    int pitch;
    EXPECT_EQ(Lock(s, &bits, &pitch), DDERR_SURFACEBUSY);
    // A release that names the wrong surface must change nothing: s still counts as out
    // afterwards, and the proper release below still succeeds.
    EXPECT_NE(ReleaseDC(other, dc), DD_OK);  // not its context: stays out
    EXPECT_TRUE(s->dcOut);
    EXPECT_EQ(ReleaseDC(s, dc), DD_OK);
    EXPECT_FALSE(s->dcOut);
    // Lock works again only because the context has been given back. The lock is then held across
    // the next GetDC to show that the exclusion works in both directions.
    ASSERT_EQ(Lock(s, &bits, &pitch), DD_OK);
    EXPECT_EQ(GetDC(s), nullptr);  // locked
    Unlock(s);
    // This marks other as lost as well as s, so both are restored before the context is taken
    // again.
    MarkAllLostForTest();
    EXPECT_EQ(GetDC(s), nullptr);  // lost
    Restore(s);
    Restore(other);
    dc = GetDC(s);
    EXPECT_NE(dc, nullptr);
    ReleaseDC(s, dc);
    ReleaseSurface(s);
    ReleaseSurface(other);
}

TEST(DcPixels, ColoursInEveryFormatAndInvalidOutside) {
    // Colours are 0xBBGGRR. The expected values keep the top bits of each channel and leave the
    // rest zero, without spreading them to full range. For 0x123456 in 565, red 0x56 becomes 0x50,
    // green 0x34 keeps its six bits and blue 0x12 becomes 0x10, giving 0x103450; with five green
    // bits 0x34 becomes 0x30, giving 0x103050.
    struct Case {
        uint32_t in, out16, out555, out24;
    } cases[] = {
        {0x0000FF, 0x0000F8, 0x0000F8, 0x0000FF},
        {0x00FF00, 0x00FC00, 0x00F800, 0x00FF00},
        {0x123456, 0x103450, 0x103050, 0x123456},
        {0xFFFFFF, 0xF8FCF8, 0xF8F8F8, 0xFFFFFF},
    };
    for (const Fmt& f : kFormats) {
        Canvas c(4, 3, f.format);
        for (const Case& k : cases) {
            uint32_t want = f.format.bitsPerPixel == 16 ? (f.format.gMask == 0x07E0 ? k.out16 : k.out555) : k.out24;
            // SetPixel returns the colour as stored, not as requested, so its result must agree
            // with the GetPixel that follows.
            EXPECT_EQ(SetPixel(c.dc, 3, 2, k.in), want) << f.name << std::hex << k.in;
            EXPECT_EQ(GetPixel(c.dc, 3, 2), want) << f.name;
            EXPECT_EQ(c.at(2, 2), 0u) << "a neighbour is untouched";
        }
        // One point just past each side of the 4 x 3 surface. Reading and writing both report
        // CLR_INVALID there.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
            EXPECT_EQ(GetPixel(c.dc, x, y), CLR_INVALID) << f.name << x << "," << y;
            EXPECT_EQ(SetPixel(c.dc, x, y, 0xFF), CLR_INVALID);
        }
    }
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST(DcLines, EndPointLeftOutAndWidePensRound) {
    const uint32_t red = 0x0000FF;
    // on lists pixels the line must set and off lists pixels it must leave alone, the end point
    // among them. The second case runs upward, so the pixel left out is the one at the smaller y:
    // the rule follows the drawing direction, not the coordinates.
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> on, off;
    } cases[] = {
        {0, 0, 10, 0, {{0, 0}, {9, 0}}, {{10, 0}, {0, 1}}},
        {5, 9, 5, 2, {{5, 9}, {5, 3}}, {{5, 2}, {4, 5}}},
        {0, 0, 6, 6, {{0, 0}, {3, 3}, {5, 5}}, {{6, 6}, {1, 0}}},
        {3, 3, 3, 3, {}, {{3, 3}}},  // zero length draws nothing
    };
    for (const Fmt& f : kFormats) {
        for (const Case& k : cases) {
            Canvas c(16, 16, f.format);
            SelectPen(c.dc, Pen{PS_SOLID, 1, red});
            MoveTo(c.dc, k.x0, k.y0, nullptr);
            LineTo(c.dc, k.x1, k.y1);
            for (auto [x, y] : k.on) EXPECT_EQ(c.at(x, y), c.stored(red)) << f.name << " " << x << "," << y;
            for (auto [x, y] : k.off) EXPECT_EQ(c.at(x, y), 0u) << f.name << " " << x << "," << y;
            // A one-pixel line sets one pixel per step along its longer axis. From (0,0) to (6,6)
            // that is 6 pixels, not 7, since the end point is left out, and a line of no length
            // gives 0.
            EXPECT_EQ(c.count(red), static_cast<int>(std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0))));
        }
    }
    // Width 5: five rows thick, with a rounded end past the end point.
    Canvas c(40, 20);
    // The pen reaches two pixels each side of row 10, so rows 8 to 12 are red and the caps extend
    // to x = 8 and x = 32. The corner (32,8) is two pixels away from the end on both axes, about
    // 2.8 in all, which is beyond the radius of 2.5.
    SelectPen(c.dc, Pen{PS_SOLID, 5, red});
    MoveTo(c.dc, 10, 10, nullptr);
    LineTo(c.dc, 30, 10);
    for (int y = 8; y <= 12; ++y) EXPECT_EQ(c.at(20, y), red) << y;
    EXPECT_EQ(c.at(20, 7), 0u);
    EXPECT_EQ(c.at(20, 13), 0u);
    EXPECT_EQ(c.at(32, 10), red);  // the cap reaches past the end
    EXPECT_EQ(c.at(32, 8), 0u);    // but is round, not square
    EXPECT_EQ(c.at(8, 10), red);
    EXPECT_EQ(c.at(8, 8), 0u);
    EXPECT_EQ(c.at(7, 10), 0u);
    EXPECT_EQ(c.at(33, 10), 0u);
    // A line from far outside the surface still costs little and lands right.
    Canvas far(10, 10);
    SelectPen(far.dc, Pen{PS_SOLID, 1, red});
    // The two ends are 4,000,000,000 apart, more than a 32-bit int holds, so the difference has to
    // be taken in a wider type or cut down before stepping. Just the ten pixels on the surface may
    // appear.
    MoveTo(far.dc, -2000000000, 5, nullptr);
    LineTo(far.dc, 2000000000, 5);
    EXPECT_EQ(far.count(red), 10);
}

// Coordinates far outside the surface, or pens reaching in from outside it,
// still draw what the geometry says (and no int arithmetic overflows).
TEST(DcShapes, FarCoordinatesAndPensReachingInFromOutside) {
    const uint32_t red = 0x0000FF;
    const int big = 2000000000;
    struct Case {
        const char* name;
        std::function<void(Dc*)> draw;
        int count;     // red pixels on the 40 x 20 canvas
        int row = -1;  // when set, all of them lie on this row
    } cases[] = {
        {"pen 300 wide, its centre line 100 px above",
         [](Dc* dc) {
             SelectPen(dc, Pen{PS_SOLID, 300, red});
             MoveTo(dc, -10, -100, nullptr);
             LineTo(dc, 50, -100);
         },
         40 * 20},
        {"polygon whose points lie far apart",
         [&](Dc* dc) {
             const Point pts[] = {{-big, -10}, {big, -10}, {0, big}};
             SelectPen(dc, Pen{PS_NULL, 1, 0});
             SelectBrush(dc, Brush{BS_SOLID, 0, red});
             Polygon(dc, pts, 3);
         },
         40 * 20},
        {"Bezier with far control points",
         [&](Dc* dc) {
             const Point pts[] = {{-big, 5}, {big, 5}, {-big, 5}, {big, 5}};
             SelectPen(dc, Pen{PS_SOLID, 1, red});
             PolyBezier(dc, pts, 4);
         },
         40, 5},
    };
    for (const Case& k : cases) {
        Canvas c(40, 20);
        k.draw(c.dc);
        EXPECT_EQ(c.count(red), k.count) << k.name;
        if (k.row >= 0) {
            for (int x = 0; x < 40; ++x) EXPECT_EQ(c.at(x, k.row), red) << k.name << " x " << x;
        }
    }
}

TEST(DcRectangle, OutlineInsideFilledInsideRightBottomExclusive) {
    const uint32_t line = 0x0000FF, fill = 0x00FF00;
    struct Case {
        // The second rectangle is one pixel wide, so it is all outline and no fill. The third
        // starts off the surface at (-3,-3): its left and top edges are cut away, leaving the
        // outline on column 3 and row 3 with fill in the corner between them.
        int width;
        int l, t, r, b;
    } cases[] = {{1, 2, 2, 8, 7}, {1, 3, 2, 4, 10}, {1, -3, -3, 4, 4}};
    for (const Fmt& f : kFormats) {
        for (const Case& k : cases) {
            Canvas c(12, 12, f.format);
            SelectPen(c.dc, Pen{PS_SOLID, k.width, line});
            SelectBrush(c.dc, Brush{BS_SOLID, 0, fill});
            EXPECT_TRUE(Rectangle(c.dc, k.l, k.t, k.r, k.b));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    bool inside = x >= k.l && x < k.r && y >= k.t && y < k.b;
                    // The outline takes its width from inside the rectangle. For {2,2,8,7} with
                    // width 1 it is columns 2 and 7 and rows 2 and 6, leaving columns 3 to 6 and
                    // rows 3 to 5 for the brush.
                    bool edge = inside && (x < k.l + k.width || x >= k.r - k.width || y < k.t + k.width ||
                                           y >= k.b - k.width);
                    uint32_t want = !inside ? 0 : edge ? c.stored(line) : c.stored(fill);
                    ASSERT_EQ(c.at(x, y), want) << f.name << " w" << k.width << " " << x << "," << y;
                }
        }
    }
}

// A wider solid pen is centred on those edge pixels as a line is: an even
// width reaches one pixel further out than in; the outer corners are round.
TEST(DcRectangle, WidePenCentredOnTheEdgePixels) {
    // The edge pixels of Rectangle(4,4,12,12) are at 4 and 11. In these pictures an even pen
    // covers half its width to the left of and above an edge pixel, and one less to the right and
    // below, on all four sides. Width 2 therefore fills columns 3-4 and 10-11, and width 4 fills
    // columns 2-5 and 9-12.
    const char* const kWidth2[] = {
        "................",
        "................",
        "................",
        "....#######.....",
        "...#########....",
        "...##ooooo##....",
        "...##ooooo##....",
        "...##ooooo##....",
        "...##ooooo##....",
        "...##ooooo##....",
        "...#########....",
        "...#########....",
        "................",
    };
    const char* const kWidth4[] = {
        "................",
        "................",
        "....#######.....",
        "...##########...",
        "..###########...",
        "..###########...",
        "..####ooo####...",
        "..####ooo####...",
        "..####ooo####...",
        "..###########...",
        "..###########...",
        "..###########...",
        "...##########...",
        "................",
    };
    struct Case {
        int width;
        const char* const* rows;
        // How many rows the picture has. Canvas rows from there down are expected to be blank, and
        // the loop tests y against this before indexing rows.
        int count;
    } cases[] = {{2, kWidth2, 13}, {4, kWidth4, 14}};
    for (const Case& k : cases) {
        Canvas c(16, 16, Format565());
        SelectPen(c.dc, Pen{PS_SOLID, k.width, 0x0000FF});
        SelectBrush(c.dc, Brush{BS_SOLID, 0, 0x00FF00});
        EXPECT_TRUE(Rectangle(c.dc, 4, 4, 12, 12));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                char want = y < k.count ? k.rows[y][x] : '.';
                uint32_t v = want == '#' ? c.stored(0x0000FF) : want == 'o' ? c.stored(0x00FF00) : 0;
                ASSERT_EQ(c.at(x, y), v) << "w" << k.width << " " << x << "," << y;
            }
    }
}

TEST(DcPolygon, DiagonalCrossHatchOpaqueTransparentAndNullBrush) {
    // The outline and the hatch lines share the colour pen, while old and bk differ from it and
    // from each other. A gap between hatch lines therefore shows whether it was painted or left
    // alone.
    const uint32_t pen = 0x0000FF, old = 0x00FF00, bk = 0xFF0000;
    const Point square[] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    struct Case {
        int brushStyle, bkMode;
    } cases[] = {{BS_HATCHED, OPAQUE}, {BS_HATCHED, TRANSPARENT}, {BS_NULL, OPAQUE}};
    for (const Case& k : cases) {
        Canvas c(20, 20, Format32(), old);
        SelectPen(c.dc, Pen{PS_SOLID, 1, pen});
        SelectBrush(c.dc, Brush{k.brushStyle, HS_DIAGCROSS, pen});
        SetBkColor(c.dc, bk);
        SetBkMode(c.dc, k.bkMode);
        EXPECT_TRUE(Polygon(c.dc, square, 4));
        for (int y = 1; y < 16; ++y)
            for (int x = 1; x < 16; ++x) {
                // The cross hatch repeats every 8 pixels in both directions: one diagonal where x
                // and y agree modulo 8, the other where they add up to 7. (9,1) is on the first
                // and (6,1) on the second. Only OPAQUE paints the gaps; BS_NULL paints neither
                // lines nor gaps, whatever the background mode.
                bool hatch = (x & 7) == (y & 7) || (x & 7) == 7 - (y & 7);
                uint32_t want = k.brushStyle == BS_NULL ? old : hatch ? pen : k.bkMode == OPAQUE ? bk : old;
                ASSERT_EQ(c.at(x, y), want) << k.brushStyle << "/" << k.bkMode << " " << x << "," << y;
            }
        // The outline runs through the points themselves, so column 16 is drawn, where a Rectangle
        // would leave its right side out. Column 0 is the side from the last point back to the
        // first, which the caller does not repeat in the array.
        EXPECT_EQ(c.at(0, 8), pen);   // outline
        EXPECT_EQ(c.at(16, 8), pen);  // closing edge, back to the first point
        EXPECT_EQ(c.at(17, 8), old);
    }
    // The alternate rule leaves the centre of a five-pointed star empty.
    Canvas star(40, 40, Format32(), old);
    // The points are listed in the order a star is drawn in one stroke, so the sides cross and
    // enclose a pentagon in the middle. The null pen keeps outline pixels away from the two
    // samples.
    const Point pts[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    SelectPen(star.dc, Pen{PS_NULL, 1, 0});
    SelectBrush(star.dc, Brush{BS_SOLID, 0, pen});
    Polygon(star.dc, pts, 5);
    EXPECT_EQ(star.at(20, 22), old);  // centre: crossed twice
    EXPECT_EQ(star.at(20, 8), pen);   // a point of the star
    EXPECT_FALSE(Polygon(star.dc, pts, 1));
}

TEST(DcBezier, OnlyOnePlusThreeKPoints) {
    const Point pts[] = {{0, 10}, {5, 0}, {15, 0}, {20, 10}, {25, 20}, {35, 20}, {39, 10}};
    for (int count : {0, 1, 2, 3, 4, 5, 6, 7}) {
        Canvas c(40, 24);
        SelectPen(c.dc, Pen{PS_SOLID, 1, 0xFFFFFF});
        bool ok = PolyBezier(c.dc, pts, count);
        // A single point satisfies the count rule, so PolyBezier returns true for it, yet the
        // branch below expects no pixels. Success therefore doesn't mean that something was drawn.
        EXPECT_EQ(ok, count % 3 == 1) << count;
        int drawn = c.count(0xFFFFFF);
        if (count == 4 || count == 7) {
            EXPECT_EQ(c.at(0, 10), 0xFFFFFFu);
            // Unlike LineTo, the curve includes its last point. With seven points the second piece
            // starts at the fourth point, (20,10), and ends at (39,10), still inside the canvas.
            EXPECT_EQ(c.at(pts[count - 1].x, pts[count - 1].y), 0xFFFFFFu) << count;
            // B(0.5) = (10, 2.5): the curve's top, halfway.
            EXPECT_TRUE(c.at(10, 2) == 0xFFFFFFu || c.at(10, 3) == 0xFFFFFFu) << count;
            EXPECT_EQ(c.at(10, 1), 0u);
            EXPECT_EQ(c.at(5, 0), 0u) << "a control point is not on the curve";
        } else {
            EXPECT_EQ(drawn, 0) << count;
        }
    }
}

TEST(DcInvertAndStretch, InvertClipsAndStretchScalesMirrorsConverts) {
    for (const Fmt& f : kFormats) {
        Canvas c(4, 4, f.format, 0x00FF00);
        // Clipped to the 4 x 4 surface, this leaves columns 0 and 1 of rows 2 and 3. The samples
        // lie inside it, just to its right and just above it.
        InvertRect(c.dc, Rect{-5, 2, 2, 10});
        EXPECT_EQ(c.at(0, 3), c.stored(0xFF00FF)) << f.name;
        EXPECT_EQ(c.at(2, 3), c.stored(0x00FF00)) << f.name;
        EXPECT_EQ(c.at(0, 1), c.stored(0x00FF00)) << f.name;
    }
    Canvas src(2, 2, Format565());
    // Each source pixel has its own colour, so a sample in the destination tells which pixel it
    // came from. The expected values have the low bits cleared, as 565 stored them, although the
    // destination has 32 bits.
    SetPixel(src.dc, 0, 0, 0x0000FF);
    SetPixel(src.dc, 1, 0, 0x00FF00);
    SetPixel(src.dc, 0, 1, 0xFF0000);
    SetPixel(src.dc, 1, 1, 0xFFFFFF);
    Canvas dst(6, 4, Format32(), 0x123456);
    // Each source pixel becomes a 2 x 2 block, so (1,1) still shows source (0,0) and (2,1) shows
    // source (1,0). Column 4 lies outside the target and keeps the fill colour.
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2));
    EXPECT_EQ(dst.at(0, 0), 0x0000F8u);
    EXPECT_EQ(dst.at(1, 1), 0x0000F8u);
    EXPECT_EQ(dst.at(2, 1), 0x00FC00u);
    EXPECT_EQ(dst.at(3, 3), 0xF8FCF8u);
    EXPECT_EQ(dst.at(4, 0), 0x123456u);
    // A negative width mirrors left to right; a part off the surface is cut.
    EXPECT_TRUE(StretchBlt(dst.dc, 6, 0, -2, 2, src.dc, 0, 0, 2, 2));
    EXPECT_EQ(dst.at(5, 0), 0x0000F8u);
    EXPECT_EQ(dst.at(4, 0), 0x00FC00u);
    // Just row 3 of this target is on the surface. Its column 0 is the second target column, whose
    // centre maps to 1.5 * 2 / 4 = 0.75, still source column 0. Cutting the target must not shift
    // the scaling.
    EXPECT_TRUE(StretchBlt(dst.dc, -1, 3, 4, 4, src.dc, 0, 0, 2, 2));
    EXPECT_EQ(dst.at(0, 3), 0x0000F8u);
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 0, 2, src.dc, 0, 0, 2, 2));
}

// Every destination pixel takes the source pixel under its centre, one by
// one in row order, converted when the formats differ: the rule the
// stretch's tables must give pixel for pixel.
void StretchByRule(Surface* d, int x, int y, int w, int h, const Surface* s, int sx, int sy, int sw, int sh) {
    // Makes the target width positive and hands the mirroring to the source; each start must move
    // before its size changes sign. With x = 6, w = -2, sx = 0, sw = 2 this gives x = 4, w = 2, sx
    // = 2, sw = -2, so column 4 reads floor(1.5) = 1 and column 5 reads floor(0.5) = 0. When both
    // widths are negative the mirroring cancels out.
    if (w < 0) x += w, w = -w, sx += sw, sw = -sw;
    if (h < 0) y += h, h = -h, sy += sh, sh = -sh;
    const bool same = SameFormat(d->format, s->format);
    // The order, top to bottom and left to right, is part of the rule: when d and s are the same
    // surface, later pixels read what earlier ones wrote.
    for (int dy = std::max(y, 0); dy < std::min(y + h, d->height); ++dy) {
        const int py = static_cast<int>(std::floor(sy + (dy - y + 0.5) * sh / static_cast<double>(h)));
        if (py < 0 || py >= s->height) continue;
        for (int dx = std::max(x, 0); dx < std::min(x + w, d->width); ++dx) {
            // floor matters for a source that starts left of its surface. With x = 4, w = 40, sx =
            // -10 and sw = 70, column 9 maps to -10 + 5.5 * 1.75 = -0.375; floor makes it -1,
            // which is skipped, while truncation would make it 0 and copy a pixel that should be
            // left alone.
            const int px = static_cast<int>(std::floor(sx + (dx - x + 0.5) * sw / static_cast<double>(w)));
            if (px < 0 || px >= s->width) continue;
            const uint32_t raw = ReadRaw(s, px, py);
            // Equal formats copy the raw value untouched, so bits that belong to no colour channel
            // survive. Different formats go through a COLORREF.
            WriteRaw(d, dx, dy, same ? raw : RawFromColorRef(d->format, ColorRefFromRaw(s->format, raw)));
        }
    }
}

// Takes pixel values only and no row padding, so surfaces can be compared whole whatever their
// pitch.
std::vector<uint32_t> RawPixels(const Surface* s) {
    std::vector<uint32_t> v;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) v.push_back(ReadRaw(s, x, y));
    return v;
}

TEST(DcInvertAndStretch, StretchGivesTheRulesPixelsGrowingShrinkingMirroredAndCut) {
    struct Case {
        int x, y, w, h, sx, sy, sw, sh;
    } cases[] = {
        {0, 0, 37, 29, 0, 0, 37, 29},     // its own size
        {3, 2, 53, 41, 1, 2, 17, 13},     // growing by odd factors
        {0, 0, 9, 7, 0, 0, 57, 45},       // shrinking
        {5, 1, 31, 5, 4, 6, 7, 33},       // growing one way, shrinking the other
        {50, 40, -23, -19, 2, 3, 11, 9},  // mirrored both ways
        {2, 2, 29, 21, 40, 30, -35, -25}, // mirrored through the source's size
        {-13, -7, 40, 30, 0, 0, 20, 15},  // cut at the top left
        {40, 30, 61, 47, 0, 0, 57, 45},   // cut at the bottom right
        {4, 4, 40, 30, -10, -6, 70, 50},  // the source reaches past its surface
        {0, 0, 1, 1, 56, 44, 1, 1},       // one pixel
    };
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(77);
    const PixelFormat formats[][2] = {{Format565(), Format565()}, {Format24(), Format24()},
                                      {Format32(), Format32()},   {Format565(), Format32()}};
    for (const auto& f : formats)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << f[0].bitsPerPixel << " -> " << f[1].bitsPerPixel << " bits, " << c.w
                                            << "x" << c.h << " at " << c.x << "," << c.y << " from " << c.sw << "x"
                                            << c.sh << " at " << c.sx << "," << c.sy);
            Canvas src(57, 45, f[0]), dst(70, 55, f[1]);
            Surface* want = CreateSurface(70, 55, f[1], MemoryKind::System);
            for (Surface* s : {src.s, dst.s, want})
                for (int y = 0; y < s->height; ++y)
                    for (int x = 0; x < s->width; ++x) WriteRaw(s, x, y, rng());
            // Replaces the random pixels in want with those of dst. The whole surface is compared
            // later, so pixels the stretch must not touch have to start out equal too.
            for (int y = 0; y < 55; ++y)
                for (int x = 0; x < 70; ++x) WriteRaw(want, x, y, ReadRaw(dst.s, x, y));
            ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh));
            StretchByRule(want, c.x, c.y, c.w, c.h, src.s, c.sx, c.sy, c.sw, c.sh);
            EXPECT_EQ(RawPixels(dst.s), RawPixels(want));
            // Onto itself, the source changing under the drawing as it goes.
            ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, dst.dc, c.sx, c.sy, c.sw, c.sh));
            StretchByRule(want, c.x, c.y, c.w, c.h, want, c.sx, c.sy, c.sw, c.sh);
            EXPECT_EQ(RawPixels(dst.s), RawPixels(want)) << "onto itself";
            ReleaseSurface(want);
        }
}

TEST(DcFonts, FacesResolveAndHeightsFollowTheCellRule) {
    struct Case {
        const char* face;
        uint8_t charSet;
        const char* family;
    } cases[] = {
        {kGothic, SHIFTJIS_CHARSET, "IPAGothic"},
        {kMincho, SHIFTJIS_CHARSET, "IPAMincho"},
        {"IPAMincho", SHIFTJIS_CHARSET, "IPAMincho"},
        {"ipamincho", SHIFTJIS_CHARSET, "IPAMincho"},  // face names ignore case
        {"DejaVu Sans", ANSI_CHARSET, "DejaVu Sans"},
        {"No Such Face", SHIFTJIS_CHARSET, "IPAGothic"},  // substituted for the character set
        {"", SHIFTJIS_CHARSET, "IPAGothic"},
    };
    for (const Case& k : cases) {
        Font* f = MakeFont(k.face, 12, FW_NORMAL, 0, 0, 0, k.charSet);
        ASSERT_NE(f, nullptr) << k.face;
        EXPECT_STREQ(FontFamily(f), k.family) << k.face;
        DeleteFont(f);
    }
    Canvas c(8, 8);
    TextMetrics m{};
    // The same number is asked for as a cell and then as an em, which must give different metrics.
    // The odd size 37 brings in rounding.
    for (int h : {12, 16, 24, 37}) {
        Font* f = MakeFont(kGothic, h);
        SelectFont(c.dc, f);
        ASSERT_TRUE(GetTextMetrics(c.dc, &m));
        EXPECT_EQ(m.height, h) << "a positive height is the cell";
        EXPECT_EQ(m.ascent + m.descent, h);
        Font* em = MakeFont(kGothic, -h);
        SelectFont(c.dc, em);
        GetTextMetrics(c.dc, &m);
        // The IPA faces' win ascent + descent exceed the em.
        EXPECT_GT(m.height, h) << "a negative height is the em";
        Size full{}, half{};
        GetTextExtentPoint32(c.dc, kA, -1, &full);
        GetTextExtentPoint32(c.dc, "a", -1, &half);
        EXPECT_EQ(full.cx, h) << "a full-width character is one em wide";
        // An odd em can't be halved exactly: at 37 the half-width advance is 18 or 19, and twice
        // that is 36 or 38, one off either way.
        EXPECT_LE(std::abs(half.cx * 2 - full.cx), 1);
        // Neither font may still be selected when it is deleted. Selecting em already displaced f,
        // so one call here is enough for both.
        SelectFont(c.dc, nullptr);
        DeleteFont(f);
        DeleteFont(em);
    }
}

namespace {
// Leaves a byte pattern in the stack below the caller, where the next call's
// locals will lie.
__attribute__((noinline)) void Scribble(unsigned char pattern) {
    // volatile keeps the writes, which nothing reads, from being optimised away. noinline gives
    // the function a frame of its own, which is free again on return and gets reused by the next
    // call with the pattern still in it.
    volatile unsigned char junk[4096];
    for (auto& b : junk) b = pattern;
}
// A lookup that compares or hashes bytes it never set, such as padding in a local key, would then
// change its answer with the pattern. Keeping this call out of line puts its locals in the area
// Scribble has just written.
__attribute__((noinline)) font::Instance* Resolve(const LogFont& d) { return font::InstanceFor(d); }
}  // namespace

// A font is made for every text pass, so equal descriptions must find the one
// instance (and its rendered glyphs) again, whatever else the record holds.
TEST(DcFonts, EqualDescriptionsShareOneInstance) {
    LogFont d{};
    d.lfHeight = 12;
    d.lfWeight = FW_NORMAL;
    d.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(d.lfFaceName, kGothic);
    Scribble(0x00);
    font::Instance* first = Resolve(d);
    ASSERT_NE(first, nullptr);
    struct Case {
        const char* name;
        void (*change)(LogFont&);
        bool same;
    } cases[] = {
        {"the same record", [](LogFont&) {}, true},
        {"orientation and quality", [](LogFont& e) { e.lfOrientation = 900, e.lfQuality = 3; }, true},
        {"bytes after the name", [](LogFont& e) { e.lfFaceName[30] = 'x'; }, true},
        {"weight 0 and 400 both normal", [](LogFont& e) { e.lfWeight = FW_DONTCARE; }, true},
        {"height", [](LogFont& e) { e.lfHeight = 13; }, false},
        {"bold", [](LogFont& e) { e.lfWeight = FW_BOLD; }, false},
        {"face", [](LogFont& e) { std::strcpy(e.lfFaceName, kMincho); }, false},
    };
    for (unsigned char pattern : {0x00, 0xFF, 0xA5}) {
        for (const Case& k : cases) {
            LogFont e = d;
            k.change(e);
            Scribble(pattern);
            // Instances are compared by address, so first must stay alive and cached across all
            // the lookups. Each change starts from a fresh copy of d and is tried after each
            // pattern.
            EXPECT_EQ(Resolve(e) == first, k.same) << k.name << " after 0x" << std::hex << int{pattern};
        }
    }
}

TEST(DcText, GlyphsInsideTheCellOpaqueAndTransparentInEveryFormat) {
    // The three colours stay distinct in each format, so every pixel can be counted as ink,
    // background or untouched.
    const uint32_t fg = 0xFFFFFF, bg = 0x800000, old = 0x00FF00;
    for (const Fmt& f : kFormats) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            Canvas c(60, 30, f.format, old);
            Font* font = MakeFont(kGothic, 12);
            SelectFont(c.dc, font);
            SetTextColor(c.dc, fg);
            SetBkColor(c.dc, bg);
            SetBkMode(c.dc, mode);
            Size size{};
            GetTextExtentPoint32(c.dc, "Ag", -1, &size);
            EXPECT_EQ(size.cy, 12);
            ASSERT_TRUE(TextOut(c.dc, 10, 5, "Ag", -1));
            int glyph = 0, back = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x) {
                    // The cell starts at the point given to TextOut, which is its top left corner
                    // and not the baseline. It is as wide as the measured extent and 12 rows high,
                    // so rows 5 to 16.
                    bool cell = x >= 10 && x < 10 + size.cx && y >= 5 && y < 17;
                    uint32_t p = c.at(x, y);
                    if (!cell) {
                        ASSERT_EQ(p, c.stored(old)) << f.name << " outside the cell " << x << "," << y;
                        continue;
                    }
                    glyph += p == c.stored(fg);
                    back += p == c.stored(mode == OPAQUE ? bg : old);
                    // Only two colours may occur inside the cell, which rules out smoothed glyph
                    // edges. For the same reason the two counts below must add up to the cell's
                    // area.
                    ASSERT_TRUE(p == c.stored(fg) || p == c.stored(mode == OPAQUE ? bg : old)) << f.name;
                }
            EXPECT_GT(glyph, 15) << f.name;
            EXPECT_GT(back, glyph) << f.name;
            EXPECT_EQ(glyph + back, size.cx * 12);
            SelectFont(c.dc, nullptr);
            DeleteFont(font);
        }
    }
}

// Two surfaces of one format holding the same random pixels, for a fast
// path and its rule to draw the same thing on.
struct Twins {
    Surface* a;
    Surface* b;
    Twins(int w, int h, const PixelFormat& f, std::mt19937& rng)
        : a(CreateSurface(w, h, f, MemoryKind::System)), b(CreateSurface(w, h, f, MemoryKind::System)) {
        // Random bytes go into the pixel part of each row of a, and then whole rows, padding
        // included, are copied to b. Both have the same size and format, and the copy relies on
        // their rows being equally long.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * f.bitsPerPixel / 8; ++x) a->pixels[y * a->pitch + x] = uint8_t(rng());
        for (int y = 0; y < h; ++y) std::memcpy(b->pixels + y * b->pitch, a->pixels + y * a->pitch, a->pitch);
    }
    ~Twins() {
        ReleaseSurface(a);
        ReleaseSurface(b);
    }
    // The first row that differs (pitch bytes each, padding too), or -1.
    int firstDifference() const {
        // Comparing the full pitch also catches a wide store that runs past the last pixel into
        // the padding, which a comparison by pixels would miss.
        for (int y = 0; y < a->height; ++y)
            if (std::memcmp(a->pixels + y * a->pitch, b->pixels + y * b->pitch, a->pitch) != 0) return y;
        return -1;
    }
};

// A glyph drawn whole (rows straight into the surface, vectors of pixels)
// sets exactly the pixels its runs set one by one through the clip, for
// glyphs narrower and wider than a row mask, anywhere on and off the
// surface and across clip boxes' edges.
TEST(DcRaster, GlyphsDrawnWholeSetTheRunByRunPixels) {
    std::mt19937 rng(29);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const Fmt& f : kFormats) {
        for (int trial = 0; trial < 300; ++trial) {
            Twins t(pick(1, 90), pick(1, 40), f.format, rng);
            font::Glyph g;
            // Every fifth glyph is 60 to 80 pixels wide and the others at most 20, so both ways of
            // handling a row are exercised. left and top are offsets from the drawing position and
            // are mostly negative for top, as for a glyph standing on its baseline.
            const int width = trial % 5 == 0 ? pick(60, 80) : pick(1, 20), height = pick(1, 16);
            const int left = pick(-4, 3), top = pick(-12, 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width;) {
                    // A run is a row, a first column and an end column that is not included. With
                    // x = 0, gap 2 and run 3 it covers columns 2 to 4 and x moves on to 5. A gap
                    // of 0 lets runs touch, but they never overlap, and the last one is cut at the
                    // glyph's width.
                    const int gap = pick(0, 3), run = pick(1, 4);
                    if (x + gap < width) g.runs.push_back({top + y, left + x + gap, left + std::min(width, x + gap + run)});
                    x += gap + run;
                }
            // Called once all runs are in and before either way of drawing, so whatever it
            // prepares for whole-glyph drawing matches the runs.
            font::Finish(&g);
            // Every third trial clips to a random box, which may reach past the surface, so both
            // drawing functions must respect the surface's limits as well as the box. The other
            // trials clip to the surface alone.
            const raster::Box box = trial % 3 == 0 ? raster::Box{pick(-5, 20), pick(-5, 10), pick(10, 100), pick(5, 50)}
                                                   : raster::SurfaceBox(t.a);
            const int x = pick(-30, t.a->width + 5), y = pick(-5, t.a->height + 15);
            // Keeps the value within the format's width: 0xFFFF for 16 bits, 0xFFFFFF for 24. The
            // 32-bit case is separate because shifting a 32-bit value by 32 is undefined.
            const uint32_t raw = uint32_t(rng()) & (f.format.bitsPerPixel == 32 ? 0xFFFFFFFFu : (1u << f.format.bitsPerPixel) - 1);
            raster::Glyph(t.a, box, g, x, y, raw);
            raster::GlyphRuns(t.b, box, g, x, y, raw);
            ASSERT_EQ(t.firstDifference(), -1) << f.name << " trial " << trial << ": " << width << " x " << height
                                                << " glyph at " << x << ", " << y << " on " << t.a->width << " x "
                                                << t.a->height;
        }
    }
}

// Rectangles filled a row at a time in wide stores give the pixel-by-pixel
// fill, for every length from nothing up and every start, clipped.
TEST(DcRaster, RectanglesFillTheirPixelsAndNothingElse) {
    std::mt19937 rng(30);
    for (const Fmt& f : kFormats) {
        // Twelve neighbouring starts combined with widths 0 to 41 put the first and last pixel at
        // many different byte alignments, and include fills cut at either side or lying wholly off
        // the surface.
        for (int x0 = -3; x0 < 9; ++x0) {
            for (int w = 0; w <= 41; ++w) {
                // Only the middle of the three rows is filled, so a store that spills into the row
                // before or after shows up as a difference.
                Twins t(40, 3, f.format, rng);
                const uint32_t raw = uint32_t(rng()) & (f.format.bitsPerPixel == 32 ? 0xFFFFFFFFu : (1u << f.format.bitsPerPixel) - 1);
                raster::FillRect(t.a, raster::SurfaceBox(t.a), x0, 1, x0 + w, 2, raw);
                // The expected fill is clipped by the loop bounds. From -3 with width 2 the loop
                // runs no times, so FillRect must leave the surface as it was.
                for (int x = std::max(x0, 0); x < std::min(x0 + w, 40); ++x) StoreRaw(t.b, x, 1, raw);
                ASSERT_EQ(t.firstDifference(), -1) << f.name << " from " << x0 << ", " << w << " px";
            }
        }
    }
}

TEST(DcText, TwoByteCharactersAreOneGlyphAndMissingOnesComeFromAFallback) {
    Canvas c(80, 20);
    Font* font = MakeFont(kGothic, -16);
    SelectFont(c.dc, font);
    SetTextColor(c.dc, 0xFFFFFF);
    SetBkMode(c.dc, TRANSPARENT);
    Size one{}, two{}, mixed{};
    GetTextExtentPoint32(c.dc, kA, -1, &one);
    GetTextExtentPoint32(c.dc, "\x82\xA0\x82\xA2", -1, &two); /* あい */
    // The literal is split because A is a hex digit: written together, \xA0A would be read as one
    // escape. The string is one 16-pixel character and two of 8 pixels, 32 in all.
    GetTextExtentPoint32(c.dc, "\x82\xA0" "A\\", -1, &mixed);  /* あA\ */
    EXPECT_EQ(one.cx, 16);
    EXPECT_EQ(two.cx, 32);
    EXPECT_EQ(mixed.cx, 32);
    // The same two bytes drawn as a pair and as a character give the same picture.
    TextOut(c.dc, 0, 0, kA, -1);
    Canvas d(80, 20);
    Font* again = MakeFont(kGothic, -16);
    SelectFont(d.dc, again);
    SetTextColor(d.dc, 0xFFFFFF);
    SetBkMode(d.dc, TRANSPARENT);
    // The length counts bytes, not characters, so 2 covers exactly one two-byte character and the
    // second is not drawn.
    TextOut(d.dc, 0, 0, "\x82\xA0\x82\xA2", 2);  // only the first character
    EXPECT_GT(c.count(0xFFFFFF), 20);
    EXPECT_EQ(c.count(0xFFFFFF), d.count(0xFFFFFF));
    // A Latin face has no あ: it is drawn from a face that has it.
    Canvas latin(40, 20);
    Font* dejavu = MakeFont("DejaVu Sans", 16, FW_NORMAL, 0, 0, 0, ANSI_CHARSET);
    SelectFont(latin.dc, dejavu);
    SetTextColor(latin.dc, 0xFFFFFF);
    SetBkMode(latin.dc, TRANSPARENT);
    TextOut(latin.dc, 0, 0, kA, -1);
    EXPECT_GT(latin.count(0xFFFFFF), 20);
    // Each context lets go of its font before the fonts are deleted; the canvases themselves live
    // until the end of the test.
    for (Canvas* k : {&c, &d, &latin}) SelectFont(k->dc, nullptr);
    DeleteFont(font);
    DeleteFont(again);
    DeleteFont(dejavu);
}

TEST(DcText, BoldItalicUnderlineAndEscapement) {
    // draw takes over the font it is given: it deselects and deletes it after drawing, which is
    // why the calls below can pass MakeFont's result directly.
    auto draw = [](Font* font, Canvas& c) {
        SelectFont(c.dc, font);
        SetTextColor(c.dc, 0xFFFFFF);
        SetBkMode(c.dc, TRANSPARENT);
        TextOut(c.dc, 40, 40, "HHHH", -1);
        SelectFont(c.dc, nullptr);
        DeleteFont(font);
    };
    Canvas plain(120, 120), bold(120, 120), italic(120, 120), under(120, 120), up(120, 120);
    draw(MakeFont(kGothic, 16), plain);
    draw(MakeFont(kGothic, 16, FW_BOLD), bold);
    draw(MakeFont(kGothic, 16, FW_NORMAL, 1), italic);
    draw(MakeFont(kGothic, 16, FW_NORMAL, 0, 1), under);
    draw(MakeFont(kGothic, 16, FW_NORMAL, 0, 0, 900), up);
    // The background is transparent on black, so these boxes hold ink alone, with no cell
    // background in them.
    Rect p = plain.box(0), b = bold.box(0), i = italic.box(0), u = under.box(0), r = up.box(0);
    EXPECT_GT(bold.count(0xFFFFFF), plain.count(0xFFFFFF) * 5 / 4);
    EXPECT_GT(b.right, p.right);
    // The slant moves rows sideways only, so the ink starts at the same height as in the upright
    // text.
    EXPECT_EQ(i.top, p.top);
    EXPECT_GT(i.right, p.right);  // the top leans right
    EXPECT_GT(u.bottom, p.bottom);
    EXPECT_GE(u.right - u.left, 4 * 8 - 1);  // the line runs under the whole string
    // Turned 90 degrees counter-clockwise: the string runs upward from (40, 40).
    EXPECT_GT(r.bottom - r.top, 28);
    EXPECT_LT(r.right - r.left, 16);
    // After the turn the string's own down direction points right, so the cell lies to the right
    // of x = 40 and the ink ends near the starting row, with two pixels of slack.
    EXPECT_LE(r.bottom, 42);
    EXPECT_GE(r.left, 40);
}

TEST(DcText, TextBoundsHoldExactlyThePixelsTextSet) {
    struct Case {
        const char* name;
        // escapement is in tenths of a degree, so 1350 is an eighth of a turn past upright. The
        // last case starts left of the surface, and its second string, at y = 115 with an 18-pixel
        // cell, also runs past the bottom at 130.
        int weight, italic, underline, escapement, mode, x, y;
    } cases[] = {
        {"plain", FW_NORMAL, 0, 0, 0, TRANSPARENT, 30, 40},
        {"italic, underlined", FW_BOLD, 1, 1, 0, TRANSPARENT, 30, 40},
        {"opaque cells", FW_NORMAL, 0, 0, 0, OPAQUE, 30, 40},
        {"turned", FW_NORMAL, 0, 1, 1350, OPAQUE, 60, 60},
        {"cut at the edge", FW_NORMAL, 0, 0, 0, OPAQUE, -9, 110},
    };
    for (const Case& c : cases) {
        Canvas canvas(130, 130, Format565(), 0x000000);
        EXPECT_EQ(TextBounds(canvas.dc).right, 0) << c.name << ": nothing drawn yet";
        Font* font = MakeFont(kGothic, 18, c.weight, c.italic, c.underline, c.escapement);
        SelectFont(canvas.dc, font);
        SetTextColor(canvas.dc, 0xFFFFFF);
        SetBkColor(canvas.dc, 0x0000FF);
        SetBkMode(canvas.dc, c.mode);
        TextOut(canvas.dc, c.x, c.y, "Wj", -1);
        // This overlaps the first string at an offset, so TextBounds has to return the union of
        // both and not just the latest.
        TextOut(canvas.dc, c.x + 3, c.y + 5, kA, -1);
        // The box is found by looking for pixels that aren't black. The background colour isn't
        // black either, so in OPAQUE mode whole cells count and not just the glyphs, and parts cut
        // off by the surface don't.
        const Rect want = canvas.box(0x000000), got = TextBounds(canvas.dc);
        // Comparing vectors prints all four sides in one message when they differ.
        EXPECT_EQ(std::vector<int>({got.left, got.top, got.right, got.bottom}),
                  std::vector<int>({want.left, want.top, want.right, want.bottom}))
            << c.name;
        SelectFont(canvas.dc, nullptr);
        DeleteFont(font);
    }
    EXPECT_EQ(TextBounds(nullptr).right, 0);
}

TEST(DcDrawText, WrapAlignmentBreaksAndMeasure) {
    // IPAGothic of em 16: half-width characters are 8 px, full-width 16 px;
    // the cell is a little taller than the em.
    struct Case {
        const char* text;
        int width;
        // At 8 pixels a letter, "aaa bbb" needs 56 and fits in 64, while adding " ccc" would need
        // 88. "abcdefghij" in 32 splits into 4, 4 and 2. \r\n is one break, and an empty line
        // between two breaks still counts. Centring 32 pixels in 100 adds 34 to the left side;
        // right alignment adds 68.
        uint32_t align;
        int lines;
        int firstX;  // left of the first line's ink box (-1: no check)
    } cases[] = {
        {"aaa bbb ccc", 200, DT_LEFT, 1, 10},
        {"aaa bbb ccc", 8 * 8, DT_LEFT, 2, 10},            // "aaa bbb" / "ccc"
        {"aaa bbb ccc", 8 * 3, DT_LEFT, 3, 10},            // one word a line
        {"abcdefghij", 8 * 4, DT_LEFT, 3, 10},             // too long: cut by characters
        {"aaa\nbbb\r\nccc", 200, DT_LEFT, 3, 10},
        {"a\n\nb", 200, DT_LEFT, 3, 10},
        {"&a&", 200, DT_LEFT, 1, 10},                      // no prefix processing
        {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6", 16 * 3, DT_LEFT, 2, 10}, /* あいうえ: breaks between characters */
        {"aaaa", 100, DT_CENTER, 1, 10 + (100 - 32) / 2},
        {"aaaa", 100, DT_RIGHT, 1, 10 + 100 - 32},
        {"", 100, DT_LEFT, 0, -1},
    };
    for (const Case& k : cases) {
        Canvas c(300, 120);
        Font* font = MakeFont(kGothic, -16);
        SelectFont(c.dc, font);
        TextMetrics m{};
        GetTextMetrics(c.dc, &m);
        SelectFont(c.dc, font);
        SetTextColor(c.dc, 0xFFFFFF);
        SetBkColor(c.dc, 0x0000FF);
        SetBkMode(c.dc, OPAQUE);
        // DT_CALCRECT moves the bottom of the rectangle to the end of the text, so the drawing
        // below gets a fresh one. The result is a height and not a coordinate, hence the 5 added
        // when the bottom is checked.
        Rect measure{10, 5, 10 + k.width, 110};
        int measured = DrawText(c.dc, k.text, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | k.align);
        EXPECT_EQ(c.count(0), 300 * 120) << "measuring draws nothing: " << k.text;
        EXPECT_EQ(measure.bottom, 5 + measured);
        Rect r{10, 5, 10 + k.width, 110};
        int h = DrawText(c.dc, k.text, -1, &r, DT_WORDBREAK | DT_NOPREFIX | k.align);
        EXPECT_EQ(h, k.lines * m.height) << k.text;
        EXPECT_EQ(h, measured) << k.text;
        // The opaque background makes this the box of the painted cells. That is why its left and
        // top can be compared exactly, without allowing for the blank space around a glyph.
        Rect ink = c.box(0);
        if (k.lines > 0) {
            EXPECT_EQ(ink.top, 5) << k.text;
            EXPECT_LE(ink.bottom, 5 + h) << k.text;
            EXPECT_LE(ink.right, 10 + k.width) << k.text;
            if (k.firstX >= 0) {
                EXPECT_EQ(ink.left, k.firstX) << k.text;
            }
        } else {
            EXPECT_EQ(ink.left, -1);
        }
        SelectFont(c.dc, nullptr);
        DeleteFont(font);
    }
    // Text below the box is cut off, but counts in the height.
    Canvas c(100, 40);
    Font* font = MakeFont(kGothic, 16);
    SelectFont(c.dc, font);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, 0x0000FF);
    // Each word gets its own 16-pixel line, so the full height is 3 * 16 = 48. The box ends at 20,
    // so four rows of the second line are painted and none of the third.
    Rect r{0, 0, 24, 20};
    EXPECT_EQ(DrawText(c.dc, "aaa bbb ccc", -1, &r, DT_WORDBREAK), 48);
    EXPECT_EQ(c.box(0).bottom, 20);
    SelectFont(c.dc, nullptr);
    DeleteFont(font);
}

TEST(DcEnumFonts, EachFamilyOnceWithItsCharacterSetInAStableOrder) {
    Canvas c(4, 4);
    std::vector<std::pair<std::string, int>> seen;
    EXPECT_TRUE(EnumFonts(c.dc, [&](const FontFace& f) {
        seen.emplace_back(f.faceName, f.charSet);
        return true;
    }));
    std::set<std::string> names;
    // insert reports false in second when the name was already there, which is how a repeated
    // family is caught.
    for (auto& [name, cs] : seen) EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    auto find = [&](const std::string& n) {
        for (auto& [name, cs] : seen)
            if (name == n) return cs;
        return -1;
    };
    // 128 is SHIFTJIS_CHARSET and 0 is ANSI_CHARSET. find returns -1 for a family that was not
    // listed, which matches neither.
    EXPECT_EQ(find("IPAGothic"), 128);
    EXPECT_EQ(find("IPAMincho"), 128);
    EXPECT_EQ(find("DejaVu Sans"), 0);
    std::vector<std::pair<std::string, int>> again;
    EnumFonts(c.dc, [&](const FontFace& f) {
        again.emplace_back(f.faceName, f.charSet);
        // The face is stored before the answer is given, so the false returned for the second one
        // leaves exactly two. Comparing them with the first listing checks the order.
        return again.size() < 2;  // stops after the second
    });
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], seen[0]);
    EXPECT_EQ(again[1], seen[1]);
    // The test hook replaces the list.
    SetFontEnumeratorForTest([](const FontEnumProc& proc) {
        FontFace f{};
        std::strcpy(f.faceName, "Fake");
        // The work is done in the condition: up to five offers, ending as soon as proc returns
        // false. The callback below accepts two and refuses the third, so n ends at 3 and not 5.
        for (int i = 0; i < 5 && proc(f); ++i) {
        }
    });
    int n = 0;
    EnumFonts(c.dc, [&](const FontFace& f) {
        EXPECT_STREQ(f.faceName, "Fake");
        return ++n < 3;
    });
    EXPECT_EQ(n, 3);
    SetFontEnumeratorForTest(nullptr);
}
