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
// three bytes of a 24-bit pixel.
struct Pixels16 {
    static constexpr int kBytes = 2;
    uint32_t shift[3];
    uint32_t max;
    bool Empty(const uint8_t* p) const { return *reinterpret_cast<const uint16_t*>(p) == 0; }
    void Add(const uint8_t* p, uint32_t sum[3]) const {
        const uint32_t v = *reinterpret_cast<const uint16_t*>(p);
        for (int c = 0; c < 3; ++c) sum[c] += (v >> shift[c]) & 31;
    }
    void Store(uint8_t* p, const uint32_t comp[3]) const {
        *reinterpret_cast<uint16_t*>(p) =
            static_cast<uint16_t>((comp[0] << shift[0]) | (comp[1] << shift[1]) | (comp[2] << shift[2]));
    }
};

struct Pixels32 {
    static constexpr int kBytes = 4;
    uint32_t shift[3];
    uint32_t max;
    bool Empty(const uint8_t* p) const { return *reinterpret_cast<const uint32_t*>(p) == 0; }
    void Add(const uint8_t* p, uint32_t sum[3]) const {
        const uint32_t v = *reinterpret_cast<const uint32_t*>(p);
        for (int c = 0; c < 3; ++c) sum[c] += (v >> shift[c]) & 255;
    }
    void Store(uint8_t* p, const uint32_t comp[3]) const {
        *reinterpret_cast<uint32_t*>(p) = (comp[0] << shift[0]) | (comp[1] << shift[1]) | (comp[2] << shift[2]);
    }
};

struct Pixels24 {
    static constexpr int kBytes = 3;
    uint32_t max;
    bool Empty(const uint8_t* p) const { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
    void Add(const uint8_t* p, uint32_t sum[3]) const {
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
    void Store(uint8_t* p, const uint32_t comp[3]) const {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(comp[c]);
    }
};

struct Locked {
    uint8_t* bits;
    int pitch;  // bytes
};

// The raw value of a pixel as one number, for telling empty pixels apart.
template <class P>
uint32_t RawOf(const uint8_t* p) {
    if constexpr (P::kBytes == 2) return *reinterpret_cast<const uint16_t*>(p);
    if constexpr (P::kBytes == 4) return *reinterpret_cast<const uint32_t*>(p);
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// The filter over a clipped w x h destination at (dx, dy) from the source
// rectangle starting at (sx, sy); every pixel it touches is inside the three
// surfaces (the caller clipped to them). Most of a line buffer is empty, so
// each destination row first ORs its three source rows column by column:
// a destination pixel whose three columns are all 0 has no glyph sample.
template <class P>
void Reduce(const P& px, const Locked& line, const Locked& work, const Locked& back, int dx, int dy, int sx, int sy,
            int w, int h) {
    const int srcW = 2 * w, srcH = 2 * h;  // the clipped source area
    std::vector<uint32_t> columns(static_cast<size_t>(srcW) + 2, 0);  // [0] and [srcW + 1]: outside, empty
    auto sourceRow = [&](int r) { return line.bits + static_cast<ptrdiff_t>(sy + r) * line.pitch + static_cast<ptrdiff_t>(sx) * P::kBytes; };
    for (int j = 0; j < h; ++j) {
        const int cy = 2 * j;
        const int rowFirst = cy > 0 ? -1 : 0, rowLast = cy + 1 < srcH ? 1 : 0;
        const uint8_t* rows[3] = {nullptr, nullptr, nullptr};
        for (int r = rowFirst; r <= rowLast; ++r) rows[r + 1] = sourceRow(cy + r);
        // For the emptiness test a missing row may stand in for the centre row.
        const uint8_t* a = rows[0] ? rows[0] : rows[1];
        const uint8_t* b = rows[1];
        const uint8_t* c = rows[2] ? rows[2] : rows[1];
        uint32_t any = 0;
        for (int x = 0; x < srcW; ++x) {
            const ptrdiff_t o = static_cast<ptrdiff_t>(x) * P::kBytes;
            const uint32_t v = RawOf<P>(a + o) | RawOf<P>(b + o) | RawOf<P>(c + o);
            columns[x + 1] = v;
            any |= v;
        }
        if (any == 0) continue;
        uint8_t* out = work.bits + static_cast<ptrdiff_t>(dy + j) * work.pitch + static_cast<ptrdiff_t>(dx) * P::kBytes;
        const uint8_t* under =
            back.bits + static_cast<ptrdiff_t>(dy + j) * back.pitch + static_cast<ptrdiff_t>(dx) * P::kBytes;
        for (int i = 0; i < w; ++i) {
            const int cx = 2 * i;
            if ((columns[cx] | columns[cx + 1] | columns[cx + 2]) == 0) continue;
            const int colFirst = cx > 0 ? -1 : 0, colLast = cx + 1 < srcW ? 1 : 0;
            uint32_t sum[3] = {0, 0, 0};
            int count = 0;
            for (const uint8_t* row : rows) {
                if (!row) continue;
                for (int c = colFirst; c <= colLast; ++c) {
                    const uint8_t* p = row + static_cast<ptrdiff_t>(cx + c) * P::kBytes;
                    if (px.Empty(p)) continue;
                    px.Add(p, sum);
                    ++count;
                }
            }
            for (uint32_t& s : sum) s += px.max;
            if (count < 8) {  // the background makes up the eight samples
                uint32_t ground[3] = {0, 0, 0};
                px.Add(under + static_cast<ptrdiff_t>(i) * P::kBytes, ground);
                for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint32_t>(8 - count) * ground[c];
            }
            uint32_t comp[3];
            for (int c = 0; c < 3; ++c) comp[c] = std::min(sum[c] >> 3, px.max);
            px.Store(out + static_cast<ptrdiff_t>(i) * P::kBytes, comp);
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
