// Shared pieces of the motion effects.
#include "engine/effects/motion.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/draw/draw.h"

namespace oxDraw {

MotionState MOTION{0.0f, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

int64_t TruncWide(double v) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(v == v)) return 0;
    if (v >= kLimit) return INT64_C(1) << 62;
    if (v <= -kLimit) return -(INT64_C(1) << 62);
    return static_cast<int64_t>(v);
}

namespace {

double WaveCosine(int64_t angle) {
    const double pi = 3.141592653589793;
    return std::cos(static_cast<double>(angle) * 2.0 * pi / 360.0);
}

// The cosines of the angles waves meet every frame, worked out once with
// the same expression (so the same values) as any other angle.
constexpr int64_t kCachedFrom = -1440, kCachedTo = 2880;
struct CosineCache {
    double value[kCachedTo - kCachedFrom];
    CosineCache() {
        for (int64_t a = kCachedFrom; a < kCachedTo; ++a) value[a - kCachedFrom] = WaveCosine(a);
    }
};

}  // namespace

int64_t WaveOffset(int amplitude, int64_t angle) {
    static const CosineCache cache;
    const double c = angle >= kCachedFrom && angle < kCachedTo ? cache.value[angle - kCachedFrom] : WaveCosine(angle);
    return TruncWide(amplitude * c);
}

int64_t WaveAngle(int64_t row, int period, int64_t phaseDegrees) {
    if (period == 0) return row + phaseDegrees;
    // Rows are ints; a 32-bit division is much cheaper per row than a 64-bit one.
    if (row >= INT_MIN && row <= INT_MAX && period != -1)
        return static_cast<int32_t>(row) / period + phaseDegrees;
    return row / period + phaseDegrees;
}

ClipRect MotionBounds() {
    if (!DRAW.back) return ClipRect{0, 0, 0, 0};
    return EffectBounds(DRAW.clip, DRAW.back->width, DRAW.back->height);
}

void CopyRow(int64_t x, int64_t y, int number, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2, bool keyed) {
    const ClipRect b = MotionBounds();
    // Right and bottom first, then left and top, as Put clips.
    if (x + (sx2 - sx1) > b.right) sx2 -= x + (sx2 - sx1) - b.right;
    if (y + (sy2 - sy1) > b.bottom) sy2 -= y + (sy2 - sy1) - b.bottom;
    if (x < b.left) {
        sx1 += b.left - x;
        x = b.left;
    }
    if (y < b.top) {
        sy1 += b.top - y;
        y = b.top;
    }
    if (sx2 <= sx1 || sy2 <= sy1) return;
    // A source beyond the int range lies outside every object.
    auto fits = [](int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
    if (!fits(sx1) || !fits(sy1) || !fits(sx2) || !fits(sy2)) return;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const int a = static_cast<int>(sx1), t = static_cast<int>(sy1), r = static_cast<int>(sx2),
              btm = static_cast<int>(sy2);
    if (keyed)
        Put(ix, iy, number, a, t, r, btm);
    else
        Copy(ix, iy, number, a, t, r, btm);
}

RowSpan VisibleRows(int64_t y, int64_t sy1, int64_t sy2, const ClipRect& bounds) {
    return RowSpan{std::max(sy1, sy1 + bounds.top - y), std::min(sy2, sy1 + bounds.bottom - y)};
}

}  // namespace oxDraw
