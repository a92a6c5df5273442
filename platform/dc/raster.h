// The rasteriser under the drawing context: spans clipped to a box, polygon
// filling by the alternate rule, wide and thin lines, Bézier flattening.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dc.h"

namespace platform::font { struct Glyph; }

namespace platform::raster {

// A clip box, left/top inclusive, right/bottom exclusive.
struct Box {
    int x0, y0, x1, y1;
};
Box SurfaceBox(const Surface* s);
Box Intersect(const Box& a, const Box& b);

// Fills [x0, x1) of row y inside box with raw.
void Span(Surface* s, const Box& box, int y, int x0, int x1, uint32_t raw);
// Fills a rectangle [x0, x1) x [y0, y1) inside box.
void FillRect(Surface* s, const Box& box, int x0, int y0, int x1, int y1, uint32_t raw);
// Fills glyph g's pixels with its pen origin at (x, y), inside box (a glyph
// wholly inside, the usual case, goes straight into the rows).
void Glyph(Surface* s, const Box& box, const font::Glyph& g, int x, int y, uint32_t raw);
// The same, run by run through Span: the rule Glyph's fast paths keep.
void GlyphRuns(Surface* s, const Box& box, const font::Glyph& g, int x, int y, uint32_t raw);

// Calls span(y, x0, x1) for every span inside the polygon, alternate rule,
// pixel centres sampled at (x + 0.5, y + 0.5); points in 1/16 pixels when
// subpixel is 16, else whole pixels.
template <class F>
void ScanPolygon(const std::vector<Point>& points, int subpixel, const Box& box, F&& span);

// The pixels of a one-pixel line from (x0, y0) to (x1, y1), end point left
// out, in drawing order.
template <class F>
void Bresenham(int x0, int y0, int x1, int y1, F&& plot);

// Flattens the cubic Bézier p0..p3 into points (p0 excluded, p3 included).
void FlattenBezier(Point p0, Point p1, Point p2, Point p3, std::vector<Point>* out);

}  // namespace platform::raster

#include "platform/dc/raster_impl.h"
