// The picture's place in the window and the mapping both ways.
#include "platform/window/scaling.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

// Sizes are raised to 1 first, so no division below meets a zero. A 640x480 picture in a 1920x1080
// window gets factor min(3, 2) = 2 in Whole mode: 1280x960 at (320, 60). In Fit mode the height
// limits: 1440x1080 at (240, 0).
Viewport PlacePicture(int windowW, int windowH, int pictureW, int pictureH, ScaleMode mode) {
    windowW = std::max(windowW, 1), windowH = std::max(windowH, 1);
    pictureW = std::max(pictureW, 1), pictureH = std::max(pictureH, 1);
    Viewport v{0, 0, pictureW, pictureH, pictureW, pictureH};
    const int whole = std::min(windowW / pictureW, windowH / pictureH);
    // A window smaller than the picture gives whole = 0 and takes the aspect-ratio branch even in
    // Whole mode.
    if (mode == ScaleMode::Whole && whole >= 1) {
        v.w = pictureW * whole;
        v.h = pictureH * whole;
    } else {
        // Keep the aspect ratio: the side that limits fills the window.
        if (static_cast<int64_t>(windowW) * pictureH <= static_cast<int64_t>(windowH) * pictureW) {
            v.w = windowW;
            v.h = std::max<int>(1, static_cast<int>(static_cast<int64_t>(windowW) * pictureH / pictureW));
        } else {
            v.h = windowH;
            v.w = std::max<int>(1, static_cast<int>(static_cast<int64_t>(windowH) * pictureW / pictureH));
        }
    }
    v.x = (windowW - v.w) / 2;
    v.y = (windowH - v.h) / 2;
    return v;
}

namespace {

// floor(a / b) for b > 0, whatever the sign of a.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// inside is only ever cleared here, so one flag can gather both axes. Flooring puts offset -1 at a
// negative picture position, which the clamp then brings to the edge pixel 0.
int ToPicture(int w, int origin, int covered, int picture, bool* inside) {
    const int64_t offset = static_cast<int64_t>(w) - origin;
    if (offset < 0 || offset >= covered) *inside = false;
    const int64_t p = FloorDiv(offset * picture, covered);
    return static_cast<int>(std::clamp<int64_t>(p, 0, picture - 1));
}

int ToWindow(int p, int origin, int covered, int picture) {
    // The first window pixel whose picture pixel is p: ceil(p * covered / picture).
    const int64_t n = static_cast<int64_t>(p) * covered;
    // With 640 picture pixels over 1440, pixel 1 starts at ceil(2.25) = 3; ToPicture takes 3 back
    // to 1, while 2 still belongs to pixel 0. Negative p is rounded up as well, through FloorDiv.
    return static_cast<int>(origin + (n >= 0 ? (n + picture - 1) / picture : -FloorDiv(-n, picture)));
}

}  // namespace

bool WindowToPicture(const Viewport& v, int wx, int wy, int* px, int* py) {
    bool inside = true;
    *px = ToPicture(wx, v.x, v.w, v.pictureW, &inside);
    *py = ToPicture(wy, v.y, v.h, v.pictureH, &inside);
    return inside;
}

void PictureToWindow(const Viewport& v, int px, int py, int* wx, int* wy) {
    *wx = ToWindow(px, v.x, v.w, v.pictureW);
    *wy = ToWindow(py, v.y, v.h, v.pictureH);
}

// The defaults are set first, so empty text, trailing characters as in "3x", and numbers outside 1
// to 16 all leave factor 1 and Whole.
void ParseScale(const char* text, int* factor, ScaleMode* mode) {
    *factor = 1;
    *mode = ScaleMode::Whole;
    if (!text || !*text) return;
    if (std::strcmp(text, "fit") == 0) {
        *mode = ScaleMode::Fit;
        return;
    }
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end && *end == '\0' && n >= 1 && n <= 16) *factor = static_cast<int>(n);
}

}  // namespace platform
