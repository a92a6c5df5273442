// The drawing module's state: screen, surfaces, the object table, the pixel
// format, the clip rectangle, presenting. Shared by the effects, text and
// shapes, which read it; only the drawing module writes it.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace oxDraw {

constexpr int kObjectCount = 512;
constexpr int kFirstObject = 4;  // 0-3 are the screen's internal objects

struct DrawObject {
    platform::Surface* surface;  // none when the entry holds no image
    char name[32];               // "" free, "*" blank object
    int source;                  // 0 BMP file/resource or blank, 1 image pack
    int memory;                  // memory kind for a reload (always 2)
    int colorKey;                // GDI colour of the key, -1 = top-left pixel
    uint16_t width, height;      // px
};

struct PixelInfo {
    int bitsPerPixel;
    uint32_t shift[3];    // channel shift, 0 red 1 green 2 blue
    uint32_t max[3];      // 31, 63 or 255
    uint32_t shift5[3];   // where a 5-bit value goes
    uint32_t mask[3];
    uint32_t halfMask;
    uint32_t colorMask;
};

struct ClipRect {
    int left, top, right, bottom;
};

struct DrawState {
    int screenWidth, screenHeight;     // px
    int deviceCreated;                 // the display device exists
    int device3D;                      // chosen by enumeration
    platform::Surface* primary;
    platform::Surface* back;
    int clipperCreated;
    int displayDepth;                  // bits, 16 until windowed set-up reads the desktop
    int fallbackDepth1, fallbackDepth2;
    int hardwareStretch;
    platform::Rect presentSource;      // back-buffer rectangle presented
    platform::Rect presentDest;        // client area in screen coordinates
    DrawObject objects[kObjectCount];
    PixelInfo pf;
    ClipRect clip;
    int defaultKey;                    // GDI colour
    int cornerMode;
    // presenting
    int vsync;                         // 1 = wait for the vertical blank
    int fadeObject;
    int transitionStep;                // 0 none, else 1-10
    int transitionDir;                 // +1 closing, -1 opening, 0 none
    int scrollerMode;                  // 1 while the scroller is shown
    int scrollerFore, scrollerBack;    // object numbers
    int scrollerHeight;                // px, 0 = none
    float scrollPos;                   // px
    float backOffsetX, backOffsetY;    // px
    // set-up bookkeeping
    int exclusive;                     // full-screen presentation was switched on
};

extern DrawState DRAW;

}  // namespace oxDraw
