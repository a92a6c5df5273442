// Mirrored drawing: a colour-keyed copy that picks its source column from the
// right end and its source row from the bottom as the mode asks.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/draw/draw_internal.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"

namespace oxDraw {

namespace {

// One mirrored axis of the source rectangle kept inside an object of the
// given size. Destination offset i shows source from + to - 1 - i, so source
// positions past the object's far edge fall at the destination's near end:
// that edge is cut by moving the destination on; positions before 0 fall at
// the far end and are cut without moving it.
void KeepMirroredInside(int64_t* dest, int64_t* from, int64_t* to, int size) {
    if (*to > size) {
        *dest += *to - size;
        *to = size;
    }
    if (*from < 0) *from = 0;
}

}  // namespace

int DrawMirror(int x, int y, int mode, int number, int sx1, int sy1, int sx2, int sy2) {
    const platform::Surface* source = EffectSource(number);
    if (!source) return 0;
    const bool mirrored = mode == 1 || mode == 3, flipped = mode == 2 || mode == 3;
    int64_t dx = x, dy = y, left = sx1, top = sy1, right = sx2, bottom = sy2;
    if (mirrored) KeepMirroredInside(&dx, &left, &right, source->width);
    if (flipped) KeepMirroredInside(&dy, &top, &bottom, source->height);
    // A destination moved past any back buffer stays past it.
    using detail::Saturate;
    const int x0 = Saturate(dx), y0 = Saturate(dy), l = Saturate(left), t = Saturate(top), r = Saturate(right),
              b = Saturate(bottom);

    const auto row = colour::Use().mirror;
    return LockedObjectEffect(x0, y0, number, l, t, r, b, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        if (a.w == 0 || a.h == 0 || (mode < 0 || mode > 3)) return;
        // The offsets of the clipped rectangle from the unclipped one (on a
        // mirrored axis the source starts at 0 or later, so they fit).
        const int offsetX = mirrored ? a.sx - l : 0, offsetY = flipped ? a.sy - t : 0;
        // Leftmost source column of each drawn row.
        const int column = mirrored ? r - 1 - offsetX - (a.w - 1) : a.sx;
        for (int k = 0; k < a.h; ++k) {
            const int sourceRow = flipped ? b - 1 - offsetY - k : a.sy + k;
            row(v.source.At(column, sourceRow), v.back.At(a.x, a.y + k), static_cast<size_t>(a.w), mirrored);
        }
    });
}

}  // namespace oxDraw
