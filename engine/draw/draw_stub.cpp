// Placeholder until the drawing module lands.
#include "engine/draw/draw.h"
namespace oxDraw {
DrawState DRAW{};
int Screen(int, int, int) { return 0; }
void ReleaseAll() {}
void Flip() {}
}  // namespace oxDraw
