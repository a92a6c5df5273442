// BlendRect: half of each pixel plus half of a colour, in software on the
// locked back buffer. Halving both sides with one mask keeps every channel
// from borrowing from its neighbour, so one add per pixel is enough.
#include <algorithm>
#include <cstring>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"

namespace oxDraw {

namespace {

// Eight 16-bit lanes: shift, and, add compile to three vector instructions.
typedef uint16_t Lanes16 __attribute__((vector_size(16)));
typedef uint32_t Lanes32 __attribute__((vector_size(16)));

// 24-bit pixels: every byte is an 8-bit channel, so the byte is the lane.
void BlendRow24(uint8_t* p, int count, uint32_t c) {
    const uint8_t add[3] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
    for (int x = 0; x < count * 3; ++x) p[x] = static_cast<uint8_t>(((p[x] >> 1) & 0x7F) + add[x % 3]);
}

}  // namespace

void BlendRow32Reference(uint32_t* p, int count, uint32_t half, uint32_t c) {
    for (int x = 0; x < count; ++x) p[x] = ((p[x] >> 1) & half) + c;
}

void BlendRow32(uint32_t* p, int count, uint32_t half, uint32_t c) {
    int x = 0;
    const Lanes32 h = {half, half, half, half}, add = {c, c, c, c};
    for (; x + 4 <= count; x += 4) {
        Lanes32 v;
        std::memcpy(&v, p + x, sizeof v);
        v = ((v >> 1) & h) + add;
        std::memcpy(p + x, &v, sizeof v);
    }
    BlendRow32Reference(p + x, count - x, half, c);
}

void BlendRow16Reference(uint16_t* p, int count, uint16_t half, uint16_t c) {
    for (int x = 0; x < count; ++x) p[x] = static_cast<uint16_t>(((p[x] >> 1) & half) + c);
}

void BlendRow16(uint16_t* p, int count, uint16_t half, uint16_t c) {
    int x = 0;
    const Lanes16 h = {half, half, half, half, half, half, half, half};
    const Lanes16 add = {c, c, c, c, c, c, c, c};
    for (; x + 16 <= count; x += 16) {
        Lanes16 a, b;
        std::memcpy(&a, p + x, sizeof a);
        std::memcpy(&b, p + x + 8, sizeof b);
        a = ((a >> 1) & h) + add;
        b = ((b >> 1) & h) + add;
        std::memcpy(p + x, &a, sizeof a);
        std::memcpy(p + x + 8, &b, sizeof b);
    }
    BlendRow16Reference(p + x, count - x, half, c);
}

int BlendRect(int x1, int y1, int x2, int y2, uint32_t color) {
    const ClipRect& clip = DRAW.clip;
    x2 = std::min(x2, clip.right);
    y2 = std::min(y2, clip.bottom);
    x1 = std::max(x1, clip.left);
    y1 = std::max(y1, clip.top);
    if (x2 < x1 || y2 < y1) return 1;
    platform::Surface* s = DRAW.back;
    if (!s) return 0;
    // The clip rectangle may be larger than the back buffer.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, s->width);
    y2 = std::min(y2, s->height);
    if (x2 <= x1 || y2 <= y1) return 1;

    void* bits = nullptr;
    int pitch = 0;
    // Software surfaces are never busy drawing: the lock is had or refused at once.
    if (platform::Lock(s, &bits, &pitch) != DD_OK) return 0;

    const uint32_t half = DRAW.pf.halfMask;
    const uint32_t c = (color >> 1) & half;
    uint8_t* rows = static_cast<uint8_t*>(bits);
    const int width = x2 - x1;
    for (int y = y1; y < y2; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * pitch;
        switch (s->format.bitsPerPixel) {
            case 16:
                BlendRow16(reinterpret_cast<uint16_t*>(row) + x1, width, static_cast<uint16_t>(half),
                           static_cast<uint16_t>(c));
                break;
            case 32: BlendRow32(reinterpret_cast<uint32_t*>(row) + x1, width, half, c); break;
            case 24: BlendRow24(row + static_cast<size_t>(x1) * 3, width, c); break;
            default: break;
        }
    }
    platform::Unlock(s);
    return 1;
}

}  // namespace oxDraw
