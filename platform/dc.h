// The drawing context on a surface: pixels, pens, brushes, shapes, text and
// stretching copies, in GDI's semantics (colours 0x00BBGGRR, end point of a
// line not drawn, opaque/transparent background mode, word-wrapped boxes).
// While a context is out its surface refuses locks and blits.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace platform {

constexpr uint32_t CLR_INVALID = 0xFFFFFFFFu;

class Dc;

// Takes the surface's context; nullptr when the surface is locked, already has
// its context out, or is lost.
Dc* GetDC(Surface* surface);
// Gives it back; returns 1 (as the original's release result) or 0 when dc
// does not belong to surface.
int ReleaseDC(Surface* surface, Dc* dc);

// Pixels: GetPixel returns CLR_INVALID outside the surface.
uint32_t GetPixel(Dc* dc, int x, int y);
uint32_t SetPixel(Dc* dc, int x, int y, uint32_t colorRef);

}  // namespace platform
