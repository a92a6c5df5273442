// Lines, rectangles, polygons, Bézier curves, inversion and the stretching
// copy of the drawing context.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dc/dc_state.h"
#include "platform/dc/raster.h"

namespace platform {
namespace {

using raster::Box;

// Lines far outside the surface are cut down to it first, so that absurd
// coordinates cost nothing; nearer ones keep their exact pixels.
constexpr long long kFar = 1 << 15;

// The segment is cut to the surface grown by margin on every side, which must
// cover the pen's reach from its centre line.
bool ClipFar(double& x0, double& y0, double& x1, double& y1, const Surface* s, double margin) {
    double lo = -margin, hiX = s->width + margin, hiY = s->height + margin;
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    if (!edge(-dx, x0 - lo) || !edge(dx, hiX - x0) || !edge(-dy, y0 - lo) || !edge(dy, hiY - y0)) return false;
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    return true;
}

void ThinLine(Dc* dc, int x0, int y0, int x1, int y1, uint32_t raw) {
    Surface* s = dc->surface;
    if (std::llabs(x0) > kFar || std::llabs(y0) > kFar || std::llabs(x1) > kFar || std::llabs(y1) > kFar) {
        double a = x0, b = y0, c = x1, d = y1;
        if (!ClipFar(a, b, c, d, s, 64)) return;
        x0 = static_cast<int>(std::lround(a)), y0 = static_cast<int>(std::lround(b));
        x1 = static_cast<int>(std::lround(c)), y1 = static_cast<int>(std::lround(d));
    }
    raster::Bresenham(x0, y0, x1, y1, [&](int x, int y) {
        if (Inside(s, x, y)) StoreRaw(s, x, y, raw);
    });
}

// Pens wider than this (radius, px) take the row-by-row path below: the
// outline polygon of the usual path, in 1/16 pixels, would leave int range.
constexpr double kHugeRadius = 1 << 22;

// A line with a pen far wider than any surface: the pen's shape (the segment
// grown by r, a convex capsule) meets each row in one interval, found in
// doubles; pixels whose centres lie in it are drawn.
void HugeWideLine(Surface* s, double ax, double ay, double bx, double by, double r, uint32_t raw) {
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    for (int y = 0; y < s->height; ++y) {
        const double yc = y + 0.5;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto disc = [&](double px, double py) {
            const double d = yc - py;
            if (std::fabs(d) > r) return;
            const double h = std::sqrt(r * r - d * d);
            lo = std::min(lo, px - h);
            hi = std::max(hi, px + h);
        };
        disc(ax, ay);
        disc(bx, by);
        if (len > 0) {
            // The band along the segment: 0 <= (P - A).u <= len, |(P - A).n| <= r.
            const double ux = dx / len, uy = dy / len;
            double bandLo = -HUGE_VAL, bandHi = HUGE_VAL;
            auto within = [&](double slope, double offset, double min, double max) {  // min <= offset + slope x <= max
                if (slope == 0) {
                    if (offset < min || offset > max) bandLo = HUGE_VAL;
                    return;
                }
                double a = (min - offset) / slope, b = (max - offset) / slope;
                if (a > b) std::swap(a, b);
                bandLo = std::max(bandLo, a);
                bandHi = std::min(bandHi, b);
            };
            within(ux, (yc - ay) * uy - ax * ux, 0, len);
            within(-uy, (yc - ay) * ux + ax * uy, -r, r);
            if (bandLo <= bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        if (lo > hi) continue;
        const double first = std::max(std::ceil(lo - 0.5), 0.0), last = std::min(std::floor(hi - 0.5), s->width - 1.0);
        if (first <= last) FillSpan(s, y, static_cast<int>(first), static_cast<int>(last) + 1, raw);
    }
}

// A wide line as Windows draws it, with round ends: every pixel
// whose centre lies within width / 2 of the segment.
void WideLine(Dc* dc, int x0, int y0, int x1, int y1, int width, uint32_t raw) {
    Surface* s = dc->surface;
    double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    double r = width / 2.0;
    if (!ClipFar(ax, ay, bx, by, s, r + 64)) return;
    if (r > kHugeRadius) {
        HugeWideLine(s, ax, ay, bx, by, r, raw);
        return;
    }
    double angle = std::atan2(by - ay, bx - ax);
    int steps = static_cast<int>(std::clamp<int64_t>(int64_t{width} * 2, 8, 64));
    std::vector<Point> cap;
    constexpr int kSub = 16;
    auto add = [&](double cx, double cy, double a) {
        cap.push_back(Point{static_cast<int>(std::lround((cx + r * std::cos(a)) * kSub)),
                            static_cast<int>(std::lround((cy + r * std::sin(a)) * kSub))});
    };
    for (int i = 0; i <= steps; ++i) add(bx, by, angle - M_PI / 2 + M_PI * i / steps);
    for (int i = 0; i <= steps; ++i) add(ax, ay, angle + M_PI / 2 + M_PI * i / steps);
    raster::ScanPolygon(cap, kSub, raster::SurfaceBox(s),
                        [&](int y, int xa, int xb) { FillSpan(s, y, xa, xb, raw); });
}

void PenLine(Dc* dc, int x0, int y0, int x1, int y1) {
    if (dc->pen.style == PS_NULL) return;
    uint32_t raw = RawFromColorRef(dc->surface->format, dc->pen.color);
    if (dc->pen.width <= 1) {
        ThinLine(dc, x0, y0, x1, y1, raw);
    } else {
        WideLine(dc, x0, y0, x1, y1, dc->pen.width, raw);
    }
}

bool HatchBit(int hatch, int x, int y) {
    int u = x & 7, v = y & 7;
    switch (hatch) {
    case 0: return v == 4;                    // HS_HORIZONTAL
    case 1: return u == 4;                    // HS_VERTICAL
    case 2: return u == 7 - v;                // HS_FDIAGONAL
    case 3: return u == v;                    // HS_BDIAGONAL
    case 4: return u == 4 || v == 4;          // HS_CROSS
    default: return u == v || u == 7 - v;     // HS_DIAGCROSS
    }
}

// Fills [x0, x1) of row y with the selected brush.
void BrushSpan(Dc* dc, int y, int x0, int x1) {
    Surface* s = dc->surface;
    const Brush& b = dc->brush;
    if (b.style == BS_NULL) return;
    uint32_t fg = RawFromColorRef(s->format, b.color);
    if (b.style != BS_HATCHED) {
        FillSpan(s, y, x0, x1, fg);
        return;
    }
    bool opaque = dc->bkMode == OPAQUE;
    uint32_t bg = RawFromColorRef(s->format, dc->bkColor);
    if (y < 0 || y >= s->height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s->width);
    for (int x = x0; x < x1; ++x) {
        if (HatchBit(b.hatch, x, y)) {
            StoreRaw(s, x, y, fg);
        } else if (opaque) {
            StoreRaw(s, x, y, bg);
        }
    }
}

}  // namespace

bool MoveTo(Dc* dc, int x, int y, Point* old) {
    if (!dc) return false;
    if (old) *old = dc->position;
    dc->position = Point{x, y};
    return true;
}

bool LineTo(Dc* dc, int x, int y) {
    if (!dc) return false;
    PenLine(dc, dc->position.x, dc->position.y, x, y);
    dc->position = Point{x, y};
    return true;
}

bool Rectangle(Dc* dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Surface* s = dc->surface;
    const raster::Box box = raster::SurfaceBox(s);
    const int w = dc->pen.style == PS_NULL ? 0 : std::max(1, dc->pen.width);
    // Edges in 64 bits (the corners may lie anywhere in int range), then cut
    // to just outside the surface, which keeps every span's pixels.
    const int64_t l = left, t = top, r = right, b = bottom;
    auto nearX = [&](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{s->width} + 1)); };
    auto nearY = [&](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{s->height} + 1)); };
    // The brush fills inside the one-pixel outline; a wider pen is drawn
    // over it afterwards.
    const int64_t in = std::min(w, 1);
    for (int y = std::max(nearY(t + in), 0), y1 = std::min(nearY(b - in), s->height); y < y1; ++y)
        BrushSpan(dc, y, nearX(l + in), nearX(r - in));
    if (w == 0) return true;
    const uint32_t raw = RawFromColorRef(s->format, dc->pen.color);
    if (w == 1) {
        // The outline on the rectangle's own edge pixels.
        const int64_t band = std::min<int64_t>(1, (b - t + 1) / 2), side = std::min<int64_t>(1, (r - l + 1) / 2);
        raster::FillRect(s, box, nearX(l), nearY(t), nearX(r), nearY(t + band), raw);
        raster::FillRect(s, box, nearX(l), nearY(b - band), nearX(r), nearY(b), raw);
        raster::FillRect(s, box, nearX(l), nearY(t + band), nearX(l + side), nearY(b - band), raw);
        raster::FillRect(s, box, nearX(r - side), nearY(t + band), nearX(r), nearY(b - band), raw);
    } else if (r > l && b > t) {
        // A solid pen is centred on those edge pixels, reaching as far out as
        // in, with the round joins of wide lines.
        const Point corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
        for (int i = 0; i < 4; ++i) {
            const Point& a = corners[i];
            const Point& c = corners[(i + 1) % 4];
            WideLine(dc, a.x, a.y, c.x, c.y, w, raw);
        }
    }
    return true;
}

