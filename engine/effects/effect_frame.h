// The frame every object effect runs in: clip the source rectangle of an
// object against the clip rectangle (right and bottom first, then left and
// top), lock the object and then the back buffer, hand the effect one row of
// source and destination pixels at a time, unlock, return 1 (0 when a lock
// failed). An effect states only what it does to a row or to a pixel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_tables.h"
#include "platform/surface.h"

namespace oxDraw {

// The rectangle left to draw after clipping: destination point, first source
// pixel, size (negative: nothing to draw and nothing to lock).
struct EffectArea {
    int x, y;    // destination, back-buffer pixels
    int sx, sy;  // first source pixel, object pixels
    int w, h;    // px
};

// Clips (sx1, sy1)-(sx2, sy2) of a sourceW x sourceH object drawn at (x, y)
// to the clip rectangle and a backW x backH back buffer. The source is first
// kept inside the object, moving the destination with it; then right and
// bottom are clipped before left and top, so a clipped drawing stays aligned
// with the unclipped one.
EffectArea ClipEffect(int x, int y, int sx1, int sy1, int sx2, int sy2, int sourceW, int sourceH, int backW,
                      int backH, const ClipRect& clip);

// The object's surface when effects can draw it onto the back buffer: a valid
// number with a surface, both surfaces 16 bits, the 16-bit tables built for
// this screen. nullptr otherwise.
platform::Surface* EffectSource(int number);

// Runs row(src, dst, width, row) for each clipped row, top to bottom, with
// both surfaces locked; row counts from the first drawn row. 1 when done (also
// when nothing was left after clipping), 0 when the effect cannot run or a
// lock failed.
template <class Row>
int ObjectEffect(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, Row&& row) {
    platform::Surface* source = EffectSource(number);
    if (!source) return 0;
    platform::Surface* back = DRAW.back;
    const EffectArea a =
        ClipEffect(x, y, sx1, sy1, sx2, sy2, source->width, source->height, back->width, back->height, DRAW.clip);
    if (a.w < 0 || a.h < 0) return 1;

    void* sourceBits = nullptr;
    void* backBits = nullptr;
    int sourcePitch = 0, backPitch = 0;
    if (platform::Lock(source, &sourceBits, &sourcePitch) != DD_OK) return 0;
    if (platform::Lock(back, &backBits, &backPitch) != DD_OK) {
        platform::Unlock(source);
        return 0;
    }
    const ptrdiff_t sourceStep = sourcePitch / 2;  // pixels per row
    const ptrdiff_t backStep = backPitch / 2;
    if (a.w > 0 && a.h > 0) {
        // Row pointers advance by the pitch; each is formed only for a row
        // that exists.
        const uint16_t* s = static_cast<const uint16_t*>(sourceBits) + a.sy * sourceStep + a.sx;
        uint16_t* d = static_cast<uint16_t*>(backBits) + a.y * backStep + a.x;
        for (int r = 0; r < a.h; ++r) row(s + r * sourceStep, d + r * backStep, a.w, r);
    }
    platform::Unlock(source);
    platform::Unlock(back);
    return 1;
}

// An effect whose result depends on the source pixel and the destination
// pixel under it: pixel(s, d) gives the value stored. Source pixels of value 0
// are transparent: the destination under them is neither read nor written.
template <class Pixel>
int PixelEffect(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, Pixel&& pixel) {
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const uint16_t* s, uint16_t* d, int w, int) {
        for (int c = 0; c < w; ++c)
            if (s[c] != 0) d[c] = pixel(s[c], d[c]);
    });
}

}  // namespace oxDraw
