// Where the picture sits in a window of another size, and the mapping between
// window pixels and picture pixels both ways. Whole-factor mode scales by the
// largest whole factor that fits (nearest pixel, centred, black bars); fit
// mode fills the window keeping the aspect ratio. A window smaller than the
// picture shows it reduced to fit in either mode.
#pragma once

namespace platform {

enum class ScaleMode { Whole, Fit };

struct Viewport {
    int x, y;  // window px of the picture's top-left corner
    int w, h;  // window px the picture covers (> 0)
    int pictureW, pictureH;
};

// The picture's place in a windowW x windowH window (sizes < 1 count as 1).
Viewport PlacePicture(int windowW, int windowH, int pictureW, int pictureH, ScaleMode mode);
// The picture pixel under window pixel (wx, wy); points on the bars or past
// the window's edge give the nearest picture pixel. True when (wx, wy) lies
// on the picture itself.
bool WindowToPicture(const Viewport& v, int wx, int wy, int* px, int* py);
// The window pixel where picture pixel (px, py) starts; maps back to (px, py)
// whenever the picture is not reduced.
void PictureToWindow(const Viewport& v, int px, int py, int* wx, int* wy);
// OX_SCALE's value: "fit" or a whole factor 1-16 (else 1 and Whole).
void ParseScale(const char* text, int* factor, ScaleMode* mode);

}  // namespace platform
