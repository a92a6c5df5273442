// oxDraw object effects and the back-buffer filters.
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

// ---- stretching, waves and rolls, row effects, rotation and zoom, tunnel ----
// The row effects draw through Put (keyed) or Copy, so clipping and keys are
// those of the basic copies; they return nothing. The animated ones keep one
// phase per operation (shared by every object drawn with it) and advance it
// at the end of every call by the frame delta times their speed.

// Source rectangle stretched to width x height at (x, y), keyed. With the
// hardware-stretch flag set the blitter stretches (not clipped; a destination
// outside the back buffer draws nothing); otherwise the stretch goes through
// object 0 and a clipped Put keyed with black (a size larger than object 0
// keeps its top-left part). A width or height of 0 or less draws nothing.
void PutStretch(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height);
// The same, opaque.
void CopyStretch(int x, int y, int number, int sx1, int sy1, int sx2, int sy2, int width, int height);

// Each source row shifted sideways by trunc(amplitude x cos(angle)); the
// angle grows one degree every period rows (every row for period 0) from the
// phase. alternate != 0: neighbouring rows bend to opposite sides. speed in
// degrees per second.
void PutWave(int x, int y, int amplitude, int period, float speed, int number, int sx1, int sy1, int sx2, int sy2,
             int alternate);
// The rectangle tiled over the whole screen, scrolled by speeds in px per
// second. A tile of width or height 0 or less draws nothing and keeps the offsets.
void PutTiles(float speedX, float speedY, int number, int sx1, int sy1, int sx2, int sy2);
// PutWave with the rows also scrolled down through the rectangle, wrapping;
// scrollSpeed in rows per second.
void PutWaveScroll(int x, int y, int amplitude, int period, float speed, float scrollSpeed, int number, int sx1,
                   int sy1, int sx2, int sy2);
// Screen rows top..bottom - 1 filled across the screen with waved, scrolled
// repetitions of the rectangle's rows. A tile of width or height 0 or less
// draws nothing and keeps the phases.
void PutWaveBand(int top, int bottom, int amplitude, int period, float speed, float scrollSpeed, int number,
                 int sx1, int sy1, int sx2, int sy2);
// The rows spread over the height by a cosine that turns with the phase, opaque;
// direction != 0 rolls forward. Rectangles under 2 rows draw nothing and keep the phase.
void CopyRoll(int x, int y, int direction, float speed, int number, int sx1, int sy1, int sx2, int sy2);

// Every destination row of a group of n shows the group's first row (n below 1 is taken as 1).
void PutRowMosaic(int x, int y, int n, int number, int sx1, int sy1, int sx2, int sy2);
// Only every c-th row (c > 0), rows at random gaps of 1..-c (c < 0), nothing (c = 0); the first row never.
void PutRowSkip(int x, int y, int c, int number, int sx1, int sy1, int sx2, int sy2);
// Every row shifted sideways by a random -c..c - 1 px (c <= 0: one plain Put).
void PutJitter(int x, int y, int c, int number, int sx1, int sy1, int sx2, int sy2);

// Rotation about the centre of the destination rectangle (x1, y1)-(x2, y2),
// by a whole angle in degrees (taken modulo 360), counter-clockwise on the
// screen; clipped per pixel, source pixels of value 0 transparent. 1 when
// done (also when nothing is left to draw), 0 when a lock failed, the object
// cannot be drawn, the source rectangle does not lie within the object, or a
// zoom is 0 or not a number (a negative zoom mirrors the mapping through the
// source origin).
int DrawRotate(int x1, int y1, int x2, int y2, int angle, int number, int sx1, int sy1, int sx2, int sy2);
// The turned picture repeated (mirrored about source row and column 0) over the whole rectangle.
int DrawRotateTile(int x1, int y1, int x2, int y2, int angle, int number, int sx1, int sy1, int sx2, int sy2);
// Turned and scaled by zoom (a source pixel covers zoom x zoom pixels), centred.
int DrawRotateZoom(int x1, int y1, int x2, int y2, int angle, float zoom, int number, int sx1, int sy1, int sx2,
                   int sy2);
// Turned, scaled and repeated.
int DrawRotateZoomTile(int x1, int y1, int x2, int y2, int angle, float zoom, int number, int sx1, int sy1,
                       int sx2, int sy2);
// Turned and repeated with zoom factors that grow by dzx, dzy per row, each
// 5-bit component times its factor (held to 0..31); rows whose zoom is 0 or
// not a number are not drawn, so a zoom growing from below 0 shows a ceiling
// above that row and a floor below it.
int DrawRotateFloor(int x1, int y1, int x2, int y2, int angle, float zx0, float dzx, float zy0, float dzy, float rf,
                    float gf, float bf, int number, int sx1, int sy1, int sx2, int sy2);

