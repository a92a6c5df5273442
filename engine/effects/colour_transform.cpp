// Colour transforms of objects: per-channel factors, brightness levels
// through the darken rule, grey, and the box blur.
#include <algorithm>
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_params.h"
#include "engine/effects/effects.h"

namespace oxDraw {

using namespace colour;

// Each channel becomes trunc(value x factor), so a factor of 0.5 takes 31 to 15. The integer
// kernel runs only if its multipliers reproduce that rule for every channel value; otherwise the
// double-precision reference does the rows.
int DrawShadeRGB(int x, int y, float factorR, float factorG, float factorB, int number, int sx1, int sy1, int sx2,
                 int sy2) {
    // Factors outside 0..1 would carry a channel into its neighbour's bits.
    const ShadeMix mix{{ClampUnit(factorR), ClampUnit(factorG), ClampUnit(factorB)},
                       {DRAW.pf.shift[0], DRAW.pf.shift[1], DRAW.pf.shift[2]},
                       {DRAW.pf.max[0], DRAW.pf.max[1], DRAW.pf.max[2]}};
    ShadeSetup setup;
    if (!MakeShadeSetup(mix, &setup))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { ShadeRowDirect(s, d, w, mix); });
    // Chosen once per call, not per row. The lambda holds row and setup by reference, so it must
    // not outlive this function.
    const auto row = Use().shade;
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, setup); });
}

int DrawBright(int x, int y, int level, int number, int sx1, int sy1, int sx2, int sy2) {
    return DrawBrightRGB(x, y, level, level, level, number, sx1, sy1, sx2, sy2);
}

// Darkens by subtraction, not by scaling: level 31 takes away nothing and level 0 takes away 31.
// At level 20 the amount is 11, so a component of 25 becomes 14 and one of 8 becomes 0.
int DrawBrightRGB(int x, int y, int levelR, int levelG, int levelB, int number, int sx1, int sy1, int sx2, int sy2) {
    // Levels outside 0..31 would read outside the darken table.
    const int amount[3] = {31 - ClampLevel(levelR), 31 - ClampLevel(levelG), 31 - ClampLevel(levelB)};
    Layout5 layout;
    if (!MakeLayout5(DRAW.pf.mask, &layout))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { BrightRowTable(s, d, w, amount); });
    BrightSetup setup;
    // Places each amount at its channel's 5-bit shift, so the row kernel can subtract without
    // splitting the pixel.
    MakeLossSetup(layout, amount, &setup);
    const auto row = Use().bright;
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, setup); });
}

// Components 31, 10 and 4 sum to 45, so all three channels become 15.
int DrawGrey(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    Layout5 layout;
    if (!MakeLayout5(DRAW.pf.mask, &layout))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { GreyRowTable(s, d, w, DRAW.pf.shift5); });
    const auto row = Use().grey;
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, layout); });
}

// With the side capped at 45 the largest sum is 45 x 45 x 31 = 62775, which fits 16 bits; 46 x 46
// x 31 = 65596 would not.
int DrawBlur(int x, int y, int size, int number, int sx1, int sy1, int sx2, int sy2) {
    // Beyond 45 the window's sums would outgrow 16 bits; below 1 there is no
    // window to divide by.
    const int n = std::clamp(size, 1, 45);
    Layout5 layout;
    const bool inPlace = MakeLayout5(DRAW.pf.mask, &layout);
    const auto blur2 = Use().blur2;
    return LockedObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        // An empty rectangle would shrink the window to an area of 0, leaving nothing to divide
        // by.
        if (a.w == 0 || a.h == 0) return;
        // A window larger than the rectangle shrinks to it, so that it never
        // reads outside.
        const int nx = std::min(n, a.w), ny = std::min(n, a.h);
        const uint16_t* src = v.source.At(a.sx, a.sy);
        uint16_t* dst = v.back.At(a.x, a.y);
        // Tested before the 2 x 2 case, so a rectangle wider than the limit takes the reference
        // whatever its window.
        if (!inPlace || a.w > kBlurMaxWidth) {
            BlurRectTable(src, v.source.step, dst, v.back.step, a.w, a.h, nx, ny, DRAW.pf.shift5);
        } else if (nx == 2 && ny == 2) {
            for (int r = 0; r < a.h; ++r) {
                // The last row has none below it, so its window moves up by one: with a.h = 5, row
                // 4 averages rows 3 and 4. ny == 2 guarantees at least two rows, so r0 is never
                // negative.
                const int r0 = r + 2 > a.h ? a.h - 2 : r;
                // The third row is r, not r0: the pixel's own row decides what is opaque even when
                // the window has moved up.
                blur2(src + r0 * v.source.step, src + (r0 + 1) * v.source.step, src + r * v.source.step,
                      dst + r * v.back.step, static_cast<size_t>(a.w), layout);
            }
        } else {
            // Takes the other sizes, including windows that shrank to a single column or row.
            BlurRectRunning(src, v.source.step, dst, v.back.step, a.w, a.h, nx, ny, layout);
        }
    });
}

}  // namespace oxDraw
