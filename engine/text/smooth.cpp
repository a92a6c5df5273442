// Smoothed text: each line of a layout drawn at twice the size into object 3
// (the line buffer) and reduced to half size into object 2 by a 3 x 3
// averaging filter that mixes the glyph with the back buffer under it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/system/system.h"
#include "engine/text/text_state.h"

namespace oxText {

namespace {

// The pixel layouts the filter knows: by the display depth, 5-bit
// components of a 16-bit pixel, 8-bit components of a 32-bit pixel, or the
// three bytes of a 24-bit pixel. A pixel is empty when its value is 0.
struct Pixels16 {
    static constexpr int kBytes = 2;
    uint32_t shift[3];
    uint32_t max;
    static uint16_t Raw(const uint8_t* row, int x) {
        uint16_t v;
        std::memcpy(&v, row + static_cast<ptrdiff_t>(x) * kBytes, sizeof v);
        return v;
    }
    uint16_t Component(uint16_t v, int c) const { return static_cast<uint16_t>((v >> shift[c]) & 31); }
    uint32_t Make(uint32_t r, uint32_t g, uint32_t b) const {
        return (r << shift[0]) | (g << shift[1]) | (b << shift[2]);
    }
    static void Put(uint8_t* row, int x, uint32_t raw) {
        const auto v = static_cast<uint16_t>(raw);
        std::memcpy(row + static_cast<ptrdiff_t>(x) * kBytes, &v, sizeof v);
    }
};

struct Pixels32 {
    static constexpr int kBytes = 4;
    uint32_t shift[3];
    uint32_t max;
    static uint32_t Raw(const uint8_t* row, int x) {
        uint32_t v;
        std::memcpy(&v, row + static_cast<ptrdiff_t>(x) * kBytes, sizeof v);
        return v;
    }
    uint32_t Component(uint32_t v, int c) const { return (v >> shift[c]) & 255; }
    uint32_t Make(uint32_t r, uint32_t g, uint32_t b) const {
        return (r << shift[0]) | (g << shift[1]) | (b << shift[2]);
    }
    static void Put(uint8_t* row, int x, uint32_t raw) {
        std::memcpy(row + static_cast<ptrdiff_t>(x) * kBytes, &raw, sizeof raw);
    }
};

struct Pixels24 {
    static constexpr int kBytes = 3;
    uint32_t max;
    static uint32_t Raw(const uint8_t* row, int x) {
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * kBytes;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    uint32_t Component(uint32_t v, int c) const { return (v >> (8 * c)) & 255; }
    uint32_t Make(uint32_t r, uint32_t g, uint32_t b) const { return r | (g << 8) | (b << 16); }
    static void Put(uint8_t* row, int x, uint32_t raw) {
        uint8_t* p = row + static_cast<ptrdiff_t>(x) * kBytes;
        p[0] = static_cast<uint8_t>(raw);
        p[1] = static_cast<uint8_t>(raw >> 8);
        p[2] = static_cast<uint8_t>(raw >> 16);
    }
};

struct Locked {
    uint8_t* bits;
    int pitch;  // bytes
};

// The filter works on runs of destination pixels. Each loop below runs a
// fixed number of times over plain arrays, so the compiler turns it into
// vector code (the sums fit 16-bit lanes: at most 9 x 255 + 255).
constexpr int kRun = 256;   // destination pixels a run
constexpr int kLanes = 16;  // iterations of one vectorised step

// Per channel (0-2) and the sample count (3), the sums down the three source
// rows of one destination row: at the even source columns 2i (even[.][i])
// and the odd ones 2i - 1 (odd[.][i]; odd[.][i + 1] is column 2i + 1).
struct ColumnSums {
    uint16_t even[4][kRun];
    uint16_t odd[4][kRun + 1];
};

// Adds column pair i of one source row (columns 2i and 2i + 1) to the sums.
template <class P>
[[gnu::always_inline]] inline void AddPair(const P& px, const uint8_t* __restrict pair, int i,
                                           ColumnSums* __restrict sums) {
    const auto e = P::Raw(pair, 2 * i), o = P::Raw(pair, 2 * i + 1);
    sums->even[0][i] = static_cast<uint16_t>(sums->even[0][i] + px.Component(e, 0));
    sums->even[1][i] = static_cast<uint16_t>(sums->even[1][i] + px.Component(e, 1));
    sums->even[2][i] = static_cast<uint16_t>(sums->even[2][i] + px.Component(e, 2));
    sums->even[3][i] = static_cast<uint16_t>(sums->even[3][i] + (e != 0));
    sums->odd[0][i + 1] = static_cast<uint16_t>(sums->odd[0][i + 1] + px.Component(o, 0));
    sums->odd[1][i + 1] = static_cast<uint16_t>(sums->odd[1][i + 1] + px.Component(o, 1));
    sums->odd[2][i + 1] = static_cast<uint16_t>(sums->odd[2][i + 1] + px.Component(o, 2));
    sums->odd[3][i + 1] = static_cast<uint16_t>(sums->odd[3][i + 1] + (o != 0));
}

// Adds one source row to the sums: n column pairs from pair, and column -1
// (left) when the run has one.
template <class P>
void AddRow(const P& px, const uint8_t* __restrict pair, int n, const uint8_t* left, ColumnSums* __restrict sums) {
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) AddPair(px, pair, i + k, sums);
    for (; i < n; ++i) AddPair(px, pair, i, sums);
    if (left) {
        const uint32_t v = P::Raw(left, 0);
        for (int c = 0; c < 3; ++c) sums->odd[c][0] = static_cast<uint16_t>(sums->odd[c][0] + px.Component(v, c));
        sums->odd[3][0] = static_cast<uint16_t>(sums->odd[3][0] + (v != 0));
    }
}

// Destination pixel i from the sums: a pixel whose 3 x 3 block has no sample
// keeps its value; the others mix the samples, the maximum once and, up to
// eight samples, the back buffer's pixel under them.
template <class P>
[[gnu::always_inline]] inline void MixPixel(const P& px, const ColumnSums* __restrict sums,
                                            const uint8_t* __restrict under,
                                            uint8_t* __restrict out, int i) {
    const uint32_t max = px.max;
    const uint32_t count = sums->odd[3][i] + sums->even[3][i] + sums->odd[3][i + 1];
    const uint32_t ground = P::Raw(under, i);
    const uint32_t fill = count < 8 ? 8 - count : 0;
    const uint32_t r = sums->odd[0][i] + sums->even[0][i] + sums->odd[0][i + 1] + max + fill * px.Component(ground, 0);
    const uint32_t g = sums->odd[1][i] + sums->even[1][i] + sums->odd[1][i + 1] + max + fill * px.Component(ground, 1);
    const uint32_t b = sums->odd[2][i] + sums->even[2][i] + sums->odd[2][i + 1] + max + fill * px.Component(ground, 2);
    const uint32_t kept = P::Raw(out, i);
    const uint32_t mixed = px.Make(std::min(r >> 3, max), std::min(g >> 3, max), std::min(b >> 3, max));
    P::Put(out, i, count == 0 ? kept : mixed);
}

template <class P>
void MixRun(const P& layout, const ColumnSums* __restrict sums, const uint8_t* __restrict under,
            uint8_t* __restrict out, int n) {
    const P px = layout;  // a copy the byte stores cannot reach: no reloads
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) MixPixel(px, sums, under, out, i + k);
    for (; i < n; ++i) MixPixel(px, sums, under, out, i);
}

// The filter over a clipped w x h destination at (dx, dy) from the source
// rectangle starting at (sx, sy); every pixel it touches is inside the three
// surfaces (the caller clipped to them). Samples outside the clipped source
// area (left of its first column, above its first row) are left out. Most
// of a line buffer is empty: a run whose rows have no sample is skipped.
template <class P>
void Reduce(const P& px, const Locked& line, const Locked& work, const Locked& back, int dx, int dy, int sx, int sy,
            int w, int h) {
    const int srcH = 2 * h;  // the clipped source area's rows
    ColumnSums sums;
    for (int j = 0; j < h; ++j) {
        const int cy = 2 * j;
        uint8_t* out = work.bits + static_cast<ptrdiff_t>(dy + j) * work.pitch + static_cast<ptrdiff_t>(dx) * P::kBytes;
        const uint8_t* under =
            back.bits + static_cast<ptrdiff_t>(dy + j) * back.pitch + static_cast<ptrdiff_t>(dx) * P::kBytes;
        for (int i0 = 0; i0 < w; i0 += kRun) {
            const int n = std::min(kRun, w - i0);
            std::memset(&sums, 0, sizeof sums);
            for (int r = cy > 0 ? -1 : 0; r <= (cy + 1 < srcH ? 1 : 0); ++r) {
                const uint8_t* row = line.bits + static_cast<ptrdiff_t>(sy + cy + r) * line.pitch +
                                     static_cast<ptrdiff_t>(sx + 2 * i0) * P::kBytes;
                AddRow(px, row, n, i0 > 0 ? row - P::kBytes : nullptr, &sums);
            }
            uint16_t samples = 0;
            for (int i = 0; i < n; ++i) samples |= sums.even[3][i] | sums.odd[3][i + 1];
            samples |= sums.odd[3][0];
            if (samples == 0) continue;
            const ptrdiff_t at = static_cast<ptrdiff_t>(i0) * P::kBytes;
            MixRun(px, &sums, under + at, out + at, n);
        }
    }
}

bool LockAs(platform::Surface* s, Locked* out) {
    void* bits = nullptr;
    if (!s || platform::Lock(s, &bits, &out->pitch) != DD_OK) return false;
    out->bits = static_cast<uint8_t*>(bits);
    return true;
}

// The line buffer was clear before the line was drawn: clearing what its
// text set makes it clear again, at the cost of the line, not of the screen.
void ClearLineBuffer(const platform::Rect& drawn) {
    if (drawn.left < drawn.right && drawn.top < drawn.bottom)
        platform::BltFill(oxDraw::DRAW.objects[3].surface, &drawn, 0);
}

void OpenLinePass() {
    OpenPass(oxDraw::DRAW.objects[3].surface);
    platform::SetBkMode(TEXT.dc, platform::TRANSPARENT);
}

}  // namespace

