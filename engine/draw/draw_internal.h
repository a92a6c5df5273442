// Helpers shared by the drawing module's files (not part of its interface),
// and the calls of it that the engine makes itself or the tests reach.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/draw/draw_state.h"
#include "platform/image.h"

namespace oxDraw::detail {

constexpr size_t kPathSize = 256;  // program folder + name, with its NUL

// Program folder + name (a null name as ""), or "" when the whole does not
// fit a path buffer (a cut path could name another file).
std::string ProgramFile(const char* name);
// The surface memory an object's memory number asks for (2: the device's).
platform::MemoryKind Memory(int memory);

// The object's surface; nullptr for a number outside 0-511 or an entry
// without a surface.
platform::Surface* ObjectSurface(int number);
// Sets a new object's key from the defaults: the top-left pixel in corner mode
// (recorded -1), else the default colour key.
void KeyFromDefaults(DrawObject& object);
// A coordinate computed in 64 bits, saturated to int: one beyond the int
// range is as far outside every surface as the range's end, so clipping and
// the blitter give the same verdict.
inline int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace oxDraw::detail

namespace oxDraw {

// Releases every surface and leaves full screen (the quit sequence).
void ReleaseAll();
// A new surface holding the BMP at path (a resource of that name first), its
// size through width/height; nullptr when it cannot be read or created.
platform::Surface* LoadBitmapSurface(const char* path, uint16_t* width, uint16_t* height, int memory);
// Stretches (x, y, w, h) of the image (w/h 0: whole) onto the whole surface;
// 0 when copied, E_FAIL without an image or surface, else the copy's code.
int32_t CopyBitmap(platform::Surface* surface, const platform::Image* image, int x, int y, int w, int h);

// ---- pixel kernels of BlendRect, each beside the rule it is tested against ----
// Rows of 16-bit pixels: each p := ((p >> 1) & half) + c, sixteen at a time.
void BlendRow16(uint16_t* p, int count, uint16_t half, uint16_t c);
// BlendRow16's rule one pixel at a time (the reference).
void BlendRow16Reference(uint16_t* p, int count, uint16_t half, uint16_t c);
// Rows of 32-bit pixels: each p := ((p >> 1) & half) + c, four at a time.
void BlendRow32(uint32_t* p, int count, uint32_t half, uint32_t c);
// BlendRow32's rule one pixel at a time (the reference).
void BlendRow32Reference(uint32_t* p, int count, uint32_t half, uint32_t c);

}  // namespace oxDraw
