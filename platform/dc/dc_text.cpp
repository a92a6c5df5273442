// Text of the drawing context: drawing at a point, measuring, and the
// word-wrapped box. Strings are Shift-JIS; each character (two bytes for a
// double-byte one) is one glyph.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/dc/dc_state.h"
#include "platform/dc/font_cache.h"
#include "platform/dc/raster.h"

namespace platform {
namespace {

using raster::Box;

font::Instance* Selected(Dc* dc) { return dc->font ? InstanceOf(dc->font) : StockInstance(); }

int Length(const char* text, int length) {
    if (!text) return 0;
    return length < 0 ? static_cast<int>(std::strlen(text)) : static_cast<int>(strnlen(text, length));
}

// Width in 26.6 pixels of characters [begin, end) along the baseline.
int64_t Advance(font::Instance* inst, const std::u32string& chars, size_t begin, size_t end) {
    int64_t sum = 0;
    bool rotated = inst->escapement % 3600 != 0;
    for (size_t i = begin; i < end; ++i) {
        const font::Glyph& g = inst->GlyphFor(chars[i]);
        sum += rotated ? std::lround(std::hypot(g.advanceX, g.advanceY)) : g.advanceX;
    }
    return sum;
}

// The text of the call in progress as code points. One buffer for every
// call, so that drawing a line allocates nothing once it has grown.
std::u32string DECODED;

const std::u32string& Decoded(const char* text, int length) {
    font::Decode(text ? text : "", Length(text, length), &DECODED);
    return DECODED;
}

int Pixels(int64_t v26) { return static_cast<int>((v26 + 32) >> 6); }

int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Adds the part of [x0, x1) x [y0, y1) inside box to the context's text bounds.
void Touch(Dc* dc, const Box& box, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, box.x0), y0 = std::max(y0, box.y0);
    x1 = std::min(x1, box.x1), y1 = std::min(y1, box.y1);
    if (x0 >= x1 || y0 >= y1) return;
    Rect& b = dc->textBounds;
    if (b.left >= b.right || b.top >= b.bottom) {
        b = Rect{x0, y0, x1, y1};
        return;
    }
    b = Rect{std::min(b.left, x0), std::min(b.top, y0), std::max(b.right, x1), std::max(b.bottom, y1)};
}

// The rasteriser's span and rectangle, recorded in the text bounds.
void TextSpan(Dc* dc, const Box& box, int y, int x0, int x1, uint32_t raw) {
    raster::Span(dc->surface, box, y, x0, x1, raw);
    Touch(dc, box, x0, y, x1, y + 1);
}
void TextRect(Dc* dc, const Box& box, int x0, int y0, int x1, int y1, uint32_t raw) {
    raster::FillRect(dc->surface, box, x0, y0, x1, y1, raw);
    Touch(dc, box, x0, y0, x1, y1);
}

// Draws characters [begin, end) with the cell's top-left at (x, y), inside box.
void DrawRun(Dc* dc, font::Instance* inst, int64_t x64, int64_t y64, const std::u32string& chars, size_t begin,
             size_t end, const Box& box) {
    Surface* s = dc->surface;
    uint32_t fg = RawFromColorRef(s->format, dc->textColor);
    uint32_t bg = RawFromColorRef(s->format, dc->bkColor);
    bool rotated = inst->escapement % 3600 != 0;
    // A run that cannot reach the box in any direction (rotated, or with
    // glyphs overhanging their cells) is skipped; what is left lies near the
    // box, so the pixel arithmetic below stays well inside int.
    const int64_t advance = Advance(inst, chars, begin, end);  // 26.6 px along the baseline
    const int64_t reach = int64_t{Pixels(advance)} + 2 * int64_t{inst->height} + 64;
    if (x64 + reach < box.x0 || x64 - reach > box.x1 || y64 + reach < box.y0 || y64 - reach > box.y1) return;
    const int x = static_cast<int>(x64), y = static_cast<int>(y64);
    if (!rotated) {
        int width = Pixels(advance);
        // The whole row of cells is filled first, so that a glyph reaching
        // into its neighbour's cell (italic) is not painted over.
        if (dc->bkMode == OPAQUE) TextRect(dc, box, x, y, x + width, y + inst->height, bg);
        int64_t pen = static_cast<int64_t>(x) * 64;
        int base = y + inst->ascent;
        for (size_t i = begin; i < end; ++i) {
            const font::Glyph& g = inst->GlyphFor(chars[i]);
            int ox = Pixels(pen);
            raster::Glyph(s, box, g, ox, base, fg);
            if (g.right > g.left) Touch(dc, box, ox + g.left, base + g.top, ox + g.right, base + g.bottom);
            pen += g.advanceX;
        }
        if (inst->underline) {
            TextRect(dc, box, x, base + inst->underlineOffset, x + width,
                     base + inst->underlineOffset + inst->underlineThickness, fg);
        }
        return;
    }
    // Rotated text: the baseline runs at the escapement angle, counter-clockwise.
    double a = inst->escapement / 10.0 * M_PI / 180.0;
    double ux = std::cos(a), uy = -std::sin(a);  // along the baseline
    double vx = std::sin(a), vy = std::cos(a);   // down the cell
    double length = advance / 64.0;
    auto corner = [&](double along, double down) {
        return Point{static_cast<int>(std::lround((x + along * ux + down * vx) * 16)),
                     static_cast<int>(std::lround((y + along * uy + down * vy) * 16))};
    };
    auto quad = [&](double d0, double d1, uint32_t raw) {
        std::vector<Point> pts{corner(0, d0), corner(length, d0), corner(length, d1), corner(0, d1)};
        raster::ScanPolygon(pts, 16, box, [&](int row, int x0, int x1) { TextSpan(dc, box, row, x0, x1, raw); });
    };
    if (dc->bkMode == OPAQUE) quad(0, inst->height, bg);
    double px = x + inst->ascent * vx, py = y + inst->ascent * vy;
    for (size_t i = begin; i < end; ++i) {
        const font::Glyph& g = inst->GlyphFor(chars[i]);
        int ox = static_cast<int>(std::lround(px)), oy = static_cast<int>(std::lround(py));
        raster::Glyph(s, box, g, ox, oy, fg);
        if (g.right > g.left) Touch(dc, box, ox + g.left, oy + g.top, ox + g.right, oy + g.bottom);
        px += g.advanceX / 64.0;
        py += g.advanceY / 64.0;
    }
    if (inst->underline) {
        double d0 = inst->ascent + inst->underlineOffset;
        quad(d0, d0 + inst->underlineThickness, fg);
    }
}

struct Line {
    size_t begin, end;  // characters drawn on the line
};

bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }
bool IsWide(char32_t c) { return c >= 0x2E80 && !(c >= 0xFF61 && c <= 0xFF9F); }

