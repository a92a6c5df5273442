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

// ---- glow, wipes, distortions, back-buffer filters ----
namespace oxDraw {

// Every opaque pixel sends light of its own colour (each 5-bit channel
// shifted right by its shift, 0..5, less a flicker of 0-2) into the chosen
// directions (bits: 1 down-left, 2 down, 4 down-right, 8 left, 16 right,
// 32 up-left, 64 up, 128 up-right), one step weaker per pixel, added with
// saturation to the back buffer inside the clip rectangle; drawSource != 0
// also copies the opaque pixels. 1 when done, 0 when the effect cannot run.
int DrawGlow(int x, int y, int redShift, int greenShift, int blueShift, int directions, int drawSource, int number,
             int sx1, int sy1, int sx2, int sy2);

// Starts a clip-rectangle wipe (direction 0 opens, else closes; shape 1..9,
// 0 = random; speed px/s; band px for shapes 8, 9). 0 while one runs, else 1.
int StartWipe(int direction, int shape, float speed, int band);
// Closes the clip rectangle at once (it is saved for the next StartWipe).
void CloseWipe();
// Moves the running wipe by one frame (frame delta x speed + 1 px); 0 when no
// wipe runs, else 1 (also in the frame it ends).
int StepWipe();
// A scene change: a running wipe puts the saved clip rectangle back and
// stops; a closed clip rectangle stays closed.
void EndWipeForSceneChange();

// Plots every step-th pixel (step <= 0 as 1) of every step-th row, copied
// as is (0 too), pushed down by a damped radial cosine of the amplitude and
// frequency, sheared and scaled; plotted pixels outside the clip are dropped.
int DrawRipple(int x, int y, int amplitude, int frequency, int step, float scale, float shear, int number, int sx1,
               int sy1, int sx2, int sy2);
// Draws the object and repeats column (kinds 0, 1) or row (kinds 2, 3) b of
// the clipped rectangle towards the right, left, bottom or top edge; kinds 1
// and 3 also fill the back buffer left of / above the drawing, outside the
// clip. b below 0 is 0, and a repeated line lies inside the object.
int DrawStretchEdge(int x, int y, int kind, int b, int number, int sx1, int sy1, int sx2, int sy2);
// Where the object is opaque, each back-buffer pixel takes the pixel
// (red - trunc(31 - strength x 31)) rows below it within the rectangle.
int DrawDisplace(int x, int y, float strength, int number, int sx1, int sy1, int sx2, int sy2);

// Back-buffer filters on the rectangle (x, y, w, h) cut to the back buffer;
// only its inner pixels change. 1 when done, 0 when the lock failed.
int BlurFilter(int x, int y, int w, int h);
int BlurFilterRGB(int red, int green, int blue, int x, int y, int w, int h);
// The fire filters also read the row below the rectangle, which is kept
// inside the back buffer.
int FireFilter(int x, int y, int w, int h);
int FireFilterRGB(int red, int green, int blue, int x, int y, int w, int h);
// Brightens each pixel of the rectangle by 0, 1 or 2 << shift (shift cut to
// 0..5) per channel, capped at 31.
int Noise(int shift, int x, int y, int w, int h);
int NoiseRGB(int red, int green, int blue, int shift, int x, int y, int w, int h);
// Square blocks (size <= 0 as 1) of one colour inside the circle around
// (x, y), within the screen.
int CircleMosaic(int x, int y, int radius, int size);
// Enlarges the back-buffer rectangle (cut to the back buffer and to what
// object 0 holds) 2x / 4x through object 0 and copies it back at its corner,
// clipped; sparse != 0 writes only each block's top-left pixel (2x2 for 4x).
int Magnify2(int x, int y, int w, int h, int sparse);
int Magnify4(int x, int y, int w, int h, int sparse);
// Inverts every colour bit of the rectangle on the back buffer; the result of
// releasing the device context (0), or DDERR_SURFACEBUSY without one.
int Invert(int left, int top, int right, int bottom);

}  // namespace oxDraw
