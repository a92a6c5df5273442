// oxText: fonts, plain and boxed text, the debug print, the frame-rate line.
// A text pass runs from a font choice (SetFont, SetNamedFont) to ReleaseFont
// and holds the back buffer's drawing context; a smooth pass does the same on
// object 3 (SetSmoothFont, SetSmoothNamedFont .. ReleaseSmoothFont). Strings
// are Shift-JIS; colours are 0x00BBGGRR.
#pragma once
#include <cstdint>

namespace oxText {

// Allocates the font description, fills the font list from the installed
// faces and sets the show-now flag; called by screen set-up.
void Init();
// Ends an open pass and frees the font description; called at quit.
void Release();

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

// The installed-font list made by Init: up to 200 faces.
struct FontEntry {
    char name[32];     // Shift-JIS, NUL-terminated
    uint8_t charSet;   // 128 Japanese, 0 other
};
int FontCount();
// Entry i (0 <= i < 200); entries past FontCount are empty.
const FontEntry& FontAt(int i);

// Smooth pass on object 3 at twice the size: face 0 Mincho, 1 Gothic, other
// keeps the last face. An open pass is ended first.
void SetSmoothFont(int face, int size);
void SetSmoothNamedFont(const char* faceName, int size);
// Ends the smooth pass.
void ReleaseSmoothFont();

}  // namespace oxText