// Lays chars out in lines no wider than width (26.6), breaking at spaces and
// next to double-byte characters, and by characters inside a word that is
// longer than a line. "\n", "\r\n" and "\r" end a line.
std::vector<Line> Wrap(font::Instance* inst, const std::u32string& chars, int64_t width, bool wordBreak) {
    std::vector<Line> lines;
    size_t n = chars.size(), i = 0;
    while (i < n) {
        size_t start = i;
        int64_t used = 0;
        size_t lastBreak = std::string::npos;  // a line may end before this character
        size_t end = n, next = n;
        for (; i < n; ++i) {
            char32_t c = chars[i];
            if (c == U'\n' || c == U'\r') {
                end = i;
                next = i + 1;
                if (c == U'\r' && next < n && chars[next] == U'\n') ++next;
                break;
            }
            int64_t adv = inst->GlyphFor(c).advanceX;
            if (wordBreak && i > start && !IsBreakSpace(c) && used + adv > width) {
                if (IsWide(c) || IsWide(chars[i - 1])) lastBreak = i;
                if (lastBreak == std::string::npos || lastBreak <= start) lastBreak = i;  // a word too long
                end = lastBreak;
                next = lastBreak;
                break;
            }
            if (IsBreakSpace(c)) lastBreak = i;
            else if (i > start && (IsWide(c) || IsWide(chars[i - 1]))) lastBreak = i;
            used += adv;
        }
        if (i >= n) end = next = n;
        // Spaces where a wrapped line breaks are not drawn, on either line.
        size_t drawEnd = end;
        if (wordBreak && next == end) {
            while (drawEnd > start && IsBreakSpace(chars[drawEnd - 1])) --drawEnd;
            while (next < n && IsBreakSpace(chars[next])) ++next;
        }
        lines.push_back({start, drawEnd});
        i = next;
        // A text ending in a line break has no empty line after it.
    }
    return lines;
}

}  // namespace

bool TextOut(Dc* dc, int x, int y, const char* text, int length) {
    if (!dc) return false;
    font::Instance* inst = Selected(dc);
    if (!inst) return false;
    const std::u32string& chars = Decoded(text, length);
    DrawRun(dc, inst, x, y, chars, 0, chars.size(), raster::SurfaceBox(dc->surface));
    return true;
}

Rect TextBounds(const Dc* dc) { return dc ? dc->textBounds : Rect{0, 0, 0, 0}; }

bool GetTextExtentPoint32(Dc* dc, const char* text, int length, Size* size) {
    if (!dc || !size) return false;
    font::Instance* inst = Selected(dc);
    if (!inst) return false;
    const std::u32string& chars = Decoded(text, length);
    size->cx = Pixels(Advance(inst, chars, 0, chars.size()));
    size->cy = inst->height;
    return true;
}

int DrawText(Dc* dc, const char* text, int length, Rect* rect, uint32_t format) {
    if (!dc || !rect) return 0;
    font::Instance* inst = Selected(dc);
    if (!inst) return 0;
    const std::u32string& chars = Decoded(text, length);
    // 64 bits: the rectangle may span the whole int range.
    const int64_t left = rect->left, top = rect->top, right = rect->right;
    int64_t width = (right - left) * 64;
    std::vector<Line> lines = Wrap(inst, chars, width, (format & DT_WORDBREAK) != 0);
    int height = static_cast<int>(lines.size()) * inst->height;
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK)) {
            int64_t widest = 0;
            for (const Line& l : lines) widest = std::max(widest, Advance(inst, chars, l.begin, l.end));
            rect->right = Saturate(left + Pixels(widest));
        }
        rect->bottom = Saturate(top + height);
        return height;
    }
    Box box = raster::Intersect(raster::SurfaceBox(dc->surface), Box{rect->left, rect->top, rect->right, rect->bottom});
    int64_t y = top;
    for (const Line& l : lines) {
        if (y >= box.y1) break;
        int64_t w = Pixels(Advance(inst, chars, l.begin, l.end));
        int64_t x = left;
        if (format & DT_CENTER) x = left + (right - left - w) / 2;
        else if (format & DT_RIGHT) x = right - w;
        DrawRun(dc, inst, x, y, chars, l.begin, l.end, box);
        y += inst->height;
    }
    return height;
}

}  // namespace platform
