// Helpers shared by the drawing module's files (not part of its interface).
#pragma once
#include "engine/draw/draw_state.h"

namespace oxDraw::detail {

// The object's surface; nullptr for a number outside 0-511 or an entry
// without a surface.
platform::Surface* ObjectSurface(int number);
// Sets a new object's key from the defaults: the top-left pixel in corner mode
// (recorded -1), else the default colour key.
void KeyFromDefaults(DrawObject& object);

}  // namespace oxDraw::detail
