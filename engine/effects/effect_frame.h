// The frame every object effect runs in: clip the source rectangle of an
// object against the clip rectangle (right and bottom first, then left and
// top), lock the object and then the back buffer, hand the effect one row of
// source and destination pixels at a time, unlock, return 1 (0 when a lock
// failed). An effect states only what it does to a row or to a pixel; those
// that look beyond the pixel (neighbours, margins, light) take the locked
// view whole, and the back-buffer filters lock the back buffer alone.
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

// The back buffer when effects can work on it: 16 bits, with the 16-bit
// tables built for this screen. nullptr otherwise; the first refusal of a
// screen that is not 16-bit in the program prints one line on stderr.
platform::Surface* EffectBackBuffer();
// Test hook: the next refusal of a screen that is not 16-bit prints its line again.
void ForgetDepthNoteForTest();
// The object's surface when effects can draw it onto the back buffer: a valid
// number with a 16-bit surface, and EffectBackBuffer. nullptr otherwise.
platform::Surface* EffectSource(int number);

// A locked 16-bit surface: its first pixel and its row step.
struct LockedPixels {
    uint16_t* first;    // pixel (0, 0)
    ptrdiff_t step;     // pixels from one row to the next (pitch / 2)
    int width, height;  // px
    // Pixel (c, r); the caller keeps it inside the surface.
    uint16_t* At(int c, int r) const { return first + r * step + c; }
};

// What an effect sees while both surfaces are locked. Pixels outside the
// clipped rectangle (neighbours, margins, light) are the effect's to keep
// within bounds, the object's size and the back buffer's.
struct EffectView {
    EffectArea area;      // the clipped rectangle, w and h >= 0
    LockedPixels source;  // the object's whole surface; effects only read it
    LockedPixels back;    // the whole back buffer
    ClipRect bounds;      // the clip rectangle cut to the back buffer
};

// The clip rectangle cut to a w x h back buffer (may be empty or inverted).
ClipRect EffectBounds(const ClipRect& clip, int backW, int backH);

// Locks the object's surface and then the back buffer, runs
// body(source, back), unlocks the object and then the back buffer. 1 when
// done, 0 when a lock failed (nothing left locked, body not run).
template <class Body>
int LockedPair(platform::Surface* source, Body&& body) {
    platform::Surface* back = DRAW.back;
    void* sourceBits = nullptr;
    void* backBits = nullptr;
    int sourcePitch = 0, backPitch = 0;
    if (platform::Lock(source, &sourceBits, &sourcePitch) != DD_OK) return 0;
    if (platform::Lock(back, &backBits, &backPitch) != DD_OK) {
        platform::Unlock(source);
        return 0;
    }
    const LockedPixels s{static_cast<uint16_t*>(sourceBits), sourcePitch / 2, source->width, source->height};
    const LockedPixels b{static_cast<uint16_t*>(backBits), backPitch / 2, back->width, back->height};
    body(s, b);
    platform::Unlock(source);
    platform::Unlock(back);
    return 1;
}

// As LockedObjectEffect, with the source rectangle kept inside sourceW x
// sourceH instead of the object's own size: for the effects whose drawing
// may run past the object's edge by design (they keep their reads inside
// the locked surface themselves). sourceW/sourceH < 0: the object's size.
template <class Body>
int LockedObjectEffectWithin(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int sourceW, int sourceH,
                             Body&& body) {
    platform::Surface* source = EffectSource(number);
    if (!source) return 0;
    platform::Surface* back = DRAW.back;
    if (sourceW < 0) sourceW = source->width;
    if (sourceH < 0) sourceH = source->height;
    const EffectArea a =
        ClipEffect(x, y, sx1, sy1, sx2, sy2, sourceW, sourceH, back->width, back->height, DRAW.clip);
    if (a.w < 0 || a.h < 0) return 1;

    return LockedPair(source, [&](const LockedPixels& s, const LockedPixels& b) {
        body(EffectView{a, s, b, EffectBounds(DRAW.clip, back->width, back->height)});
    });
}

// Clips, locks the object and then the back buffer, runs body(view) once and
// unlocks the object and then the back buffer. 1 when done (also when nothing
// was left after clipping: then nothing is locked and body is not run), 0
// when the effect cannot run or a lock failed (body not run, nothing left
// locked).
template <class Body>
int LockedObjectEffect(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, Body&& body) {
    return LockedObjectEffectWithin(x, y, number, sx1, sy1, sx2, sy2, -1, -1, static_cast<Body&&>(body));
}

// Runs row(src, dst, width, row) for each clipped row, top to bottom, with
// both surfaces locked; row counts from the first drawn row, and column 0 of
// src and dst is the first drawn column. 1 when done (also when nothing was
// left after clipping), 0 when the effect cannot run or a lock failed.
template <class Row>
int ObjectEffect(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, Row&& row) {
    return LockedObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const EffectView& v) {
        const EffectArea& a = v.area;
        // Row pointers are formed only for rows that exist.
        if (a.w == 0 || a.h == 0) return;
        for (int r = 0; r < a.h; ++r)
            row(static_cast<const uint16_t*>(v.source.At(a.sx, a.sy + r)), v.back.At(a.x, a.y + r), a.w, r);
    });
}

// For the effects that change the back buffer in place, with no object:
// locks the back buffer alone, runs body(back) and unlocks it. 1 when done,
// 0 when the effect cannot run (no 16-bit back buffer with its tables) or the
// lock failed (body not run).
template <class Body>
int BackBufferEffect(Body&& body) {
    platform::Surface* back = EffectBackBuffer();
    if (!back) return 0;
    void* bits = nullptr;
    int pitch = 0;
    if (platform::Lock(back, &bits, &pitch) != DD_OK) return 0;
    const LockedPixels pixels{static_cast<uint16_t*>(bits), pitch / 2, back->width, back->height};
    body(pixels);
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
