// The text module's state, shared by its files (passes, font list, frame
// rate; the laid-out and smoothed text read the colours and the description).
#pragma once
#include <cstdint>

#include "engine/text/text.h"
#include "platform/dc.h"

namespace oxText {

constexpr int kFontListSize = 200;
// Rectangles a layout records: the bounding box and up to 3199 characters.
constexpr int kCharRectCount = 3200;

struct FpsState {
    int frames;           // frames counted since the last sample
    uint32_t nextSample;  // ms of the clock at which to sample next
    float rate;           // frames per second of the last sample
    float highest;        // fps
    float lowest;         // fps, 999.9 until a non-zero sample
    char line[64];        // the drawn line
};

struct TextState {
    platform::LogFont* font;     // the description, from Init to Release (nullptr outside)
    int height;                  // px, as last put into the description
    platform::Font* handle;      // font of the open pass
    platform::Font* previous;    // font selected before it
    platform::Dc* dc;            // context held by the open pass (nullptr: none)
    platform::Surface* surface;  // whose context it is
    bool passOpen;               // a pass is open (even if its context could not be had)
    uint32_t textColor;          // 0x00BBGGRR, last SetColor
    uint32_t backColor;          // 0x00BBGGRR, last SetColor
    platform::Rect measured;     // rectangle of the last MeasureBox
    FontEntry list[kFontListSize];
    int listCount;
    int showNow;                 // 1: a layout copies itself to the back buffer at once
    platform::Rect chars[kCharRectCount];  // 0 the laid-out box, then the characters in order; px
    int charCount;               // rectangles in chars (1 after a layout of nothing)
    int revealed;                // the reveal's count: characters 1 .. revealed - 1 are shown
    float revealTimer;           // s since the reveal last advanced
    FpsState fps;
};

extern TextState TEXT;

// Opens a pass on surface with the description as it stands (an open pass is
// ended first).
void OpenPass(platform::Surface* surface);
// Ends the open pass, if any.
void ClosePass();
// Character set of the first font list entry named exactly faceName, else 128.
uint8_t CharSetOf(const char* faceName);
// Puts a built-in face (0 Mincho, 1 Gothic) into the description; other values keep it.
void ChooseFace(int face);

// ---- shared by the laid-out and the smoothed text ----
// Style bits of a layout (the low byte is the extra line spacing, px).
constexpr int kShadow = 0x100, kThickenRight = 0x200, kThickenDown = 0x400;
// Byte length of the character at text (2 for a lead byte with its second
// byte, else 1; 0 at the NUL).
int CharLength(const char* text);
// True when the character (text, length) is one that may hang past the
// right limit instead of starting a line.
bool IsLineEndPunctuation(const char* text, int length);
// Text and background colours too dark to survive the transparent key are
// lifted to 0x101010 (and stay so).
void LiftNearBlack();
// Draws one character with its decorations in the held context; the shadow
// lies offset px right and down (more with thickening).
void DrawDecorated(int cx, int cy, const char* ch, int length, int style, int offset);
// The reveal starts from nothing; the show-now flag goes back to 1.
void ResetReveal();

}  // namespace oxText
