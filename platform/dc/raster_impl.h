// Template bodies of raster.h.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::raster {

// Each row gathers the x where its centre line crosses an edge, sorts them and fills between
// successive pairs, which gives the alternate rule. The last point joins back to the first.
template <class F>
void ScanPolygon(const std::vector<Point>& pts, int subpixel, const Box& box, F&& span) {
    if (pts.size() < 3) return;
    long long minY = pts[0].y, maxY = pts[0].y;
    for (const Point& p : pts) {
        minY = std::min<long long>(minY, p.y);
        maxY = std::max<long long>(maxY, p.y);
    }
    // Division truncates toward zero, so y = -8 at subpixel 16 gives 0 though it lies in row -1;
    // the spare rows cover this.
    int yStart = std::max<long long>(box.y0, minY / subpixel - 1);
    int yEnd = std::min<long long>(box.y1, maxY / subpixel + 2);
    std::vector<double> xs;
    size_t n = pts.size();
    for (int y = yStart; y < yEnd; ++y) {
        double sy = (y + 0.5) * subpixel;
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % n];
            if (a.y == b.y) continue;
            double ya = a.y, yb = b.y;
            // Half-open in y so a vertex shared by two edges counts once.
            if ((sy >= ya && sy < yb) || (sy >= yb && sy < ya)) {
                // In doubles: the difference of two far-apart ints overflows.
                xs.push_back(a.x + (sy - ya) * (static_cast<double>(b.x) - a.x) / (yb - ya));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixels whose centre lies inside [xa, xb).
            double xa = xs[i] / subpixel - 0.5, xb = xs[i + 1] / subpixel - 0.5;
            // With subpixel 16, crossings at 24 and 56 give xa = 1 and xb = 3, so pixels 1 and 2
            // are filled.
            long long x0 = static_cast<long long>(std::ceil(xa));
            long long x1 = static_cast<long long>(std::ceil(xb));
            // Clipping while still in long long keeps the later casts to int in range.
            x0 = std::max<long long>(x0, box.x0);
            x1 = std::min<long long>(x1, box.x1);
            if (x0 < x1) span(y, static_cast<int>(x0), static_cast<int>(x1));
        }
    }
}

template <class F>
void Bresenham(int x0, int y0, int x1, int y1, F&& plot) {
    long long dx = std::llabs(static_cast<long long>(x1) - x0), dy = std::llabs(static_cast<long long>(y1) - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long err = dx - dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        plot(x, y);
        // Both tests use the err from before either step, so one pass can move diagonally: (0, 0)
        // to (3, 1) plots (0, 0), (1, 0), (2, 1).
        long long e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace platform::raster
