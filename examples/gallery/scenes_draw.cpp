// Gallery scenes of the object effects that draw a picture somewhere new:
// translucency, stretching, waves, row effects, rotation and zoom, tunnel.
#include <cmath>

#include "examples/gallery/gallery.h"
#include "ox.h"

namespace gallery {

// Draws six screens of object effects that place, stretch, bend or turn a picture. Each scene
// first covers the screen with tiles, then works out its arguments from t, mostly with Swing for
// smooth motion and whole-number division for steps, and passes the same values to the effects and
// to Caption. Later calls draw over earlier ones, so their order matters where pictures overlap.
// Tunnel alone keeps state of its own between frames, and EnterTunnel clears it for a new visit.
void Translucency(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // Three landscapes, each with balls laid over them translucently.
    for (int i = 0; i < 3; ++i) oxDraw::Copy(8 + 264 * i, 40, p.photo, 0, 0, 256, 192);
    const float a = Swing(t, 3.0f);
    // Rounded, not cut, so that 31 is held for a while around the peak: 31 * 0.99 = 30.69 gives
    // 31, where a plain cast would give 30.
    const int level = static_cast<int>(std::lround(31 * Swing(t, 2.0f)));
    // Different periods and starting points keep the channels out of step, so the ball changes
    // colour as well as opacity.
    const float aR = Swing(t, 2.0f), aG = Swing(t + 1.0f, 3.0f), aB = Swing(t + 2.0f, 4.0f);
    // Runs from 20 to 160. At the far end the first ball reaches 8 + 160 + 96 = 264, exactly the
    // right edge of its landscape.
    const int x = 20 + static_cast<int>(140 * Swing(t, 4.0f));
    oxDraw::DrawAlpha(8 + x, 88, a, p.ball, 0, 0, 96, 96);
    oxDraw::DrawBlend(272 + x, 88, level, p.ball, 0, 0, 96, 96);
    oxDraw::DrawAlphaRGB(536 + x, 88, aR, aG, aB, p.ball, 0, 0, 96, 96);
    // The landscape itself over a row of balls.
    for (int i = 0; i < 7; ++i) oxDraw::Put(40 + 104 * i, 300, p.ball, 0, 0, 96, 96);
    // The three landscapes come after the row of balls, which has to be on the screen to show
    // through them.
    oxDraw::DrawHalf(30, 260, p.photo, 0, 0, 256, 192);
    const int lr = static_cast<int>(std::lround(31 * Swing(t, 3.0f)));
    // The first two channels trade places, always adding up to 31, while the third stays at 16.
    oxDraw::DrawBlendRGB(300, 260, lr, 31 - lr, 16, p.photo, 0, 0, 256, 192);
    oxDraw::DrawAlpha(560, 260, 1.0f - a, p.photo, 0, 0, 256, 192);
    Caption("DrawAlpha(%d, 88, %.2f, ball, 0, 0, 96, 96)   DrawBlend(%d, 88, %d, ball, ...)", 8 + x, a, 272 + x,
            level);
    Caption("DrawAlphaRGB(%d, 88, %.2f, %.2f, %.2f, ball, 0, 0, 96, 96)", 536 + x, aR, aG, aB);
    Caption("DrawHalf(30, 260, photo, 0, 0, 256, 192)   DrawBlendRGB(300, 260, %d, %d, 16, photo, ...)", lr, 31 - lr);
    Caption("DrawAlpha(560, 260, %.2f, photo, 0, 0, 256, 192)", 1.0f - a);
}

void Stretch(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // Width and height have different periods, so the landscape, 40 x 30 to 400 x 270, changes its
    // proportions as well as its size.
    const int w = 40 + static_cast<int>(360 * Swing(t, 4.0f));
    const int h = 30 + static_cast<int>(240 * Swing(t, 3.0f));
    oxDraw::CopyStretch(20, 40, p.photo, 0, 0, 256, 192, w, h);
    const int bw = 24 + static_cast<int>(250 * Swing(t, 2.0f));
    // Half a second ahead of the width, a quarter of the period: at t = 0 the ball is 24 wide and
    // 149 high, so it is squeezed in turn each way.
    const int bh = 24 + static_cast<int>(250 * Swing(t + 0.5f, 2.0f));
    // Taking off half the size keeps the centre at (560, 180) while the ball grows.
    oxDraw::PutStretch(560 - bw / 2, 180 - bh / 2, p.ball, 0, 0, 96, 96, bw, bh);
    // A narrow strip of the landscape drawn wide: the pixels show as blocks.
    const int strip = 8 + static_cast<int>(56 * Swing(t, 5.0f));
    // The source ends are corners, not sizes. Multiplying before dividing keeps the height from
    // becoming 0: a strip of 9 gives 27 / 4 = 6. The largest, 64 x 48, ends at (214, 128), inside
    // the landscape.
    oxDraw::CopyStretch(20, 340, p.photo, 150, 80, 150 + strip, 80 + strip * 3 / 4, 760, 160);
    Caption("CopyStretch(20, 40, photo, 0, 0, 256, 192, %d, %d)", w, h);
    Caption("PutStretch(%d, %d, ball, 0, 0, 96, 96, %d, %d)", 560 - bw / 2, 180 - bh / 2, bw, bh);
    Caption("CopyStretch(20, 340, photo, 150, 80, %d, %d, 760, 160)", 150 + strip, 80 + strip * 3 / 4);
}

void Waves(float t) {
    const Pictures& p = PICTURES;
    // The tiled backdrop itself scrolls.
    oxDraw::PutTiles(30.0f, 12.0f, p.tile, 0, 0, 64, 64);
    // From 2 to 24, so the waves never go quite flat; both PutWave calls share it and differ in
    // their other arguments.
    const int amplitude = 2 + static_cast<int>(22 * Swing(t, 4.0f));
    oxDraw::PutWave(30, 40, amplitude, 1, 180.0f, p.photo, 0, 0, 256, 192, 0);
    oxDraw::PutWave(300, 40, amplitude, 2, 180.0f, p.photo, 0, 0, 256, 192, 1);
    oxDraw::PutWaveScroll(560, 40, 8, 3, 120.0f, 40.0f, p.photo, 0, 0, 256, 192);
    const int band = 4 + static_cast<int>(16 * Swing(t, 3.0f));
    oxDraw::PutWaveBand(260, 400, band, 1, 90.0f, 30.0f, p.texture, 0, 0, 256, 64);
    // Both rolls take 120 rows of the landscape, this one from the top and the next from row 60.
    oxDraw::CopyRoll(30, 410, 1, 90.0f, p.photo, 0, 0, 256, 120);
    oxDraw::CopyRoll(300, 410, 0, 45.0f, p.photo, 0, 60, 256, 180);
    Caption("PutTiles(30.0, 12.0, tile, 0, 0, 64, 64)   PutWave(30, 40, %d, 1, 180.0, photo, 0, 0, 256, 192, 0)",
            amplitude);
    Caption("PutWave(300, 40, %d, 2, 180.0, photo, ..., 1)   PutWaveScroll(560, 40, 8, 3, 120.0, 40.0, photo, ...)",
            amplitude);
    Caption("PutWaveBand(260, 400, %d, 1, 90.0, 30.0, texture, 0, 0, 256, 64)", band);
    Caption("CopyRoll(30, 410, 1, 90.0, photo, 0, 0, 256, 120)   CopyRoll(300, 410, 0, 45.0, photo, 0, 60, 256, 180)");
}

void RowEffects(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    const int n = 1 + static_cast<int>(15 * Swing(t, 4.0f));
    oxDraw::PutRowMosaic(20, 40, n, p.photo, 0, 0, 256, 192);
    // Regular gaps for the first half of the cycle, random gaps for the second.
    const int step = 1 + static_cast<int>(t * 2) % 4;
    // Positive values ask for regular gaps, negative ones for random gaps, in turns of two
    // seconds. At t = 0.5 step is 2 and c is 2; at t = 2.5 step is again 2 and c is -3. The extra
    // -1 makes the negative range -2 to -5.
    const int c = static_cast<int>(t / 2) % 2 ? -step - 1 : step;
    oxDraw::PutRowSkip(290, 40, c, p.photo, 0, 0, 256, 192);
    const int jitter = static_cast<int>(24 * Swing(t, 3.0f));
    oxDraw::PutJitter(560, 40, jitter, p.photo, 0, 0, 256, 192);
    for (int i = 0; i < 3; ++i) {
        // The same effects on a picture with transparent parts. Each ball to the right has a
        // mosaic value 2 higher and a smaller jitter: a jitter of 24 becomes 24, 12 and 8.
        oxDraw::PutRowMosaic(60 + 260 * i, 290, n + 2 * i, p.ball, 0, 0, 96, 96);
        oxDraw::PutJitter(140 + 260 * i, 390, jitter / (i + 1), p.ball, 0, 0, 96, 96);
    }
    Caption("PutRowMosaic(20, 40, %d, photo, 0, 0, 256, 192)   PutRowSkip(290, 40, %d, photo, 0, 0, 256, 192)", n, c);
    Caption("PutJitter(560, 40, %d, photo, 0, 0, 256, 192)", jitter);
    Caption("PutRowMosaic(60 + 260 i, 290, %d + 2 i, ball, 0, 0, 96, 96)   PutJitter(140 + 260 i, 390, %d / (i + 1), ball, ...)",
            n, jitter);
}

void Rotation(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // 45 degrees a second, growing without wrapping; the calls below take it as it is.
    const int angle = static_cast<int>(t * 45.0f);
    const float zoom = 0.4f + 1.6f * Swing(t, 4.0f);
    // A floor under the horizon: rows further down are drawn larger.
    const float zx0 = 0.15f, dzx = 0.03f;
    // Turns at a third of the speed. It starts at row 330, below the other four pictures, which
    // end at row 320 or higher.
    oxDraw::DrawRotateFloor(0, 330, 800, 560, angle / 3, zx0, dzx, zx0, dzx, 0.6f, 0.8f, 1.0f, p.texture, 0, 0, 256,
                            256);
    oxDraw::DrawRotate(20, 40, 220, 240, angle, p.photo, 0, 0, 256, 192);
    oxDraw::DrawRotateZoom(240, 40, 500, 300, -2 * angle, zoom, p.ball, 0, 0, 96, 96);
    oxDraw::DrawRotateZoomTile(520, 40, 780, 300, angle, zoom, p.texture, 0, 0, 256, 256);
    // Turns against the first picture: at an angle of 90 it is given 270.
    oxDraw::DrawRotateTile(20, 250, 220, 320, 360 - angle, p.photo, 40, 40, 120, 120);
    // Only this caption brings the angles into 0 to 359. At t = 10 the angle is 450, shown as 90
    // and 270; the outer % 360 turns a 360 into 0.
    Caption("DrawRotate(20, 40, 220, 240, %d, photo, 0, 0, 256, 192)   DrawRotateTile(20, 250, 220, 320, %d, photo, 40, 40, 120, 120)",
            angle % 360, (360 - angle % 360) % 360);
    Caption("DrawRotateZoom(240, 40, 500, 300, %d, %.2f, ball, 0, 0, 96, 96)", -2 * angle, zoom);
    Caption("DrawRotateZoomTile(520, 40, 780, 300, %d, %.2f, texture, 0, 0, 256, 256)", angle, zoom);
    Caption("DrawRotateFloor(0, 330, 800, 560, %d, %.2f, %.2f, %.2f, %.2f, 0.6, 0.8, 1.0, texture, 0, 0, 256, 256)",
            angle / 3, zx0, dzx, zx0, dzx);
}

namespace {
struct TunnelScene {
    int measure = -1;  // the map's distance measure, -1 before the first map
    // The result of the last MakeTunnel, kept because the caption shows it on frames that build
    // nothing.
    int built = 0;
};
TunnelScene TUNNEL_SCENE;
}  // namespace

// Puts measure back to -1, which no real measure equals, so the first frame of a visit always
// builds a map instead of relying on one from an earlier visit.
void EnterTunnel() { TUNNEL_SCENE = TunnelScene{}; }

void Tunnel(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // Every two seconds the next distance measure, with its own depth rule.
    const int measure = static_cast<int>(t / 2.0f) % 7;
    // Measures 0 to 5 use the rule of the same number, and measure 6 goes back to rule 0.
    const int depthRule = measure % 6;
    // The map does not depend on anything that moves, so it is built once for each two-second turn
    // and not on every frame.
    if (measure != TUNNEL_SCENE.measure) {
        TUNNEL_SCENE.built = oxDraw::MakeTunnel(256, 256, 480, 400, -1, -1, 8, 0, measure, depthRule);
        TUNNEL_SCENE.measure = measure;
    }
    // The motion comes from these texture offsets alone. They grow without wrapping: after two
    // seconds v is 300, already past the 256 px texture.
    const int u = static_cast<int>(t * 60.0f), v = static_cast<int>(t * 150.0f);
    const int drawn = oxDraw::DrawTunnel(160, 40, u, v, p.texture);
    Caption("MakeTunnel(256, 256, 480, 400, -1, -1, 8, 0, %d, %d) = %d", measure, depthRule, TUNNEL_SCENE.built);
    Caption("DrawTunnel(160, 40, %d, %d, texture) = %d", u, v, drawn);
}

}  // namespace gallery
