// oxDraw shapes and pixels on the back buffer, in GDI colours 0x00BBGGRR.
// The clip rectangle does not apply: only the surface's edges limit them.
// Each call takes the back buffer's drawing context and gives it back.
#pragma once
#include "platform/dc.h"

namespace oxDraw {

// The pixel's colour as the surface stores it; 255, 255, 255 outside the
// surface (the invalid colour) or when the context cannot be had.
void ReadPixel(int x, int y, int* red, int* green, int* blue);
// Sets the pixel to the colour (its top byte ignored) as near as the surface
// stores it; nothing outside the surface or when the context cannot be had.
void WritePixel(int x, int y, int color);
// A line of the given pen width; the end point is not drawn. The context's
// release result (0), or an error code when the context could not be had.
int Line(int x1, int y1, int x2, int y2, int color, int width);
// Filled with fillColor, outlined inside the rectangle (right/bottom exclusive).
void Rectangle(int left, int top, int right, int bottom, int fillColor, int lineColor, int lineWidth);
// Closed polygon outlined in color; fillMode 0 not filled, 1 diagonal-cross
// hatch in color over backColor, 2 the hatch over what was there.
int Polygon(const platform::Point* points, int count, int color, int backColor, int lineWidth, int fillMode);
// Cubic Béziers (count = 1 + 3 x curves; other counts draw nothing).
int Bezier(const platform::Point* points, int count, int color, int width);

}  // namespace oxDraw
