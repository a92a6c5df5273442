// oxDraw object effects and the effect tables.
//
// An object effect draws the source rectangle (sx1, sy1)-(sx2, sy2) of object
// `number` (right and bottom exclusive) onto the back buffer at (x, y),
// clipped like Put, computing every pixel in software; source pixels of value
// 0 are transparent. Each returns 1 when done (also when clipping left
// nothing), 0 when a surface could not be locked, the object number is not
// 0-511 or has no surface, or the screen is not 16 bits per pixel.
#pragma once

namespace oxDraw {

// Builds the effect tables (screen set-up): the sine table always, the 16-bit
// tables only on a 16-bit desktop.
void BuildEffectTables();

// ---- translucent drawing ----
// Half source, half destination (each channel floor(s/2) + floor(d/2)).
int DrawHalf(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);
// Opacity a (0.0 invisible .. 1.0 opaque, clamped to that range).
int DrawAlpha(int x, int y, float a, int number, int sx1, int sy1, int sx2, int sy2);
// One opacity per channel, each clamped to 0.0..1.0.
int DrawAlphaRGB(int x, int y, float aR, float aG, float aB, int number, int sx1, int sy1, int sx2, int sy2);
// Cross-fade by level 0 (invisible) .. 31 (opaque), clamped to that range.
int DrawBlend(int x, int y, int level, int number, int sx1, int sy1, int sx2, int sy2);
// Cross-fade with one level 0..31 per channel, each clamped.
int DrawBlendRGB(int x, int y, int levelR, int levelG, int levelB, int number, int sx1, int sy1, int sx2, int sy2);

}  // namespace oxDraw
