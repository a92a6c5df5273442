// Spans, rectangles and curve flattening for the drawing context.
#include "platform/dc/raster.h"

#include "platform/dc/dc_state.h"

namespace platform::raster {

Box SurfaceBox(const Surface* s) { return Box{0, 0, s->width, s->height}; }

Box Intersect(const Box& a, const Box& b) {
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

void Span(Surface* s, const Box& box, int y, int x0, int x1, uint32_t raw) {
    if (y < box.y0 || y >= box.y1) return;
    x0 = std::max(x0, box.x0);
    x1 = std::min(x1, box.x1);
    if (x0 >= x1) return;
    FillSpan(s, y, x0, x1, raw);
}

void FillRect(Surface* s, const Box& box, int x0, int y0, int x1, int y1, uint32_t raw) {
    y0 = std::max(y0, box.y0);
    y1 = std::min(y1, box.y1);
    for (int y = y0; y < y1; ++y) Span(s, box, y, x0, x1, raw);
}

void FlattenBezier(Point p0, Point p1, Point p2, Point p3, std::vector<Point>* out) {
    // Enough steps that no chord is much longer than two pixels.
    // In doubles: the difference of two far-apart ints overflows.
    auto dist = [](Point a, Point b) {
        return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    };
    double len = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
    int steps = std::clamp(static_cast<int>(len / 2), 1, 1024);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out->push_back(Point{static_cast<int>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                             static_cast<int>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
    }
}

}  // namespace platform::raster
