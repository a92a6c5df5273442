// oxDraw screen capture: the back buffer to a 24-bit BMP file, or a rectangle
// of it into an object.
#pragma once
#include <cstdint>
#include <string>

namespace oxDraw {

// Writes the top-left width x height of the back buffer to the program
// folder + fileName as a 24-bit bottom-up BMP, on 16- and 32-bit displays
// (to the player's folder for the game when the program folder cannot be
// written). 0 when the back buffer cannot be locked or the size is not within
// it (nothing written); otherwise 1, also when the file cannot be written (a
// line on stderr says where and why) or the display depth is another (no file).
int SaveScreen(const char* fileName, int width, int height);
// Copies (left, top)-(right, bottom) of the back buffer to (0, 0) of the
// object, unkeyed; a rectangle outside the back buffer or larger than the
// object copies nothing. A lost surface restores all.
void GrabScreen(int number, int left, int top, int right, int bottom);

}  // namespace oxDraw
