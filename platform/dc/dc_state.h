// Inside of the drawing context, shared by the context's own files (pixels,
// raster, text, fonts). Not part of the layer's interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dc.h"

namespace platform {

class Dc {
public:
    Surface* surface = nullptr;      // the surface whose context this is
    uint32_t textColor = 0x000000;   // 0x00BBGGRR
    uint32_t bkColor = 0xFFFFFF;     // 0x00BBGGRR
    int bkMode = OPAQUE;             // TRANSPARENT or OPAQUE
    Pen pen{PS_SOLID, 1, 0x000000};  // the stock black pen
    Brush brush{BS_SOLID, 0, 0xFFFFFF};  // the stock white brush
    Font* font = nullptr;            // nullptr: the stock font
    Point position{0, 0};            // current position of MoveTo/LineTo, px
    Rect textBounds{0, 0, 0, 0};     // what text has set since GetDC, px; empty: none
};

// Raw pixel store without bounds checks; callers clip first.
inline void StoreRaw(Surface* s, int x, int y, uint32_t raw) {
    uint8_t* p = s->pixels + static_cast<size_t>(y) * s->pitch;
    switch (s->format.bitsPerPixel) {
    case 16: reinterpret_cast<uint16_t*>(p)[x] = static_cast<uint16_t>(raw); break;
    case 24: {
        uint8_t* q = p + x * 3;
        q[0] = static_cast<uint8_t>(raw);
        q[1] = static_cast<uint8_t>(raw >> 8);
        q[2] = static_cast<uint8_t>(raw >> 16);
        break;
    }
    default: reinterpret_cast<uint32_t*>(p)[x] = raw; break;
    }
}

inline uint32_t LoadRaw(const Surface* s, int x, int y) {
    const uint8_t* p = s->pixels + static_cast<size_t>(y) * s->pitch;
    switch (s->format.bitsPerPixel) {
    case 16: return reinterpret_cast<const uint16_t*>(p)[x];
    case 24: {
        const uint8_t* q = p + x * 3;
        return q[0] | (q[1] << 8) | (static_cast<uint32_t>(q[2]) << 16);
    }
    default: return reinterpret_cast<const uint32_t*>(p)[x];
    }
}

// Fills [x0, x1) of row y with one raw value; the span must lie inside the
// surface. 16- and 32-bit rows go 16 bytes a store, the last store ending at
// the span's end (overlapping the one before): few stores and few branches,
// whatever the length.
inline void FillRow(Surface* s, int y, int x0, int x1, uint32_t raw) {
    uint8_t* row = s->pixels + static_cast<size_t>(y) * s->pitch;
    const int bytes = s->format.bitsPerPixel / 8;
    if (bytes == 3) {
        for (int x = x0; x < x1; ++x) StoreRaw(s, x, y, raw);
        return;
    }
    const uint64_t word = bytes == 2 ? (raw & 0xFFFFu) * 0x0001000100010001ull : uint64_t{raw} * 0x0000000100000001ull;
    const uint64_t block[2] = {word, word};
    uint8_t* p = row + static_cast<size_t>(x0) * bytes;
    uint8_t* const end = row + static_cast<size_t>(x1) * bytes;
    const ptrdiff_t n = end - p;
    if (n >= 16) {
        for (; end - p > 16; p += 16) std::memcpy(p, block, 16);
        std::memcpy(end - 16, block, 16);
    } else if (n >= 8) {
        std::memcpy(p, &word, 8);
        std::memcpy(end - 8, &word, 8);
    } else if (bytes == 2) {
        for (; p < end; p += 2) std::memcpy(p, &word, 2);
    } else if (n > 0) {
        std::memcpy(p, &word, 4);
    }
}

// Fills a clipped horizontal span [x0, x1) of row y with one raw value.
inline void FillSpan(Surface* s, int y, int x0, int x1, uint32_t raw) {
    if (y < 0 || y >= s->height) return;
    if (x0 < 0) x0 = 0;
    if (x1 > s->width) x1 = s->width;
    if (x0 < x1) FillRow(s, y, x0, x1, raw);
}

inline bool Inside(const Surface* s, int x, int y) {
    return x >= 0 && y >= 0 && x < s->width && y < s->height;
}

// Font internals (dc_font.cpp) used by the text drawing.
namespace font { class Instance; }
void FontSelected(Font* font);
void FontDeselected(Font* font);
// The rendered instance of a font; nullptr for nullptr.
font::Instance* InstanceOf(const Font* font);
// The instance the stock font stands for (nullptr when no face loads).
font::Instance* StockInstance();

}  // namespace platform
