// Gallery scenes of the object effects that change colours on the way:
// gradients, additive drawing, colour filters, mirroring, colour transforms.
#include "examples/gallery/gallery.h"
#include "ox.h"

namespace gallery {

namespace {

// Six 256 x 192 panels, three to a row.
constexpr int kPanelX[3] = {8, 272, 536}, kPanelY[2] = {30, 262};

// The texture under a panel, so that what shows through is plain to see.
void TextureUnder(int x, int y) { oxDraw::Copy(x, y, PICTURES.texture, 0, 0, 256, 192); }

}  // namespace

// Shows two alpha gradients above two blend gradients, each over a textured panel. The upper and
// lower pair take the same start and step, so the two ways of giving the opacity can be compared
// at any moment.
void Gradients(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // Runs from 0 to 160 and back in four seconds; it is never negative, so the cast to uint16_t
    // below keeps its value.
    const int start = static_cast<int>(160 * Swing(t, 4.0f));
    // A new step every second, from 1 to 6: at t = 7.5 it is 1 + 7 % 6 = 2. It never becomes 0.
    const int step = 1 + static_cast<int>(t) % 6;
    const float a = 0.25f * Swing(t, 3.0f);
    const int level = static_cast<int>(8 * Swing(t, 3.0f));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) TextureUnder(kPanelX[col] + 132 * col, kPanelY[row]);
    // From start on, every step columns (rows) the picture is a little more opaque.
    oxDraw::DrawAlphaGradient(kPanelX[0], kPanelY[0], a, a, a, 0, static_cast<uint16_t>(start), step, p.photo, 0, 0,
                              256, 192);
    // With two panels in the row instead of three, the second moves 132 px right, to x = 404,
    // where its texture was laid. The halved start stays at or below 80, as the picture is only
    // 192 high.
    oxDraw::DrawAlphaGradient(kPanelX[1] + 132, kPanelY[0], a, 0.5f, 1.0f, 1, static_cast<uint16_t>(start / 2), step,
                              p.photo, 0, 0, 256, 192);
    oxDraw::DrawBlendGradient(kPanelX[0], kPanelY[1], level, level, level, 0, static_cast<uint16_t>(start), step,
                              p.photo, 0, 0, 256, 192);
    // The first channel falls from 31 to 23 while the second rises from 0 to 8, so the tint shifts
    // as well as the opacity.
    oxDraw::DrawBlendGradient(kPanelX[1] + 132, kPanelY[1], 31 - level, level, 0, 1, static_cast<uint16_t>(start / 2),
                              step, p.photo, 0, 0, 256, 192);
    // The captions spell out the fixed arguments as text, such as 404 for 272 + 132. Change them
    // together with the calls above.
    Caption("DrawAlphaGradient(8, 30, %.2f, %.2f, %.2f, 0, %d, %d, photo, 0, 0, 256, 192)", a, a, a, start, step);
    Caption("DrawAlphaGradient(404, 30, %.2f, 0.50, 1.00, 1, %d, %d, photo, 0, 0, 256, 192)", a, start / 2, step);
    Caption("DrawBlendGradient(8, 262, %d, %d, %d, 0, %d, %d, photo, ...)   DrawBlendGradient(404, 262, %d, %d, 0, 1, "
            "%d, %d, photo, ...)",
            level, level, level, start, step, 31 - level, level, start / 2, step);
}

