// oxDraw object effects and the effect tables.
//
// An object effect draws the source rectangle (sx1, sy1)-(sx2, sy2) of object
// `number` (right and bottom exclusive) onto the back buffer at (x, y),
// clipped like Put, computing every pixel in software; source pixels of value
// 0 are transparent. Each returns 1 when done (also when clipping left
// nothing), 0 when a surface could not be locked, the object number is not
// 0-511 or has no surface, or the screen is not 16 bits per pixel.
#pragma once
#include <cstdint>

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

// ---- gradients, additive drawing, colour filters, mirroring, colour transforms ----
// Positions count from the first drawn column (vertical = 0, restarting on
// every row) or row (vertical != 0). Up to position start the opacities given
// are used; from start + step on (every position past start when step <= 1),
// every step positions each weight 1 - a falls by 1/32 (each level index
// 31 - level by 1) until the object is opaque. Opacities are clamped to
// 0.0..1.0 and levels to 0..31.
int DrawAlphaGradient(int x, int y, float aR, float aG, float aB, int vertical, uint16_t start, int step, int number,
                      int sx1, int sy1, int sx2, int sy2);
int DrawBlendGradient(int x, int y, int levelR, int levelG, int levelB, int vertical, uint16_t start, int step,
                      int number, int sx1, int sy1, int sx2, int sy2);
// Adds the object's 5-bit components to the background's, capped at 31.
int DrawAdd(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);
// As DrawAdd with each source component first lowered by
// trunc(31 - intensity x 31); intensity is clamped to 0.0..1.0.
int DrawAddAlpha(int x, int y, float intensity, int number, int sx1, int sy1, int sx2, int sy2);
// Lowers every 5-bit component of the background by the source's red
// component, floored at 0.
int DrawSubtract(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);
// Copies the object keeping only the channels whose flag is non-zero.
int DrawChannels(int x, int y, int red, int green, int blue, int number, int sx1, int sy1, int sx2, int sy2);
// Copies the object with every channel value times factor (clamped to
// 0.0..1.0), truncated.
int DrawShade(int x, int y, float factor, int number, int sx1, int sy1, int sx2, int sy2);
// Copies the object with each outline pixel averaged with the background
// under its transparent 4-neighbours inside the clipped rectangle.
int DrawSmooth(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);
// Copies the object unchanged (mode 0), mirrored left to right (1), upside
// down (2) or both (3); other modes draw nothing (and return 1). Every
// visible pixel is the one the unclipped mirrored drawing has there.
int DrawMirror(int x, int y, int mode, int number, int sx1, int sy1, int sx2, int sy2);
// As DrawShade with one factor per channel, each clamped to 0.0..1.0.
int DrawShadeRGB(int x, int y, float factorR, float factorG, float factorB, int number, int sx1, int sy1, int sx2,
                 int sy2);
// Lowers every 5-bit component of the object by 31 - level (level clamped to
// 0..31): 31 keeps the colours, 0 draws black.
int DrawBright(int x, int y, int level, int number, int sx1, int sy1, int sx2, int sy2);
// As DrawBright with one level per channel.
int DrawBrightRGB(int x, int y, int levelR, int levelG, int levelB, int number, int sx1, int sy1, int sx2, int sy2);
// Draws the object in grey: (r + g + b) / 3 of its 5-bit components in
// every channel.
int DrawGrey(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);
// Draws every opaque pixel as the mean 5-bit components of the size x size
// window of source pixels at and right of and below it (transparent pixels
// count as black), the window pushed back to end at the clipped rectangle's
// last column and row. size is clamped to 1..45; a window wider or taller
// than the clipped rectangle shrinks to it.
int DrawBlur(int x, int y, int size, int number, int sx1, int sy1, int sx2, int sy2);

}  // namespace oxDraw
