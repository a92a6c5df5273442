// The text module's state, shared by its files (passes, font list, frame
// rate; the laid-out and smoothed text read the colours and the description).
#pragma once
#include <cstdint>

#include "engine/text/text.h"
#include "platform/dc.h"

namespace oxText {

constexpr int kFontListSize = 200;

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

}  // namespace oxText