// The upper row moves small pictures across the landscape; the lower row adds the landscape to the
// texture or takes the ball from it. The ground of each panel is copied first, because these
// effects combine with the pixels already there.
void Additive(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    for (int col = 0; col < 3; ++col) oxDraw::Copy(kPanelX[col], kPanelY[0], p.photo, 0, 0, 256, 192);
    // At most 150, so a ball starting 5 px into its panel ends at 5 + 150 + 96 = 251, still inside
    // the 256 px panel.
    const int bx = static_cast<int>(150 * Swing(t, 4.0f));
    const float intensity = Swing(t, 2.0f);
    oxDraw::DrawAdd(kPanelX[0] + 5 + bx, kPanelY[0] + 48, p.ball, 0, 0, 96, 96);
    oxDraw::DrawAddAlpha(kPanelX[1] + 5 + bx, kPanelY[0] + 48, intensity, p.ball, 0, 0, 96, 96);
    oxDraw::DrawSubtract(kPanelX[2] + bx, kPanelY[0] + 32, p.lens, 0, 0, 128, 128);
    // The landscape added onto the texture, and the ball taken from it.
    for (int col = 0; col < 3; ++col) TextureUnder(kPanelX[col], kPanelY[1]);
    oxDraw::DrawAdd(kPanelX[0], kPanelY[1], p.photo, 0, 0, 256, 192);
    // Fades against the ball above it: this one is strongest when intensity is 0.
    oxDraw::DrawAddAlpha(kPanelX[1], kPanelY[1], 1.0f - intensity, p.photo, 0, 0, 256, 192);
    // Moves against the upper row and at a third of its speed, from 80 px into the panel back to
    // 30.
    oxDraw::DrawSubtract(kPanelX[2] + 80 - bx / 3, kPanelY[1] + 48, p.ball, 0, 0, 96, 96);
    // 13 and 277 are the panel edges 8 and 272 plus the 5 px inset; 78 is 30 + 48.
    Caption("DrawAdd(%d, 78, ball, 0, 0, 96, 96)   DrawAddAlpha(%d, 78, %.2f, ball, 0, 0, 96, 96)", 13 + bx, 277 + bx,
            intensity);
    Caption("DrawSubtract(%d, 62, lens, 0, 0, 128, 128)   DrawSubtract(%d, 310, ball, 0, 0, 96, 96)", 536 + bx,
            616 - bx / 3);
    Caption("DrawAdd(8, 262, photo, 0, 0, 256, 192)   DrawAddAlpha(272, 262, %.2f, photo, 0, 0, 256, 192)",
            1.0f - intensity);
}

void ColourFilters(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // The seven non-empty choices of channels, one every 0.7 s.
    const int mask = 1 + static_cast<int>(t / 0.7f) % 7;
    // One bit of mask for each channel. At t = 1.5 the mask is 1 + 2 = 3, which keeps red and
    // green and drops blue; the whole round takes 4.9 s.
    const int red = mask & 1, green = (mask >> 1) & 1, blue = (mask >> 2) & 1;
    oxDraw::DrawChannels(kPanelX[0], kPanelY[0], red, green, blue, p.photo, 0, 0, 256, 192);
    const float factor = Swing(t, 3.0f);
    oxDraw::DrawShade(kPanelX[1], kPanelY[0], factor, p.photo, 0, 0, 256, 192);
    // Takes the opposite factor, so the ball is at one end of the shading while the landscape is
    // at the other.
    oxDraw::DrawShade(kPanelX[2] + 80, kPanelY[0] + 48, 1.0f - factor, p.ball, 0, 0, 96, 96);
    // The ball's outline plain and smoothed over the landscape, a patch of
    // each enlarged four times beside it.
    oxDraw::Copy(kPanelX[0], kPanelY[1], p.photo, 0, 0, 256, 192);
    oxDraw::Copy(kPanelX[2] - 136, kPanelY[1], p.photo, 0, 0, 256, 192);
    const int by = kPanelY[1] + 24;
    // Both balls lie 16 px right of and 24 px below their landscape's corner, so the same part of
    // the picture is behind each outline.
    oxDraw::Put(kPanelX[0] + 16, by, p.ball, 0, 0, 96, 96);
    oxDraw::DrawSmooth(kPanelX[2] - 120, by, p.ball, 0, 0, 96, 96);
    // Magnify4 is given screen positions and no object, so it has to come after both balls are
    // drawn. Each position starts 8 px left of its ball.
    oxDraw::Magnify4(kPanelX[0] + 8, by + 28, 40, 40, 0);
    oxDraw::Magnify4(kPanelX[2] - 128, by + 28, 40, 40, 0);
    Caption("DrawChannels(8, 30, %d, %d, %d, photo, 0, 0, 256, 192)   DrawShade(272, 30, %.2f, photo, 0, 0, 256, 192)",
            red, green, blue, factor);
    Caption("DrawShade(616, 78, %.2f, ball, 0, 0, 96, 96)   Put(24, 286, ball, ...)   DrawSmooth(416, 286, ball, 0, 0, "
            "96, 96)",
            1.0f - factor);
    Caption("Magnify4(16, 314, 40, 40, 0)   Magnify4(408, 314, 40, 40, 0): each outline four times as large");
}