bool Polygon(Dc* dc, const Point* points, int count) {
    if (!dc || !points || count < 2) return false;
    std::vector<Point> pts(points, points + count);
    if (dc->brush.style != BS_NULL && count >= 3) {
        raster::ScanPolygon(pts, 1, raster::SurfaceBox(dc->surface),
                            [&](int y, int x0, int x1) { BrushSpan(dc, y, x0, x1); });
    }
    for (int i = 0; i < count; ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % count];
        PenLine(dc, a.x, a.y, b.x, b.y);
    }
    return true;
}

bool PolyBezier(Dc* dc, const Point* points, int count) {
    if (!dc || !points || count < 1 || (count - 1) % 3 != 0) return false;
    std::vector<Point> path{points[0]};
    for (int i = 1; i + 2 < count; i += 3) raster::FlattenBezier(points[i - 1], points[i], points[i + 1], points[i + 2], &path);
    for (size_t i = 0; i + 1 < path.size(); ++i) PenLine(dc, path[i].x, path[i].y, path[i + 1].x, path[i + 1].y);
    // Unlike a line, a curve ends on its last point.
    if (count > 1 && dc->pen.style != PS_NULL && dc->pen.width <= 1 && Inside(dc->surface, path.back().x, path.back().y)) {
        StoreRaw(dc->surface, path.back().x, path.back().y, RawFromColorRef(dc->surface->format, dc->pen.color));
    }
    return true;
}

