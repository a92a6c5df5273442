// Colour filters and edge smoothing: kept channels, a brightness factor, and
// outline pixels averaged with the background that touches them.
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"

namespace oxDraw {

using namespace colour;

// With all three arguments 0 the mask is 0, and the object's non-zero pixels are drawn as a black
// silhouette. A pixel whose kept channels are empty also turns black instead of transparent,
// because the kernel tests the source before masking.
int DrawChannels(int x, int y, int red, int green, int blue, int number, int sx1, int sy1, int sx2, int sy2) {
    uint16_t mask = 0;
    if (red != 0) mask |= static_cast<uint16_t>(DRAW.pf.mask[0]);
    if (green != 0) mask |= static_cast<uint16_t>(DRAW.pf.mask[1]);
    if (blue != 0) mask |= static_cast<uint16_t>(DRAW.pf.mask[2]);
    const auto row = Use().channels;
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, mask); });
}

int DrawShade(int x, int y, float factor, int number, int sx1, int sy1, int sx2, int sy2) {
    return DrawShadeRGB(x, y, factor, factor, factor, number, sx1, sy1, sx2, sy2);
}

int DrawSmooth(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    Layout5 layout;
    const bool inPlace = MakeLayout5(DRAW.pf.mask, &layout);
    const auto kernel = Use().smooth;
    return LockedObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        if (a.w == 0 || a.h == 0) return;
        // Neighbours are looked for only inside the clipped rectangle.
        for (int r = 0; r < a.h; ++r) {
            // A null row tells the kernel that there is no neighbour on that side, so the first
            // and last clipped rows never reach outside the rectangle.
            const bool up = r > 0, down = r + 1 < a.h;
            // Rows can be smoothed in place from top to bottom: the kernel reads background only
            // where the source is 0, and such pixels are never written, so the row above still
            // holds its original background there.
            const SmoothRows rows{v.source.At(a.sx, a.sy + r),
                                  up ? v.source.At(a.sx, a.sy + r - 1) : nullptr,
                                  down ? v.source.At(a.sx, a.sy + r + 1) : nullptr,
                                  v.back.At(a.x, a.y + r),
                                  up ? v.back.At(a.x, a.y + r - 1) : nullptr,
                                  down ? v.back.At(a.x, a.y + r + 1) : nullptr};
            if (inPlace)
                kernel(rows, static_cast<size_t>(a.w), layout);
            else
                SmoothRowTable(rows, static_cast<size_t>(a.w), DRAW.pf.shift5);
        }
    });
}

}  // namespace oxDraw