// The four modes stand still in a two by two grid, mode % 2 giving the column and mode / 2 the
// row: mode 3 lands at (280, 234). To the right of them two moving pictures run through the same
// modes.
void Mirror(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    for (int mode = 0; mode < 4; ++mode)
        oxDraw::DrawMirror(16 + 264 * (mode % 2), 30 + 204 * (mode / 2), mode, p.photo, 0, 0, 256, 192);
    // A ball sliding out past the right edge, its mirroring changing: the
    // part still on the screen is the part the whole mirrored drawing has there.
    const int mode = static_cast<int>(t / 1.2f) % 4;
    // Runs from 560 to 760, so the 96 px ball starts to leave the 800 px screen once x passes 704.
    const int x = 560 + static_cast<int>(200 * Swing(t, 5.0f));
    oxDraw::DrawMirror(x, 60, mode, p.ball, 0, 0, 96, 96);
    // Takes the modes in reverse order and a 160 x 160 part of the landscape, so a source that
    // does not start at its object's corner is mirrored too.
    oxDraw::DrawMirror(x, 260, 3 - mode, p.photo, 64, 32, 224, 192);
    Caption("DrawMirror(16, 30, 0, photo, 0, 0, 256, 192) ... DrawMirror(280, 234, 3, photo, 0, 0, 256, 192): modes 0-3");
    Caption("DrawMirror(%d, 60, %d, ball, 0, 0, 96, 96)   DrawMirror(%d, 260, %d, photo, 64, 32, 224, 192)", x, mode, x,
            3 - mode);
}

void ColourTransforms(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // Periods of 2, 3 and 5 s bring the three channels back together only every 30 s, so many
    // mixtures come up.
    const float fr = Swing(t, 2.0f), fg = Swing(t, 3.0f), fb = Swing(t, 5.0f);
    oxDraw::DrawShadeRGB(kPanelX[0], kPanelY[0], fr, fg, fb, p.photo, 0, 0, 256, 192);
    const int level = static_cast<int>(31 * Swing(t, 3.0f));
    oxDraw::DrawBright(kPanelX[1], kPanelY[0], level, p.photo, 0, 0, 256, 192);
    // The second and third levels always add up to 31, so one channel rises as the other falls.
    oxDraw::DrawBrightRGB(kPanelX[2], kPanelY[0], 31, level, 31 - level, p.photo, 0, 0, 256, 192);
    oxDraw::DrawGrey(kPanelX[0], kPanelY[1], p.photo, 0, 0, 256, 192);
    // Runs from 1 to 21; the added 1 keeps the size from reaching 0.
    const int size = 1 + static_cast<int>(20 * Swing(t, 4.0f));
    oxDraw::DrawBlur(kPanelX[1], kPanelY[1], size, p.photo, 0, 0, 256, 192);
    // Gives the blurred ball a landscape to lie on, so it must come before the ball.
    oxDraw::Copy(kPanelX[2], kPanelY[1], p.photo, 0, 0, 256, 192);
    oxDraw::DrawBlur(kPanelX[2] + 80, kPanelY[1] + 48, size, p.ball, 0, 0, 96, 96);
    Caption("DrawShadeRGB(8, 30, %.2f, %.2f, %.2f, photo, 0, 0, 256, 192)   DrawBright(272, 30, %d, photo, ...)", fr,
            fg, fb, level);
    Caption("DrawBrightRGB(536, 30, 31, %d, %d, photo, ...)   DrawGrey(8, 262, photo, 0, 0, 256, 192)", level,
            31 - level);
    Caption("DrawBlur(272, 262, %d, photo, 0, 0, 256, 192)   DrawBlur(616, 310, %d, ball, 0, 0, 96, 96)", size, size);
}

}  // namespace gallery
