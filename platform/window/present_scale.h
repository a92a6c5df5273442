// Nearest-pixel scaling of a rectangle of a surface into a 32-bit 0x00RRGGBB
// picture (a window surface), for showing the frame larger than it is drawn.
#pragma once
#include <cstdint>

#include "platform/window/scaling.h"
#include "platform/surface.h"

namespace platform::detail {

// Draws source (of s) over v's rectangle of dst (a width x height picture of
// 32-bit pixels, pitch bytes a row) and paints the rest of dst black. v's
// picture size is the source's size; v lies inside dst.
void ScaleToXrgb(const Surface& s, const Rect& source, const Viewport& v, uint8_t* dst, int width, int height,
                 int pitch);

// 0x00RRGGBB of every raw value of a 16-bit format, in the engine's own
// widening; made on first use and again when the format changes.
const uint32_t* Rgb16Table(const PixelFormat& f);

}  // namespace platform::detail
