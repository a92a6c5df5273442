// oxDraw: screen set-up, the object table, blits, fills, presenting.
#pragma once
#include "engine/draw/draw_state.h"

namespace oxDraw {

int Screen(int width, int height, int type);
void ReleaseAll();
void Flip();

}  // namespace oxDraw
