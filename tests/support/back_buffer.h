// Reading and clearing the back buffer in GDI colours (0x00BBGGRR), for the
// text and shape suites.
#pragma once
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "platform/surface.h"

namespace oxtest {

// The colour of back-buffer pixel (x, y) as the screen stores it.
inline uint32_t At(int x, int y) {
    const platform::Surface* s = oxDraw::DRAW.back;
    return platform::ColorRefFromRaw(s->format, platform::ReadRaw(s, x, y));
}
// Colour c as the screen's format stores it (channels cut to its bits).
inline uint32_t Stored(uint32_t c) {
    const platform::PixelFormat& f = oxDraw::DRAW.back->format;
    return platform::ColorRefFromRaw(f, platform::RawFromColorRef(f, c));
}
// The whole back buffer := colour c.
inline void Clear(uint32_t c = 0) {
    platform::BltFill(oxDraw::DRAW.back, nullptr, platform::RawFromColorRef(oxDraw::DRAW.back->format, c));
}

}  // namespace oxtest
