// Helpers shared by the drawing module's files (not part of its interface).
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/draw/draw_state.h"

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