// Builds the tunnel map: texture coordinates for every position of a
// mapWidth x mapHeight map (at most 640 x 480 entries) about the centre
// (-1: the middle), with divisions (-1: 8; below 2: 2), motion 0-4 (others:
// 0), distance measure 0-6 and depth rule 0-5. 1 when built; 0 when refused
// (a size below 1, a map over 307,200 entries, a texture over 65,535 on a
// side, an unknown measure or rule), the previous map then kept.
int MakeTunnel(int textureWidth, int textureHeight, int mapWidth, int mapHeight, int centreX, int centreY,
               int divisions, int motion, int measure, int depthRule);
// Draws the map at (x, y), cut to the back buffer, texturing from the
// object's top-left texture area shifted by the offsets (taken modulo the
// texture size); every pixel is copied, 0 included. 1 when done, 0 when no
// map was built, the object is smaller than the texture or cannot be drawn,
// or a lock failed.
int DrawTunnel(int x, int y, int uOffset, int vOffset, int number);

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
// Moves the running wipe by one frame: each moving edge by trunc(frame delta x
// speed) + 1 px; a product of 0 or below or not a number (a negative speed or
// delta) moves 1 px, and one of 10^9 or more moves 10^9 + 1 px, so an edge
// never overflows. 0 when no wipe runs, else 1 (also in the frame it ends).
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

// Blurs the rectangle (x, y, w, h), cut to the back buffer, in place: each
// inner pixel (the outer frame stays) := the mean of its four neighbours, the
// left and upper ones already blurred. 1 when done, 0 when the lock failed.
int BlurFilter(int x, int y, int w, int h);
// As BlurFilter, each mean then lowered by one step in the channels whose
// flag is non-zero; 1 when done, 0 when the lock failed.
int BlurFilterRGB(int red, int green, int blue, int x, int y, int w, int h);
// Moves the inner picture of the rectangle (x, y, w, h) up one row, about one
// pixel in four the mean of the neighbours of the one below; the row below the
// rectangle is read, and kept inside the back buffer. 1 when done, 0 when the
// lock failed.
int FireFilter(int x, int y, int w, int h);
// As FireFilter, the means lowered by one step in the channels whose flag is
// non-zero, with a random sequence of its own; 1 when done, 0 when the lock failed.
int FireFilterRGB(int red, int green, int blue, int x, int y, int w, int h);
// Brightens each pixel of the rectangle by 0, 1 or 2 << shift (shift cut to
// 0..5) per channel, capped at 31; 1 when done, 0 when the lock failed.
int Noise(int shift, int x, int y, int w, int h);
// As Noise, only in the channels whose flag is non-zero, with a random
// sequence of its own; 1 when done, 0 when the lock failed.
int NoiseRGB(int red, int green, int blue, int shift, int x, int y, int w, int h);
// Square blocks (size <= 0 as 1) of one colour inside the circle around
// (x, y), within the screen.
int CircleMosaic(int x, int y, int radius, int size);
// Enlarges the back-buffer rectangle (cut to the back buffer and to what
// object 0 holds) 2x through object 0 and copies it back at its corner,
// clipped; sparse != 0 writes only each 2x2 block's top-left pixel. 1 when
// done, 0 when a lock failed.
int Magnify2(int x, int y, int w, int h, int sparse);
// As Magnify2 at 4x (w and h cut to a quarter of object 0); sparse != 0
// writes only each 4x4 block's top-left 2x2 pixels. 1 when done, 0 when a lock failed.
int Magnify4(int x, int y, int w, int h, int sparse);
// Inverts every colour bit of the rectangle on the back buffer; the result of
// releasing the device context (0), or DDERR_SURFACEBUSY without one.
int Invert(int left, int top, int right, int bottom);

// ---- gradients, additive drawing, colour filters, mirroring, colour transforms ----
// Draws the object at the opacities aR, aG, aB (each clamped to 0.0..1.0) up
// to position start; from start + step on (every position past start when
// step <= 1), every step positions each weight 1 - a falls by 1/32 until the
// object is opaque. Positions count from the first drawn column (vertical = 0,
// restarting on every row) or row (vertical != 0).
int DrawAlphaGradient(int x, int y, float aR, float aG, float aB, int vertical, uint16_t start, int step, int number,
                      int sx1, int sy1, int sx2, int sy2);
// As DrawAlphaGradient with the cross-fade levels levelR, levelG, levelB
// (0 invisible .. 31 opaque, each clamped) in place of opacities: every step
// positions each level index 31 - level falls by 1.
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
