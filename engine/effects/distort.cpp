// Object distortions: the ripple, the edge stretch and the displacement map.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"
#include "platform/surface.h"

namespace oxDraw {

namespace {

// A double truncated toward zero, or false when it is no int (too large or
// not a number): such a pixel is plotted nowhere.
bool Truncated(double v, int64_t* out) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return false;
    *out = static_cast<int64_t>(v);
    return true;
}

bool Inside(const ClipRect& b, int64_t x, int64_t y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }

// Far wider than any surface: the clip rectangle alone ends the stretch.
constexpr int kUnbounded = 1 << 30;

}  // namespace

int DrawRipple(int x, int y, int amplitude, int frequency, int step, float scale, float shear, int number, int sx1,
               int sy1, int sx2, int sy2) {
    if (step <= 0) step = 1;  // a step below 1 would never advance
    return LockedObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        // The wave is normalised over the rectangle as passed, from the
        // corner that clipping moved.
        const double spanX = static_cast<double>(sx2) - a.sx, spanY = static_cast<double>(sy2) - a.sy;
        // 64-bit counters: any step advances without overflow.
        for (int64_t j = 0; j < a.h; j += step) {
            const float ny = static_cast<float>((2.0 / spanY) * j - 1.0);
            const uint16_t* src = v.source.At(a.sx, a.sy + static_cast<int>(j));
            for (int64_t i = 0; i < a.w; i += step) {
                const float nx = static_cast<float>((2.0 / spanX) * i - 1.0);
                const double nx2 = static_cast<double>(nx) * nx, ny2 = static_cast<double>(ny) * ny;
                const double A = std::exp(ny2 - nx2);
                const double B = std::cos(std::sqrt(nx2 + ny2) * frequency);
                const float k = static_cast<float>((A * B + 1.0) * amplitude / 2.0 + static_cast<double>(j));
                int64_t dx, dy;
                if (!Truncated((static_cast<double>(i) + static_cast<double>(j) * shear) * scale, &dx)) continue;
                if (!Truncated(static_cast<double>(k) * scale, &dy)) continue;
                const int64_t tx = a.x + dx, ty = a.y + dy;
                if (Inside(v.bounds, tx, ty)) *v.back.At(static_cast<int>(tx), static_cast<int>(ty)) = src[i];
            }
        }
    });
}

int DrawStretchEdge(int x, int y, int kind, int b, int number, int sx1, int sy1, int sx2, int sy2) {
    if (kind < 0 || kind > 3) return 1;  // no such stretch: nothing drawn
    if (b < 0) b = 0;
    const platform::Surface* object = EffectSource(number);
    if (!object) return 0;
    const int objectW = object->width, objectH = object->height;
    // Kinds 0 and 2 reach for the screen's right or bottom edge.
    if (kind == 0) sx2 = detail::Saturate(static_cast<int64_t>(DRAW.screenWidth) - sx1);
    if (kind == 2) sy2 = detail::Saturate(static_cast<int64_t>(DRAW.screenHeight) - sy1);
    const int sourceW = kind == 0 ? kUnbounded : objectW, sourceH = kind == 2 ? kUnbounded : objectH;
    return LockedObjectEffectWithin(x, y, number, sx1, sy1, sx2, sy2, sourceW, sourceH, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        if (a.w == 0 || a.h == 0) return;
        // The repeated column or row lies inside the object: an offset past
        // its last column or row repeats that one.
        const int lastColumn = objectW - 1 - a.sx, lastRow = objectH - 1 - a.sy;
        if (lastColumn < 0 || lastRow < 0) return;
        const int column = std::min(b, lastColumn), row = std::min(b, lastRow);
        auto put = [](uint16_t* d, uint16_t s) {
            if (s != 0) *d = s;
        };
        switch (kind) {
            case 0:
                for (int r = 0; r < a.h; ++r) {
                    const uint16_t* s = v.source.At(a.sx, a.sy + r);
                    uint16_t* d = v.back.At(a.x, a.y + r);
                    for (int c = 0; c < a.w; ++c) put(d + c, s[std::min(c, column)]);
                }
                break;
            case 1:
                for (int r = 0; r < a.h; ++r) {
                    const uint16_t* s = v.source.At(a.sx, a.sy + r);
                    uint16_t* d = v.back.At(a.x, a.y + r);
                    for (int c = 0; c < a.w; ++c) put(d + c, s[std::max(c, column)]);
                    std::fill(v.back.At(0, a.y + r), d, s[column]);
                }
                break;
            case 2:
                for (int r = 0; r < a.h; ++r) {
                    const uint16_t* s = v.source.At(a.sx, a.sy + std::min(r, row));
                    uint16_t* d = v.back.At(a.x, a.y + r);
                    for (int c = 0; c < a.w; ++c) put(d + c, s[c]);
                }
                break;
            case 3: {
                const uint16_t* edge = v.source.At(a.sx, a.sy + row);
                for (int r = 0; r < a.y; ++r) std::copy(edge, edge + a.w, v.back.At(a.x, r));
                for (int r = 0; r < a.h; ++r) {
                    const uint16_t* s = v.source.At(a.sx, a.sy + std::max(r, row));
                    uint16_t* d = v.back.At(a.x, a.y + r);
                    for (int c = 0; c < a.w; ++c) put(d + c, s[c]);
                }
                break;
            }
        }
    });
}

int DrawDisplace(int x, int y, float strength, int number, int sx1, int sy1, int sx2, int sy2) {
    // A pull of more rows than any rectangle has moves nothing, so the
    // threshold is cut to a range that cannot overflow; not-a-number moves
    // nothing.
    const double t = 31.0 - static_cast<double>(strength) * 31.0;
    const int threshold = t == t ? static_cast<int>(std::clamp(t, -1048576.0, 1048576.0)) : 31;
    return LockedObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        for (int r = 0; r < a.h; ++r) {
            const uint16_t* s = v.source.At(a.sx, a.sy + r);
            uint16_t* d = v.back.At(a.x, a.y + r);
            for (int c = 0; c < a.w; ++c) {
                if (s[c] == 0) continue;
                int pull = EFFECTS.split[s[c]][0] - threshold;
                if (pull < 0 || pull >= a.h - r) pull = 0;
                d[c] = d[c + pull * v.back.step];
            }
        }
    });
}

}  // namespace oxDraw
