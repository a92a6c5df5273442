// The everyday drawing operations: fills of the back buffer and objects, and
// object copies clipped to the engine's clip rectangle.
#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"

namespace oxDraw {

namespace {

int32_t Fill(platform::Surface* s, int x1, int y1, int x2, int y2, uint32_t raw) {
    if (!s) return E_FAIL;
    platform::Rect r{x1, y1, x2, y2};
    return platform::BltFill(s, &r, raw);
}

int32_t FillBack(int x1, int y1, int x2, int y2, uint32_t raw) { return Fill(DRAW.back, x1, y1, x2, y2, raw); }

// Cuts (x, y, source rectangle) so that the destination lies within
// (left, top, right, bottom), moving the source with it.
void ClipTo(int left, int top, int right, int bottom, int& x, int& y, platform::Rect& src) {
    if (x + (src.right - src.left) > right) src.right -= x + (src.right - src.left) - right;
    if (y + (src.bottom - src.top) > bottom) src.bottom -= y + (src.bottom - src.top) - bottom;
    if (x < left) {
        src.left += left - x;
        x = left;
    }
    if (y < top) {
        src.top += top - y;
        y = top;
    }
}

void ObjectCopy(platform::Surface* dst, int x, int y, int number, int sx1, int sy1, int sx2, int sy2, bool keyed) {
    platform::Surface* src = detail::ObjectSurface(number);
    if (!dst || !src) return;
    platform::Rect r{sx1, sy1, sx2, sy2};
    const ClipRect& c = DRAW.clip;
    ClipTo(c.left, c.top, c.right, c.bottom, x, y, r);
    if (r.right < r.left || r.bottom < r.top) return;
    // The clip rectangle may be larger than the destination: never draw
    // outside the surface itself.
    ClipTo(0, 0, dst->width, dst->height, x, y, r);
    if (r.right < r.left || r.bottom < r.top) return;
    int32_t rc = platform::BltFast(dst, x, y, src, &r, keyed);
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
    FillBack(x1, y1, x2, y1 + 1, 0);
    FillBack(x1, y2 - 1, x2, y2, 0);
    FillBack(x1, y1, x1 + 1, y2, 0);
    return FillBack(x2 - 1, y1, x2, y2, 0);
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
