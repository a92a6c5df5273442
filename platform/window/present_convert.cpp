/*
 * Turns a rectangle of a surface into tightly packed 0x00RRGGBB values. SurfaceToRgb works out
 * each channel's shift and width from its mask once, then masks, shifts and widens every pixel's
 * channels.
 */
#include <cstring>

#include "platform/window/backend.h"

namespace platform::detail {
namespace {

int Shift(uint32_t mask) {
    int s = 0;
    // The test for zero ends the loop for an empty mask, which gives shift 0.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Widens a channel of `bits` bits to 8, repeating the top bits into the low
// ones so that full intensity stays 255.
uint32_t Widen(uint32_t v, int bits) {
    if (bits >= 8) return v >> (bits - 8);
    // Five-bit 0x10 becomes 0x80 | 0x04 = 0x84, and 0x1F becomes 0xF8 | 0x07 = 0xFF.
    uint32_t out = v << (8 - bits);
    return out | (out >> bits);
}

int Bits(uint32_t mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += mask & 1;
    return n;
}

}  // namespace

void SurfaceToRgb(const Surface& s, const Rect& r, uint32_t* out) {
    const PixelFormat& f = s.format;
    const int rs = Shift(f.rMask), gs = Shift(f.gMask), bs = Shift(f.bMask);
    const int rb = Bits(f.rMask), gb = Bits(f.gMask), bb = Bits(f.bMask);
    const int bytes = f.bitsPerPixel / 8;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = s.pixels + static_cast<size_t>(y) * s.pitch;
        for (int x = r.left; x < r.right; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + static_cast<size_t>(x) * bytes, bytes);
            uint32_t R = Widen((v & f.rMask) >> rs, rb), G = Widen((v & f.gMask) >> gs, gb),
                     B = Widen((v & f.bMask) >> bs, bb);
            *out++ = (R << 16) | (G << 8) | B;
        }
    }
}

}  // namespace platform::detail
