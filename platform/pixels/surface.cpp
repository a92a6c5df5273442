// Software surfaces: creation, locks, colour keys, the lost state and the
// pixel-format conversions of GDI colours. The blitter is in blit.cpp.
#include "platform/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/faults.h"

namespace platform {
namespace {

constexpr int kMaxSide = kMaxSurfaceSide;
constexpr size_t kRowAlign = 16;  // bytes: every row starts on this boundary
constexpr size_t kBaseAlign = 64; // bytes: the first pixel starts on a cache line

struct SurfaceState {
    // Lets MarkAllLostForTest reach every surface. NewSurface adds to it and ReleaseSurface
    // removes.
    std::vector<Surface*> live;  // every surface created and not yet released
};
SurfaceState SURFACES;

// countr_zero of 0 is 32, which is not a valid shift for a 32-bit value, so an empty mask gives 0.
int TrailingZeros(uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

// Bits set, in shifts and adds: without a population-count instruction
// std::popcount is a library call, and colours are converted on every text pass.
int BitCount(uint32_t mask) {
    // Counts per pair of bits, then per nibble, then per byte; the multiplication adds the four
    // byte counts into the top byte. 0x07E0 goes to 0x0690, 0x0330, 0x0303 and finally 6.
    mask = mask - ((mask >> 1) & 0x55555555u);
    mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
    return static_cast<int>((((mask + (mask >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// An 8-bit channel value into a channel of `mask`, keeping its top bits.
uint32_t PackChannel(uint32_t value8, uint32_t mask) {
    const int bits = BitCount(mask), shift = TrailingZeros(mask);
    if (bits == 0) return 0;
    const uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (v << shift) & mask;
}

// A channel of `mask` out of a raw value, as an 8-bit value shifted up.
uint32_t UnpackChannel(uint32_t raw, uint32_t mask) {
    const int bits = BitCount(mask), shift = TrailingZeros(mask);
    if (bits == 0) return 0;
    const uint32_t v = (raw & mask) >> shift;
    // The low bits are filled with zeros, so white in 5-6-5 comes back as 248, 252, 248 rather
    // than 255 each.
    return bits >= 8 ? (v >> (bits - 8)) & 0xFF : (v << (8 - bits)) & 0xFF;
}

uint32_t FormatBits(const PixelFormat& f) {
    // Shifting a 32-bit one by 32 is undefined, so full-width pixels are handled apart.
    return f.bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << f.bitsPerPixel) - 1;
}

bool ValidFormat(const PixelFormat& f) {
    // Only whole-byte pixels pass, which keeps every bitsPerPixel / 8 in this code exact.
    return f.bitsPerPixel == 16 || f.bitsPerPixel == 24 || f.bitsPerPixel == 32;
}

Surface* NewSurface(int width, int height, const PixelFormat& format, MemoryKind memory,
                    bool primary) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    if (!ValidFormat(format)) return nullptr;
    if (faults::Hit("surface.create")) return nullptr;
    Surface* s = nullptr;
    try {
        s = new Surface;
        const size_t rowBytes = static_cast<size_t>(width) * (format.bitsPerPixel / 8);
        // Rounds the row up to the alignment: ten 16-bit pixels take 20 bytes and get a pitch of
        // 32. Rows must therefore be stepped by pitch, not by width.
        s->pitch = static_cast<int>((rowBytes + kRowAlign - 1) / kRowAlign * kRowAlign);
        // The extra kBaseAlign bytes leave room to move the first pixel forward by up to 63 bytes.
        // All pixels start as raw 0.
        s->storage.assign(static_cast<size_t>(s->pitch) * height + kBaseAlign, 0);
        std::vector<Surface*>& live = SURFACES.live;
        // Growing the list here, inside the try, means the push_back below needs no memory and
        // cannot throw and leak the surface.
        if (live.size() == live.capacity()) live.reserve(live.size() * 2 + 16);
    } catch (const std::bad_alloc&) {
        delete s;  // no memory for the pixels: a failure like any other
        return nullptr;
    }
    s->width = width;
    s->height = height;
    s->format = format;
    s->memory = memory;
    s->primary = primary;
    const auto base = reinterpret_cast<uintptr_t>(s->storage.data());
    // The outer remainder turns a shift of 64 into 0 when the base is already aligned; a base 16
    // past a boundary moves by 48. pixels points into storage, so storage must not be reallocated
    // afterwards.
    s->pixels = s->storage.data() + ((kBaseAlign - base % kBaseAlign) % kBaseAlign);
    SURFACES.live.push_back(s);
    return s;
}

}  // namespace

PixelFormat Format565() { return PixelFormat{16, 0xF800, 0x07E0, 0x001F}; }
PixelFormat Format555() { return PixelFormat{16, 0x7C00, 0x03E0, 0x001F}; }
PixelFormat Format24() { return PixelFormat{24, 0xFF0000, 0x00FF00, 0x0000FF}; }
PixelFormat Format32() { return PixelFormat{32, 0xFF0000, 0x00FF00, 0x0000FF}; }

// Depth alone is not enough, since 5-6-5 and 5-5-5 both report 16 bits.
bool SameFormat(const PixelFormat& a, const PixelFormat& b) {
    return a.bitsPerPixel == b.bitsPerPixel && a.rMask == b.rMask && a.gMask == b.gMask &&
           a.bMask == b.bMask;
}

Surface* CreateSurface(int width, int height, const PixelFormat& format, MemoryKind memory) {
    return NewSurface(width, height, format, memory, false);
}

Surface* CreatePrimarySurface(int width, int height, const PixelFormat& format) {
    return NewSurface(width, height, format, MemoryKind::Device, true);
}

// Leaves the list before the delete, so MarkAllLostForTest never follows a dead pointer. Null is
// ignored.
void ReleaseSurface(Surface* surface) {
    if (!surface) return;
    auto& live = SURFACES.live;
    live.erase(std::remove(live.begin(), live.end(), surface), live.end());
    delete surface;
}

int32_t SetColorKey(Surface* surface, uint32_t raw) {
    if (!surface) return DDERR_INVALIDPARAMS;
    surface->hasColorKey = true;
    // Cut to the pixel's width so that the key can equal a value from ReadRaw: 0xFFFF1234 on a
    // 16-bit surface is kept as 0x1234.
    surface->colorKey = raw & FormatBits(surface->format);
    return DD_OK;
}

int32_t GetColorKey(const Surface* surface, uint32_t* raw) {
    if (!surface || !raw) return DDERR_INVALIDPARAMS;
    if (!surface->hasColorKey) return DDERR_NOCOLORKEY;
    *raw = surface->colorKey;
    return DD_OK;
}

int32_t Lock(Surface* surface, void** bits, int* pitch) {
    if (!surface || !bits || !pitch) return DDERR_INVALIDPARAMS;
    if (surface->lost) return DDERR_SURFACELOST;
    // One holder at a time: a second lock, or a lock while dcOut is set, is refused and leaves the
    // outputs unwritten.
    if (surface->locked || surface->dcOut) return DDERR_SURFACEBUSY;
    surface->locked = true;
    *bits = surface->pixels;
    *pitch = surface->pitch;
    return DD_OK;
}

int32_t Unlock(Surface* surface) {
    if (!surface) return DDERR_INVALIDPARAMS;
    // The lost flag is not consulted, so a lock taken before the surface was lost can still be
    // given back.
    if (!surface->locked) return DDERR_NOTLOCKED;
    surface->locked = false;
    return DD_OK;
}

bool IsLost(const Surface* surface) { return surface && surface->lost; }

int32_t Restore(Surface* surface) {
    if (!surface) return DDERR_INVALIDPARAMS;
    // Only the flag changes; pixels, colour key and any lock stay as they were.
    surface->lost = false;
    return DD_OK;
}

void MarkAllLostForTest() {
    for (Surface* s : SURFACES.live) s->lost = true;
}

uint32_t RawFromColorRef(const PixelFormat& format, uint32_t colorRef) {
    // A colorRef has red in its low byte, the reverse of the image's rgb words. 0x0000FF is pure
    // red and packs to 0xF800 in 5-6-5.
    const uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
    return PackChannel(r, format.rMask) | PackChannel(g, format.gMask) |
           PackChannel(b, format.bMask);
}

uint32_t ColorRefFromRaw(const PixelFormat& format, uint32_t raw) {
    return UnpackChannel(raw, format.rMask) | (UnpackChannel(raw, format.gMask) << 8) |
           (UnpackChannel(raw, format.bMask) << 16);
}

uint32_t ReadRaw(const Surface* surface, int x, int y) {
    // Outside the surface the answer is 0, which a caller cannot tell from a real pixel of value
    // 0.
    if (!surface || !surface->pixels || x < 0 || y < 0 || x >= surface->width ||
        y >= surface->height)
        return 0;
    const int bytes = surface->format.bitsPerPixel / 8;
    const uint8_t* p = surface->pixels + static_cast<size_t>(y) * surface->pitch +
                       static_cast<size_t>(x) * bytes;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

void WriteRaw(Surface* surface, int x, int y, uint32_t raw) {
    if (!surface || !surface->pixels || x < 0 || y < 0 || x >= surface->width ||
        y >= surface->height)
        return;
    const int bytes = surface->format.bitsPerPixel / 8;
    uint8_t* p = surface->pixels + static_cast<size_t>(y) * surface->pitch +
                 static_cast<size_t>(x) * bytes;
    // Low byte first, matching ReadRaw; bits of raw above the pixel's width are dropped.
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(raw >> (8 * i));
}

}  // namespace platform
