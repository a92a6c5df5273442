// Shapes and pixels: each one a whole context round trip on the back buffer,
// with its own pen and brush selected for the call and the previous ones put back.
#include "engine/shapes/shapes.h"

#include "engine/draw/draw_state.h"

namespace oxDraw {
namespace {

// The pen is returned by value, so a caller only selects it and later puts the old one back; there
// is no handle to delete.
platform::Pen SolidPen(int width, int color) {
    return platform::Pen{platform::PS_SOLID, width, static_cast<uint32_t>(color)};
}

// The release result; an error code when no context was had.
int Release(platform::Dc* dc) {
    // With no context there is nothing to give back. Line, Polygon and Bezier hand this code on to
    // their caller, while the void functions drop it.
    if (!dc) return DDERR_INVALIDPARAMS;
    return platform::ReleaseDC(DRAW.back, dc);
}

}  // namespace

void ReadPixel(int x, int y, int* red, int* green, int* blue) {
    platform::Dc* dc = platform::GetDC(DRAW.back);
    // No test of dc is needed first: a failed read yields the invalid colour with all bits set,
    // which the masks below turn into 255, 255, 255.
    uint32_t c = platform::GetPixel(dc, x, y);
    // Red sits in the lowest byte: 0x00336699 gives red 153, green 102, blue 51. A null pointer
    // skips that component.
    if (red) *red = static_cast<int>(c & 0xFF);
    if (green) *green = static_cast<int>((c >> 8) & 0xFF);
    if (blue) *blue = static_cast<int>((c >> 16) & 0xFF);
    Release(dc);
}

void WritePixel(int x, int y, int color) {
    platform::Dc* dc = platform::GetDC(DRAW.back);
    platform::SetPixel(dc, x, y, static_cast<uint32_t>(color));
    Release(dc);
}

int Line(int x1, int y1, int x2, int y2, int color, int width) {
    platform::Dc* dc = platform::GetDC(DRAW.back);
    // Selecting returns the pen that was in the context, kept so that it can go back before the
    // release.
    platform::Pen old = platform::SelectPen(dc, SolidPen(width, color));
    platform::MoveTo(dc, x1, y1, nullptr);
    platform::LineTo(dc, x2, y2);
    platform::SelectPen(dc, old);
    return Release(dc);
}

void Rectangle(int left, int top, int right, int bottom, int fillColor, int lineColor, int lineWidth) {
    platform::Dc* dc = platform::GetDC(DRAW.back);
    platform::Brush oldBrush =
        platform::SelectBrush(dc, platform::Brush{platform::BS_SOLID, 0, static_cast<uint32_t>(fillColor)});
    platform::Pen oldPen = platform::SelectPen(dc, SolidPen(lineWidth, lineColor));
    platform::Rectangle(dc, left, top, right, bottom);
    platform::SelectPen(dc, oldPen);
    platform::SelectBrush(dc, oldBrush);
    Release(dc);
}

int Polygon(const platform::Point* points, int count, int color, int backColor, int lineWidth, int fillMode) {
    platform::Dc* dc = platform::GetDC(DRAW.back);
    // Every fillMode other than 0 gets the hatch; the modes differ further only in how the gaps
    // between its lines are treated.
    platform::Brush brush = fillMode == 0
                                ? platform::Brush{platform::BS_NULL, 0, 0}
                                : platform::Brush{platform::BS_HATCHED, platform::HS_DIAGCROSS, static_cast<uint32_t>(color)};
    platform::Brush oldBrush = platform::SelectBrush(dc, brush);
    platform::Pen oldPen = platform::SelectPen(dc, SolidPen(lineWidth, color));
    // Transparent mode leaves the gaps of the hatch untouched; otherwise they are painted in
    // backColor. With the null brush of mode 0 the background colour fills nothing.
    if (fillMode == 2) {
        platform::SetBkMode(dc, platform::TRANSPARENT);
    } else {
        platform::SetBkColor(dc, static_cast<uint32_t>(backColor));
    }
    platform::Polygon(dc, points, count);
    platform::SelectPen(dc, oldPen);
    platform::SelectBrush(dc, oldBrush);
    return Release(dc);
}

int Bezier(const platform::Point* points, int count, int color, int width) {
    platform::Dc* dc = platform::GetDC(DRAW.back);
    platform::Pen old = platform::SelectPen(dc, SolidPen(width, color));
    // Neighbouring curves share an end point, so 7 points give two curves: points 0 to 3, then 3
    // to 6.
    platform::PolyBezier(dc, points, count);
    platform::SelectPen(dc, old);
    return Release(dc);
}

}  // namespace oxDraw