int SmoothLine(int dx, int dy, int sx1, int sy1, int sx2, int sy2) {
    using oxDraw::DRAW;
    platform::Surface* line = DRAW.objects[3].surface;
    platform::Surface* work = DRAW.objects[2].surface;
    platform::Surface* back = DRAW.back;
    if (!line || !work || !back) return 0;

    int64_t w = (static_cast<int64_t>(sx2) - sx1) / 2, h = (static_cast<int64_t>(sy2) - sy1) / 2;
    int64_t x = dx, y = dy, sx = sx1, sy = sy1;
    // The clip rectangle, cut to the work surface and the back buffer: the
    // filter writes one and reads the other at the same place.
    const int64_t left = std::max(DRAW.clip.left, 0), top = std::max(DRAW.clip.top, 0);
    const int64_t right = std::min({DRAW.clip.right, work->width, back->width});
    const int64_t bottom = std::min({DRAW.clip.bottom, work->height, back->height});
    if (x + w > right) w = right - x;
    if (y + h > bottom) h = bottom - y;
    if (x < left) sx += 2 * (left - x), w -= left - x, x = left;
    if (y < top) sy += 2 * (top - y), h -= top - y, y = top;
    // The source rectangle stays inside the line buffer: a line longer or
    // taller than the screen is cut to it.
    if (sx < 0 || sy < 0) return 1;
    w = std::min(w, (line->width - sx) / 2);
    h = std::min(h, (line->height - sy) / 2);
    if (w < 0 || h < 0) return 1;

    Locked l{}, o{}, b{};
    if (!LockAs(line, &l)) return 0;
    if (!LockAs(work, &o)) {
        platform::Unlock(line);
        return 0;
    }
    if (!LockAs(back, &b)) {
        platform::Unlock(work);
        platform::Unlock(line);
        return 0;
    }
    const auto& pf = DRAW.pf;
    const int depth = oxSystem::GetDepth();
    const int bytes = back->format.bitsPerPixel / 8;
    const int X = static_cast<int>(x), Y = static_cast<int>(y), SX = static_cast<int>(sx), SY = static_cast<int>(sy);
    const int W = static_cast<int>(w), H = static_cast<int>(h);
    // The channels follow the display depth; the rows are the surfaces' own.
    // A depth whose pixels are not the surfaces' size is left alone.
    if (depth == 16 && bytes == 2)
        Reduce(Pixels16{{pf.shift5[0], pf.shift5[1], pf.shift5[2]}, 31}, l, o, b, X, Y, SX, SY, W, H);
    else if (depth == 32 && bytes == 4)
        Reduce(Pixels32{{pf.shift[0], pf.shift[1], pf.shift[2]}, 255}, l, o, b, X, Y, SX, SY, W, H);
    else if (depth != 16 && depth != 32 && bytes == 3)
        Reduce(Pixels24{255}, l, o, b, X, Y, SX, SY, W, H);
    platform::Unlock(line);
    platform::Unlock(work);
    platform::Unlock(back);
    return 1;
}

