// Spans, rectangles and curve flattening for the drawing context.
#include "platform/dc/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cpu.h"
#include "platform/dc/dc_state.h"
#include "platform/dc/font_cache.h"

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
    const Box clip = Intersect(box, SurfaceBox(s));
    x0 = std::max(x0, clip.x0);
    x1 = std::min(x1, clip.x1);
    y0 = std::max(y0, clip.y0);
    y1 = std::min(y1, clip.y1);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) FillRow(s, y, x0, x1, raw);
}

void GlyphRuns(Surface* s, const Box& box, const font::Glyph& g, int x, int y, uint32_t raw) {
    for (const font::Run& r : g.runs) Span(s, box, y + r.y, x + r.x0, x + r.x1, raw);
}

namespace {

#if defined(__SSE2__)
// The glyph's rows straight into a 16- or 32-bit surface, a vector of
// pixels at a time: each set bit of a row's mask takes raw, every other
// pixel is written back as it was. No branch depends on the glyph's shape,
// where filling its many short runs one by one mispredicts nearly every run.
template <int Bytes>
void BlendRows(Surface* s, const font::Glyph& g, int left, int top, uint32_t raw) {
    constexpr int kLanes = 16 / Bytes;
    const __m128i colour = Bytes == 2 ? _mm_set1_epi16(static_cast<short>(raw)) : _mm_set1_epi32(static_cast<int>(raw));
    const __m128i lanes = Bytes == 2 ? _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128) : _mm_setr_epi32(1, 2, 4, 8);
    const int blocks = (g.right - g.left + kLanes - 1) / kLanes;
    uint8_t* row = s->pixels + static_cast<size_t>(top) * s->pitch + static_cast<size_t>(left) * Bytes;
    for (uint64_t bits : g.rows) {
        uint8_t* p = row;
        for (int b = 0; b < blocks; ++b, bits >>= kLanes, p += 16) {
            const int part = static_cast<int>(bits & ((1u << kLanes) - 1));
            const __m128i set = Bytes == 2 ? _mm_set1_epi16(static_cast<short>(part)) : _mm_set1_epi32(part);
            const __m128i mask = Bytes == 2 ? _mm_cmpeq_epi16(_mm_and_si128(set, lanes), lanes)
                                            : _mm_cmpeq_epi32(_mm_and_si128(set, lanes), lanes);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_or_si128(_mm_and_si128(mask, colour), _mm_andnot_si128(mask, old)));
        }
        row += s->pitch;
    }
}
#endif

}  // namespace

void Glyph(Surface* s, const Box& box, const font::Glyph& g, int x, int y, uint32_t raw) {
    if (g.runs.empty()) return;
    const int64_t left = int64_t{x} + g.left, right = int64_t{x} + g.right;
    const int64_t top = int64_t{y} + g.top, bottom = int64_t{y} + g.bottom;
    const bool inside = left >= std::max(box.x0, 0) && right <= std::min(box.x1, s->width) &&
                        top >= std::max(box.y0, 0) && bottom <= std::min(box.y1, s->height);
    if (!inside) return GlyphRuns(s, box, g, x, y, raw);
#if defined(__SSE2__)
    // Whole vectors from the glyph's left edge must stay inside the row.
    const int64_t width = right - left;
    const bool vectors = cpu::Has(cpu::Simd::Sse2) && !g.rows.empty();
    if (vectors && s->format.bitsPerPixel == 16 && left + (width + 7) / 8 * 8 <= s->width) {
        return BlendRows<2>(s, g, static_cast<int>(left), static_cast<int>(top), raw);
    }
    if (vectors && s->format.bitsPerPixel == 32 && left + (width + 3) / 4 * 4 <= s->width) {
        return BlendRows<4>(s, g, static_cast<int>(left), static_cast<int>(top), raw);
    }
#endif
    for (const font::Run& r : g.runs) FillRow(s, y + r.y, x + r.x0, x + r.x1, raw);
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
