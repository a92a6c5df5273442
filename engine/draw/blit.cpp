// The everyday drawing operations: fills of the back buffer and objects, and
// object copies clipped to the engine's clip rectangle.
#include <cstdint>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"

namespace oxDraw {

namespace {

using detail::Saturate;

int32_t Fill(platform::Surface* s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t raw) {
    if (!s) return E_FAIL;
    platform::Rect r{Saturate(x1), Saturate(y1), Saturate(x2), Saturate(y2)};
    return platform::BltFill(s, &r, raw);
}

int32_t FillBack(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t raw) {
    return Fill(DRAW.back, x1, y1, x2, y2, raw);
}

// An object copy's destination point and source rectangle while it is
// clipped, in 64 bits: sums of int arguments at the int limits stay exact.
struct Placement {
    int64_t x, y, left, top, right, bottom;
};

// Cuts the placement so that the destination lies within (left, top, right,
// bottom), moving the source with it.
void ClipTo(int64_t left, int64_t top, int64_t right, int64_t bottom, Placement& p) {
    if (p.x + (p.right - p.left) > right) p.right -= p.x + (p.right - p.left) - right;
    if (p.y + (p.bottom - p.top) > bottom) p.bottom -= p.y + (p.bottom - p.top) - bottom;
    if (p.x < left) {
        p.left += left - p.x;
        p.x = left;
    }
    if (p.y < top) {
        p.top += top - p.y;
        p.y = top;
    }
}

bool Nothing(const Placement& p) { return p.right < p.left || p.bottom < p.top; }

void ObjectCopy(platform::Surface* dst, int x, int y, int number, int sx1, int sy1, int sx2, int sy2, bool keyed) {
    platform::Surface* src = detail::ObjectSurface(number);
    if (!dst || !src) return;
    Placement p{x, y, sx1, sy1, sx2, sy2};
    const ClipRect& c = DRAW.clip;
    ClipTo(c.left, c.top, c.right, c.bottom, p);
    if (Nothing(p)) return;
    // The clip rectangle may be larger than the destination: never draw
    // outside the surface itself.
    ClipTo(0, 0, dst->width, dst->height, p);
    if (Nothing(p)) return;
    // Back in int range: clipping only raises left and top and lowers right
    // and bottom, and what is left has left <= right, top <= bottom.
    platform::Rect r{static_cast<int>(p.left), static_cast<int>(p.top), static_cast<int>(p.right),
                     static_cast<int>(p.bottom)};
    int32_t rc = platform::BltFast(dst, static_cast<int>(p.x), static_cast<int>(p.y), src, &r, keyed);
    if (rc == DDERR_SURFACELOST) RestoreAll();
}

}  // namespace

int32_t Clear() {
    if (!DRAW.back) return E_FAIL;
    return platform::BltFill(DRAW.back, nullptr, 0);
}

int32_t ClearObject(int number) {
    platform::Surface* s = detail::ObjectSurface(number);
    const DrawObject& o = DRAW.objects[number < 0 || number >= kObjectCount ? 0 : number];
    return Fill(s, 0, 0, o.width, o.height, 0);
}

int32_t ClearRect(int x1, int y1, int x2, int y2) { return FillBack(x1, y1, x2, y2, 0); }

int32_t FrameRect(int x1, int y1, int x2, int y2) {
    FillBack(x1, y1, x2, int64_t{y1} + 1, 0);
    FillBack(x1, int64_t{y2} - 1, x2, y2, 0);
    FillBack(x1, y1, int64_t{x1} + 1, y2, 0);
    return FillBack(int64_t{x2} - 1, y1, x2, y2, 0);
}

int32_t ClearWhite() {
    if (!DRAW.back) return E_FAIL;
    return platform::BltFill(DRAW.back, nullptr, DRAW.pf.colorMask);
}

int32_t WhiteRect(int x1, int y1, int x2, int y2) { return FillBack(x1, y1, x2, y2, DRAW.pf.colorMask); }

int32_t FillRect(int x1, int y1, int x2, int y2, uint32_t color) { return FillBack(x1, y1, x2, y2, color & 0xFFFF); }

void Put(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    ObjectCopy(DRAW.back, x, y, number, sx1, sy1, sx2, sy2, true);
}

void PutTo(int destination, int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    ObjectCopy(detail::ObjectSurface(destination), x, y, number, sx1, sy1, sx2, sy2, true);
}

void Copy(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    ObjectCopy(DRAW.back, x, y, number, sx1, sy1, sx2, sy2, false);
}

void CopyTo(int destination, int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    ObjectCopy(detail::ObjectSurface(destination), x, y, number, sx1, sy1, sx2, sy2, false);
}

}  // namespace oxDraw
