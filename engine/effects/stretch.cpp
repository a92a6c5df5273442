// Stretched drawing: the blitter stretches when the device can, otherwise the
// drawing context stretches into object 0 and a basic copy puts it on screen.
#include <algorithm>
#include <climits>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/motion.h"
#include "platform/dc.h"

namespace oxDraw {

namespace {

constexpr int kBuffer = 0;  // the screen-sized work object

void StretchWithBlitter(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height,
                        bool keyed) {
    platform::Surface* src = detail::ObjectSurface(number);
    if (!DRAW.back || !src) return;
    const int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
    if (right > INT_MAX || bottom > INT_MAX) return;  // beyond any back buffer
    const platform::Rect dst{x, y, static_cast<int>(right), static_cast<int>(bottom)};
    const platform::Rect source{sx1, sy1, sx2, sy2};
    if (platform::Blt(DRAW.back, &dst, src, &source, keyed) == DDERR_SURFACELOST) RestoreAll();
}

void StretchThroughBuffer(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height,
                          bool keyed) {
    platform::Surface* buffer = detail::ObjectSurface(kBuffer);
    platform::Surface* src = detail::ObjectSurface(number);
    if (!buffer || !src) return;
    // Coordinates this far out lie outside every surface (and would overflow
    // the context's arithmetic): nothing to stretch.
    constexpr int kFar = 1 << 24;
    for (int v : {sx1, sy1, sx2, sy2})
        if (v < -kFar || v > kFar) return;
    platform::Dc* bufferDc = platform::GetDC(buffer);
    platform::Dc* srcDc = platform::GetDC(src);
    const bool stretched =
        platform::StretchBlt(bufferDc, 0, 0, width, height, srcDc, sx1, sy1, sx2 - sx1, sy2 - sy1);
    if (bufferDc) platform::ReleaseDC(buffer, bufferDc);
    if (srcDc) platform::ReleaseDC(src, srcDc);
    // Without a context (object 0 stretched onto itself, a busy surface)
    // nothing was stretched: object 0 still holds an older picture, which
    // must not be shown.
    if (!stretched) return;
    // Only what fits object 0 was stretched; copy that part (clipped in
    // 64-bit arithmetic, so a point near the int range's end is safe).
    CopyRow(x, y, kBuffer, 0, 0, std::min(width, buffer->width), std::min(height, buffer->height), keyed);
}

void Stretch(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height, bool keyed) {
    if (width <= 0 || height <= 0) return;
    if (DRAW.hardwareStretch)
        StretchWithBlitter(x, y, number, sx1, sy1, sx2, sy2, width, height, keyed);
    else
        StretchThroughBuffer(x, y, number, sx1, sy1, sx2, sy2, width, height, keyed);
}

}  // namespace

void PutStretch(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height) {
    Stretch(x, y, number, sx1, sy1, sx2, sy2, width, height, true);
}

void CopyStretch(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height) {
    Stretch(x, y, number, sx1, sy1, sx2, sy2, width, height, false);
}

}  // namespace oxDraw