bool InvertRect(Dc* dc, const Rect& rect) {
    if (!dc) return false;
    Surface* s = dc->surface;
    // Every bit of a 16-bit pixel, 5-5-5's unused top bit too; a 32-bit
    // pixel's unused byte stays 0, as everywhere in the layer.
    const uint32_t mask = s->format.bitsPerPixel == 16 ? 0xFFFFu : s->format.rMask | s->format.gMask | s->format.bMask;
    int x0 = std::max(rect.left, 0), x1 = std::min(rect.right, s->width);
    int y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, s->height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) StoreRaw(s, x, y, LoadRaw(s, x, y) ^ mask);
    return true;
}

namespace {

// The source coordinate of every destination pixel centre i of [first, last)
// along one axis: floor(from + (i - origin + 0.5) x span / size), or -1 where
// it falls outside 0..limit - 1.
std::vector<int> SourceCoordinates(int first, int last, int origin, int from, int span, int size, int limit) {
    std::vector<int> at(static_cast<size_t>(std::max(last - first, 0)));
    for (int i = first; i < last; ++i) {
        const double f = from + (i - origin + 0.5) * span / static_cast<double>(size);
        const int p = static_cast<int>(std::floor(f));
        at[static_cast<size_t>(i - first)] = p < 0 || p >= limit ? -1 : p;
    }
    return at;
}

// One destination row from one source row through the column table.
template <class Pixel>
void StretchRow(uint8_t* to, const uint8_t* from, const int* columns, int n) {
    auto* d = reinterpret_cast<Pixel*>(to);
    const auto* s = reinterpret_cast<const Pixel*>(from);
    for (int k = 0; k < n; ++k) d[k] = s[columns[k]];
}

// 16-bit rows between two surfaces, the common case, four pixels a store:
// the loop is bound by its loads and stores. (Onto its own surface a pixel
// may read one just written, so the one-by-one row is kept there.) The
// packing puts the first pixel lowest.
static_assert(std::endian::native == std::endian::little);
void StretchRow16(uint8_t* to, const uint8_t* from, const int* columns, int n) {
    const auto* s = reinterpret_cast<const uint16_t*>(from);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const uint64_t four = static_cast<uint64_t>(s[columns[k]]) | static_cast<uint64_t>(s[columns[k + 1]]) << 16 |
                              static_cast<uint64_t>(s[columns[k + 2]]) << 32 |
                              static_cast<uint64_t>(s[columns[k + 3]]) << 48;
        std::memcpy(to + static_cast<size_t>(k) * 2, &four, sizeof four);
    }
    auto* d = reinterpret_cast<uint16_t*>(to);
    for (; k < n; ++k) d[k] = s[columns[k]];
}

