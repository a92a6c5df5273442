// The canvas the web backend presents to, through WebGL or a 2D context.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace platform::web {

// Chooses the path (the page's ?present=webgl|2d, else the default; WebGL
// falls back to 2D when no context or program can be had) and sizes the
// canvas to w x h picture pixels. `relisten` is called whenever the canvas
// element had to be replaced (a canvas that held a WebGL context cannot
// give a 2D one), so that its event listeners can be put back.
void CanvasOpen(int w, int h, void (*relisten)());
// Shows the rectangle r of s (r must lie in s; the canvas takes its size);
// a lost WebGL context makes this frame and all later ones go through 2D.
void CanvasShow(const Surface& s, const Rect& r);
// The last frame shown, w x h pixels as 0x00RRGGBB (the engine's own
// widening of the pixels handed in); valid until the next CanvasShow.
const uint32_t* CanvasLastFrameRgb();

}  // namespace platform::web
