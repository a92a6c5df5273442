// oxText: fonts, plain and boxed text, the debug print, the frame-rate line.
// A text pass runs from a font choice (SetFont, SetNamedFont) to ReleaseFont
// and holds the back buffer's drawing context; a smooth pass does the same on
// object 3 (SetSmoothFont, SetSmoothNamedFont .. ReleaseSmoothFont). Strings
// are Shift-JIS; colours are 0x00BBGGRR.
#pragma once
#include <cstdint>

namespace oxText {

// Starts a pass on the back buffer: face 0 Mincho, 1 Gothic, other keeps the
// last face; height as the font description takes it (>0 cell, <0 em); angle
// in degrees; weight 0 normal, 1 bold, other default. An open pass is ended
// first. Nothing is drawn later when there is no back buffer.
void SetFont(int face, int height, int angle, int weight, int italic, int underline);
// As SetFont with a face name (cut at 31 bytes, never inside a two-byte
// character); the character set comes from the font list (exact name), else 128.
void SetNamedFont(const char* faceName, int height, int angle, int weight, int italic, int underline);
// Text and background colours of the open pass; transparent != 0 draws the
// glyphs only, 0 fills each character cell with the background colour.
void SetColor(uint32_t textColor, uint32_t backColor, int transparent);
// Draws text with its top-left at (x, y); needs an open pass.
void Draw(int x, int y, const char* text);
// Ends the pass: previous font back, the pass's font deleted, context released.
void ReleaseFont();
// Word-wrapped text in the rectangle, align 0 left, 1 centre, 2 right; the
// height of the drawn text, 0 for another align (nothing drawn) or no pass.
int DrawBox(int left, int top, int right, int bottom, const char* text, int align);
// The height DrawBox would return for a left-aligned box; draws nothing.
int MeasureBox(int left, int top, int right, int bottom, const char* text);
// One whole pass: Gothic 12, white on opaque navy, at (x, y).
void Print(int x, int y, const char* text);
// Print of printf-style output, cut at 255 bytes (never inside a two-byte character).
void Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Counts a frame and draws "<now> fps ( max <max> / min <min> )" at (0, 0);
// the rate is sampled every two seconds.
void ShowFps();

// The installed-font list made at screen set-up: up to 200 faces.
struct FontEntry {
    char name[32];     // Shift-JIS, NUL-terminated
    uint8_t charSet;   // 128 Japanese, 0 other
};
int FontCount();  // entries filled
// Entry i (0 <= i < 200); entries past FontCount are empty.
const FontEntry& FontAt(int i);

// Smooth pass on object 3 at twice the size: face 0 Mincho, 1 Gothic, other
// keeps the last face. An open pass is ended first.
void SetSmoothFont(int face, int size);
// As SetSmoothFont with a face name (cut at 31 bytes, never inside a two-byte
// character); the character set comes from the font list (exact name), else 128.
void SetSmoothNamedFont(const char* faceName, int size);
// Ends the smooth pass.
void ReleaseSmoothFont();

// ---- laid-out text and its reveal ----
// style: low byte extra line spacing (px), 0x100 shadow in the background
// colour, 0x200 thicken right, 0x400 thicken down. Text and background
// colours below 16 in every channel are drawn as 0x101010.
//
// Inside an open pass: lays text out in object 2 from (x, y), wrapping at
// right (line-end punctuation hangs past it) and ending before bottom, and
// copies the laid-out box onto the back buffer (clipped, 0 transparent). The
// pass stays open with the same font; a null text lays out nothing.
void DrawLayout(int x, int y, int right, int bottom, const char* text, int style);
// As DrawLayout, but nothing is copied to the back buffer: Reveal shows it.
void PrepareLayout(int x, int y, int right, int bottom, const char* text, int style);
// Once per frame, after the picture is drawn and outside a text pass (the
// back buffer takes no copies while its context is out): copies the characters revealed
// so far (interval 0: all of them) and reveals one more every interval
// seconds of frame time; 1 once the whole text is shown, else 0.
int Reveal(float interval);

// ---- smoothed text ----
// Inside an open smooth pass: as DrawLayout, each line drawn at twice the
// size into object 3 and reduced to half size into object 2, mixed with the
// back buffer under it. The smooth pass stays open.
void DrawSmooth(int x, int y, int right, int bottom, const char* text, int style);
// As DrawSmooth, but nothing is copied to the back buffer: Reveal shows it.
void PrepareSmooth(int x, int y, int right, int bottom, const char* text, int style);
// Reduces object 3's (sx1, sy1)-(sx2, sy2) to half size at (dx, dy) of
// object 2, clipped to the clip rectangle and the surfaces; 1 when done or
// clipped away, 0 when a surface could not be locked.
int SmoothLine(int dx, int dy, int sx1, int sy1, int sx2, int sy2);

}  // namespace oxText