void StretchRow24(uint8_t* d, const uint8_t* s, const int* columns, int n) {
    for (int k = 0; k < n; ++k, d += 3) {
        const uint8_t* p = s + static_cast<size_t>(columns[k]) * 3;
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
    }
}

}  // namespace

bool StretchBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh) {
    if (!dst || !src || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
    Surface* d = dst->surface;
    Surface* s = src->surface;
    // A negative size on one side only mirrors; normalise the destination.
    if (w < 0) {
        x += w, w = -w, sx += sw, sw = -sw;
    }
    if (h < 0) {
        y += h, h = -h, sy += sh, sh = -sh;
    }
    bool same = d->format.bitsPerPixel == s->format.bitsPerPixel && d->format.rMask == s->format.rMask &&
                d->format.gMask == s->format.gMask && d->format.bMask == s->format.bMask;
    int x0 = std::max(x, 0), x1 = std::min<long long>(static_cast<long long>(x) + w, d->width);
    int y0 = std::max(y, 0), y1 = std::min<long long>(static_cast<long long>(y) + h, d->height);
    if (x1 <= x0 || y1 <= y0) return true;
    // Each source column and row is found once. The source column only grows
    // (or, mirrored, only shrinks) along the row, so the columns inside the
    // source are one run of the table.
    const std::vector<int> columns = SourceCoordinates(x0, x1, x, sx, sw, w, s->width);
    const std::vector<int> rows = SourceCoordinates(y0, y1, y, sy, sh, h, s->height);
    const auto inside = [](int c) { return c >= 0; };
    const auto runBegin = std::find_if(columns.begin(), columns.end(), inside);
    const auto runEnd = std::find_if_not(runBegin, columns.end(), inside);
    if (runBegin == runEnd) return true;
    const int first = x0 + static_cast<int>(runBegin - columns.begin());
    const int n = static_cast<int>(runEnd - runBegin);
    const int* table = &*runBegin;
    const int bpp = d->format.bitsPerPixel;
    const int bytes = bpp == 16 ? 2 : bpp == 24 ? 3 : 4;  // as StoreRaw addresses them
    const uint8_t* previous = nullptr;  // the last row drawn, while it can be copied
    int previousRow = -1;
    for (int dy = y0; dy < y1; ++dy) {
        const int py = rows[static_cast<size_t>(dy - y0)];
        if (py < 0) continue;
        uint8_t* to = d->pixels + static_cast<size_t>(dy) * d->pitch + static_cast<size_t>(first) * bytes;
        if (!same) {
            for (int k = 0; k < n; ++k) {
                const uint32_t raw = LoadRaw(s, table[k], py);
                StoreRaw(d, first + k, dy, RawFromColorRef(d->format, ColorRefFromRaw(s->format, raw)));
            }
            continue;
        }
        // A growing stretch draws the same source row again: the row just
        // drawn is its copy (unless drawing onto the source changed it).
        if (py == previousRow && d != s) {
            std::memcpy(to, previous, static_cast<size_t>(n) * bytes);
            continue;
        }
        const uint8_t* from = s->pixels + static_cast<size_t>(py) * s->pitch;
        switch (bpp) {
            case 16:
                if (d != s)
                    StretchRow16(to, from, table, n);
                else
                    StretchRow<uint16_t>(to, from, table, n);
                break;
            case 24: StretchRow24(to, from, table, n); break;
            default: StretchRow<uint32_t>(to, from, table, n); break;
        }
        previous = to;
        previousRow = py;
    }
    return true;
}

}  // namespace platform