void DrawSmooth(int x, int y, int right, int bottom, const char* text, int style) {
    using oxDraw::DRAW;
    if (!TEXT.font) return;
    if (!text) text = "";
    oxDraw::ClearObject(2);
    ClosePass();
    oxDraw::ClearObject(3);
    OpenLinePass();

    int penX = x, penY = y;
    int lineX = 0;
    const int spacing = style & 0xFF;
    int lineHeight = spacing + TEXT.height;
    LiftNearBlack();
    platform::Rect* rects = TEXT.chars;
    rects[0] = platform::Rect{x, y, x, y};
    int n = 1;
    auto flushLine = [&]() {
        int h2 = lineHeight;
        if (penY + lineHeight / 2 > bottom) h2 -= (penY + lineHeight / 2 - bottom) * 2;
        rects[0].right = std::max(rects[0].right, lineX / 2 + penX);
        rects[0].bottom = std::max(rects[0].bottom, penY + h2 / 2);
        SmoothLine(penX, penY, 0, 0, lineX, h2);
    };

    for (int i = 0; text[i] != '\0';) {
        const int length = CharLength(text + i);
        const bool lineFeed = text[i] == '\n';
        int w = 0, h = 0;
        if (!lineFeed) {
            DrawDecorated(lineX, 0, text + i, length, style, 2);
            platform::Size size{0, 0};
            platform::GetTextExtentPoint32(TEXT.dc, text + i, length, &size);
            w = size.cx + (size.cx & 1);
            h = size.cy + (size.cy & 1);
            if (style & kShadow) w += 2, h += 2;
            if (style & kThickenRight) w += 1;
            if (style & kThickenDown) h += 1;
        }
        if (n >= kCharRectCount) break;  // the list is full: the layout ends
        const int left = lineX / 2 + penX;
        rects[n++] = platform::Rect{left, penY, left + w / 2, penY + h / 2};
        lineX += w;
        lineHeight = std::max(lineHeight, h);

        const bool pastRight = lineX / 2 + penX >= right;
        if (!pastRight && lineX < DRAW.screenWidth && !lineFeed) {
            i += length;
            continue;
        }
        --n;
        const bool hangs = pastRight && IsLineEndPunctuation(text + i, length);
        const bool takenBack = !hangs && !lineFeed;
        if (takenBack)
            lineX -= w;
        else
            i += length;
        const platform::Rect drawn = platform::TextBounds(TEXT.dc);
        ClosePass();
        flushLine();
        ClearLineBuffer(drawn);
        OpenLinePass();
        const int lineY = penY;
        const bool nothingFlushed = lineX == 0;
        penX += lineX / 2;
        if (w / 2 + penX >= right || lineFeed) {
            penX = x;
            penY += lineHeight / 2;
        }
        lineX = 0;
        lineHeight = spacing + TEXT.height;
        if (penY >= bottom) break;
        // A character taken back from an empty line that did not move the pen
        // down would be taken back for ever.
        if (takenBack && nothingFlushed && penY == lineY) break;
    }
    if (lineX != 0) {
        ClosePass();
        flushLine();
        OpenLinePass();
    }
    TEXT.charCount = n;
    if (TEXT.showNow == 1) oxDraw::Put(rects[0].left, rects[0].top, 2, rects[0].left, rects[0].top, rects[0].right,
                                       rects[0].bottom);
    ResetReveal();
}

void PrepareSmooth(int x, int y, int right, int bottom, const char* text, int style) {
    TEXT.showNow = 0;
    DrawSmooth(x, y, right, bottom, text, style);
}

}  // namespace oxText
