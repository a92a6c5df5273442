// Software surfaces and their blitter: the stand-in for the display device's
// surfaces. Raw pixel values are in the surface's own format; rectangles are
// left/top inclusive, right/bottom exclusive. Every operation returns DD_OK or
// an error code; nothing is ever read or written outside a surface.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

// Result codes of this layer beyond those in types.h.
constexpr int32_t DDERR_NOCOLORKEY = static_cast<int32_t>(0x887600D7u);
constexpr int32_t DDERR_NOTLOCKED = static_cast<int32_t>(0x88760248u);
constexpr int32_t DDERR_INVALIDPIXELFORMAT = static_cast<int32_t>(0x88760091u);

namespace platform {

struct PixelFormat {
    int bitsPerPixel;  // 16, 24 or 32
    uint32_t rMask, gMask, bMask;
};
PixelFormat Format565();
PixelFormat Format555();
PixelFormat Format24();
PixelFormat Format32();
// True when both formats have the same depth and masks.
bool SameFormat(const PixelFormat& a, const PixelFormat& b);

enum class MemoryKind { Device, System };

// Surfaces wider or taller than this are refused; readers check a picture's
// size against it before making room for its pixels.
constexpr int kMaxSurfaceSide = 16384;

struct Surface {
    int width = 0, height = 0;
    int pitch = 0;               // bytes from one row to the next
    PixelFormat format{};
    MemoryKind memory = MemoryKind::System;
    bool primary = false;        // the window: blits to it present the frame
    uint8_t* pixels = nullptr;   // first pixel (16-byte aligned rows)
    bool hasColorKey = false;
    uint32_t colorKey = 0;       // raw source colour key
    bool locked = false;         // between Lock and Unlock
    bool dcOut = false;          // between GetDC and ReleaseDC
    bool lost = false;           // set only by MarkAllLostForTest
    std::vector<uint8_t> storage;
};

// Creates an off-screen surface (zeroed); nullptr when the size is not
// positive, too large (over kMaxSurfaceSide on a side), the depth is not 16,
// 24 or 32, its memory cannot be had, or the fault "surface.create" is set.
Surface* CreateSurface(int width, int height, const PixelFormat& format, MemoryKind memory);
// The primary surface: the window's client area in the desktop format.
Surface* CreatePrimarySurface(int width, int height, const PixelFormat& format);
void ReleaseSurface(Surface* surface);

// Stretching blit (nearest neighbour) of srcRect (nullptr: whole source) to
// dstRect (nullptr: whole destination), optionally honouring the source colour
// key (a source without a key copies opaque). Refuses (DDERR_INVALIDRECT)
// rectangles outside either surface or inverted; DDERR_SURFACEBUSY when either
// is locked or has its device context out; DDERR_SURFACELOST when either is
// lost (checked first); DDERR_INVALIDPIXELFORMAT between different formats.
// Source and destination may be one surface, overlapping. Empty rectangles
// do nothing and succeed. A blit to the primary surface presents srcRect of
// the source through PresentFrame and returns its result (dstRect, the client
// area in screen coordinates, is not used).
int32_t Blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, bool useSrcKey);
// Colour fill of dstRect (nullptr: whole surface) with a raw value (bits
// above the format's depth dropped); the same refusals as Blt.
int32_t BltFill(Surface* dst, const Rect* dstRect, uint32_t raw);
// Unstretched blit of srcRect to the point (x, y); the same refusals as Blt
// (the copied rectangle must lie inside the destination: no clipping).
int32_t BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, bool useSrcKey);

// Sets the source colour key (masked to the format's bits); GetColorKey fails
// with DDERR_NOCOLORKEY when none was set.
int32_t SetColorKey(Surface* surface, uint32_t raw);
int32_t GetColorKey(const Surface* surface, uint32_t* raw);

// Whole-surface lock: the first pixel and the pitch. A second lock, or a lock
// while the device context is out, fails with DDERR_SURFACEBUSY; the lock
// never waits, so DDERR_WASSTILLDRAWING never comes back.
int32_t Lock(Surface* surface, void** bits, int* pitch);
// DDERR_NOTLOCKED when the surface was not locked.
int32_t Unlock(Surface* surface);

bool IsLost(const Surface* surface);
// Clears the lost state (the contents are kept); DD_OK.
int32_t Restore(Surface* surface);
// Test hook: every live surface reports itself lost until restored.
void MarkAllLostForTest();

// GDI colour 0x00BBGGRR to a raw value of the format (channels truncated to
// the format's bits), and back (each channel shifted up to 8 bits with its
// low bits left 0, e.g. 5-bit 31 reads back as 248, so a colour read from a
// pixel names the same raw value when written again).
uint32_t RawFromColorRef(const PixelFormat& format, uint32_t colorRef);
uint32_t ColorRefFromRaw(const PixelFormat& format, uint32_t raw);
// Raw pixel access with bounds checks (for slow paths and tests): ReadRaw
// gives 0 and WriteRaw does nothing outside the surface.
uint32_t ReadRaw(const Surface* surface, int x, int y);
void WriteRaw(Surface* surface, int x, int y, uint32_t raw);

}  // namespace platform
