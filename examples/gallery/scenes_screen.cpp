// Gallery scenes of the effects that work with what is already on the
// screen: glow, wipes, distortions, back-buffer filters, laid-out and
// smoothed text, shapes.
#include <cmath>

#include "examples/gallery/gallery.h"
#include "ox.h"

namespace gallery {

void Glow(float t) {
    const Pictures& p = PICTURES;
    oxDraw::FillRect(0, 0, 800, 600, Raw(0x100808));
    // Shifts 0..5: the smaller, the brighter and longer the light.
    const int shift = static_cast<int>(t) % 6;
    struct Ball {
        int x, y, directions;
    };
    const Ball balls[] = {{60, 60, 2}, {340, 60, 255}, {620, 60, 8 | 16}, {60, 330, 32 | 128}, {340, 330, 64},
                          {620, 330, 1 | 4}};
    for (int i = 0; i < 6; ++i) {
        const Ball& b = balls[i];
        const int r = (shift + i) % 6, g = (shift + 2 * i + 1) % 6, bl = 5 - (shift + i) % 6;
        oxDraw::DrawGlow(b.x, b.y, r, g, bl, b.directions, i % 2 == 0, p.ball, 0, 0, 96, 96);
    }
    Caption("DrawGlow(x, y, red, green, blue, directions, drawSource, ball, 0, 0, 96, 96), shifts from t = %d:", shift);
    Caption("top: directions 2 (down), 255 (all), 24 (left, right); bottom: 160 (up-left, up-right), 64 (up), 5 "
            "(down-left, down-right)");
    Caption("shifts (r, g, b) = (%d, %d, %d), (%d, %d, %d), ...; drawSource 1 on the left column and the right top",
            shift % 6, (shift + 1) % 6, 5 - shift % 6, (shift + 1) % 6, (shift + 3) % 6, 5 - (shift + 1) % 6);
}

namespace {
struct WipeScene {
    int shape = 1;
    int direction = 1;  // 1 closes, 0 opens
    int started = 0;
};
WipeScene WIPE_SCENE;
}  // namespace

void EnterWipes() {
    WIPE_SCENE = WipeScene{};
    oxDraw::SetClip(80, 40, 720, 520);
    WIPE_SCENE.started = oxDraw::StartWipe(WIPE_SCENE.direction, WIPE_SCENE.shape, 600.0f, 40);
}

void Wipes(float) {
    const Pictures& p = PICTURES;
    // A finished wipe starts the next: close, open, then the next shape.
    if (Running() && oxDraw::StepWipe() == 0) {
        if (WIPE_SCENE.direction == 0) WIPE_SCENE.shape = WIPE_SCENE.shape % 9 + 1;
        WIPE_SCENE.direction = !WIPE_SCENE.direction;
        WIPE_SCENE.started = oxDraw::StartWipe(WIPE_SCENE.direction, WIPE_SCENE.shape, 600.0f, 40);
    }
    oxDraw::FillRect(0, 0, 800, 600, Raw(0x301010));  // fills ignore the clip rectangle
    // Copies obey it: a wall of texture with the landscape in the middle.
    for (int y = 40; y < 520; y += 256)
        for (int x = 80; x < 720; x += 256) oxDraw::Copy(x, y, p.texture, 0, 0, 256, 256);
    oxDraw::Copy(272, 184, p.photo, 0, 0, 256, 192);
    const oxDraw::ClipRect& c = oxDraw::DRAW.clip;
    Caption("SetClip(80, 40, 720, 520)   StartWipe(%d, %d, 600.0, 40) = %d   StepWipe() every frame",
            WIPE_SCENE.direction, WIPE_SCENE.shape, WIPE_SCENE.started);
    Caption("the clip rectangle now: (%d, %d)-(%d, %d)   Copy(x, y, texture, 0, 0, 256, 256)   Copy(272, 184, photo, "
            "0, 0, 256, 192)",
            c.left, c.top, c.right, c.bottom);
}

void Distortions(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    // The edge stretch reaches for the screen's edge: the clip rectangle
    // keeps it to its panel.
    const int kind = static_cast<int>(t / 1.5f) % 4;
    const int b = static_cast<int>(255 * Swing(t, 3.0f));
    oxDraw::SetClip(540, 40, 790, 290);
    oxDraw::DrawStretchEdge(560, 60, kind, b, p.photo, 0, 0, 128, 96);
    oxDraw::SetClip(0, 0, 800, 600);
    const int amplitude = static_cast<int>(40 * Swing(t, 3.0f));
    const int frequency = 4 + static_cast<int>(t) % 8;
    const float shear = -0.3f + 0.6f * Swing(t, 5.0f);
    oxDraw::DrawRipple(40, 40, amplitude, frequency, 1, 1.0f, shear, p.photo, 0, 0, 256, 192);
    oxDraw::DrawRipple(300, 40, amplitude, frequency, 2, 1.0f, 0.0f, p.photo, 0, 0, 256, 192);
    // The lens slides over a landscape and bends what lies under it.
    oxDraw::Copy(200, 310, p.photo, 0, 0, 256, 192);
    oxDraw::Copy(456, 310, p.photo, 0, 0, 256, 192);
    const float strength = Swing(t, 2.0f);
    const int lx = 190 + static_cast<int>(400 * Swing(t, 6.0f));
    oxDraw::DrawDisplace(lx, 340, strength, p.lens, 0, 0, 128, 128);
    Caption("DrawRipple(40, 40, %d, %d, 1, 1.0, %.2f, photo, 0, 0, 256, 192)   DrawRipple(300, 40, %d, %d, 2, 1.0, "
            "0.0, photo, ...)",
            amplitude, frequency, shear, amplitude, frequency);
    Caption("SetClip(540, 40, 790, 290)   DrawStretchEdge(560, 60, %d, %d, photo, 0, 0, 128, 96)", kind, b);
    Caption("DrawDisplace(%d, 340, %.2f, lens, 0, 0, 128, 128) over two landscapes", lx, strength);
}

void BackFilters(float t) {
    const Pictures& p = PICTURES;
    Backdrop();
    const int px[3] = {8, 272, 536}, py[2] = {30, 262};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) oxDraw::Copy(px[col], py[row], p.photo, 0, 0, 256, 192);
    // Repeated blurs soften further; the fire rises a little more each pass.
    const int passes = 1 + static_cast<int>(t * 2) % 8;
    for (int i = 0; i < passes; ++i) oxDraw::BlurFilter(px[0], py[0], 256, 192);
    for (int i = 0; i < passes * 4; ++i) oxDraw::FireFilterRGB(1, 2, 3, px[1], py[0], 256, 160);
    const int shift = static_cast<int>(t) % 6;
    oxDraw::NoiseRGB(1, 0, 1, shift, px[2], py[0], 128, 192);
    oxDraw::Noise(shift, px[2] + 128, py[0], 128, 192);
    const int radius = 20 + static_cast<int>(70 * Swing(t, 3.0f));
    const int size = 2 + static_cast<int>(t) % 10;
    oxDraw::CircleMosaic(px[0] + 128, py[1] + 96, radius, size);
    const int mx = px[1] + static_cast<int>(128 * Swing(t, 4.0f));
    oxDraw::Magnify2(mx, py[1] + 48, 64, 48, static_cast<int>(t) % 2);
    const int ix = px[2] + static_cast<int>(192 * Swing(t, 2.5f));
    const int inverted = oxDraw::Invert(ix, py[1] + 40, ix + 64, py[1] + 152);
    Caption("BlurFilter(8, 30, 256, 192) x %d   FireFilterRGB(1, 2, 3, 272, 30, 256, 160) x %d", passes, passes * 4);
    Caption("NoiseRGB(1, 0, 1, %d, 536, 30, 128, 192)   Noise(%d, 664, 30, 128, 192)", shift, shift);
    Caption("CircleMosaic(136, 358, %d, %d)   Magnify2(%d, 310, 64, 48, %d)   Invert(%d, 302, %d, 414) = %d", radius,
            size, mx, static_cast<int>(t) % 2, ix, ix + 64, inverted);
}

namespace {
// Shift-JIS: a line in Japanese after the English ones.
const char kText[] =
    "Laid-out text wraps at the right edge of its box, and punctuation at a line's end hangs past it. "
    "\x81\x75\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x42\x81\x76\n"
    "A line feed starts a new line.";

struct TextScene {
    int revealing = -1;  // the reveal round being shown, -1 none yet
    int done = 0;
};
TextScene TEXT_SCENE;
}  // namespace

void EnterText() { TEXT_SCENE = TextScene{}; }

// Every six seconds: three of laid-out and smoothed text, then three of a
// reveal (both lay out in object 2, so they take turns).
void Text(float t) {
    Backdrop();
    const int round = static_cast<int>(t / 6.0f);
    const float u = t - 6.0f * round;
    if (u >= 3.0f) {
        if (round != TEXT_SCENE.revealing) {
            oxText::SetFont(1, 24, 0, 1, 0, 0);
            oxText::SetColor(0xFFE0A0, 0x402000, 1);
            oxText::PrepareLayout(40, 60, 760, 500, kText, 0x100 | 4);
            oxText::ReleaseFont();
            TEXT_SCENE.revealing = round;
        }
        // After the picture, outside a text pass: one more character each frame
        // once 20 ms have passed.
        TEXT_SCENE.done = oxText::Reveal(0.02f);
        Caption("SetFont(1, 24, 0, 1, 0, 0)   PrepareLayout(40, 60, 760, 500, text, 0x104) once");
        Caption("Reveal(0.02) every frame = %d", TEXT_SCENE.done);
        return;
    }
    const int styles[3] = {0, 0x100, 0x200 | 0x400};
    const int style = styles[static_cast<int>(u)];
    const int right = 220 + static_cast<int>(560 * Swing(u, 6.0f));
    oxDraw::FillRect(20, 40, right, 42, Raw(0x80FF80));  // where the box ends
    oxText::SetFont(1, 20, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x800000, 1);
    oxText::DrawLayout(20, 48, right, 260, kText, style);
    oxText::ReleaseFont();

    const int size = 12 + static_cast<int>(20 * Swing(u, 6.0f));
    oxText::SetSmoothFont(0, size);
    oxText::SetColor(0x40E0FF, 0x000000, 1);
    oxText::DrawSmooth(20, 280, 780, 520, kText, 0);
    oxText::ReleaseSmoothFont();
    Caption("SetFont(1, 20, 0, 0, 0, 0)   SetColor(0xFFFFFF, 0x800000, 1)   DrawLayout(20, 48, %d, 260, text, 0x%x)",
            right, style);
    Caption("SetSmoothFont(0, %d)   SetColor(0x40E0FF, 0x000000, 1)   DrawSmooth(20, 280, 780, 520, text, 0)", size);
}

void Shapes(float t) {
    Backdrop();
    const float a = t * 0.8f;
    // A fan of lines, each wider than the last.
    for (int i = 0; i < 8; ++i) {
        const float angle = a + i * 0.785398f;
        const int x2 = 200 + static_cast<int>(150 * std::cos(angle)), y2 = 200 + static_cast<int>(150 * std::sin(angle));
        oxDraw::Line(200, 200, x2, y2, 0x00FFFF - 0x1F00 * i, 1 + i);
    }
    const int w = 60 + static_cast<int>(120 * Swing(t, 3.0f));
    oxDraw::Rectangle(420, 60, 420 + w, 60 + w * 3 / 4, 0x804020, 0x40C0FF, 1 + static_cast<int>(t) % 6);
    // A turning five-pointed star, hatched in the mode of the moment.
    platform::Point star[10];
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 ? 40.0f : 100.0f, angle = -a + i * 0.628319f;
        star[i] = platform::Point{600 + static_cast<int>(r * std::cos(angle)), 300 + static_cast<int>(r * std::sin(angle))};
    }
    const int fillMode = static_cast<int>(t / 2.0f) % 3;
    oxDraw::Polygon(star, 10, 0x60FF60, 0x204020, 2, fillMode);
    // A curve whose middle control points circle.
    const platform::Point curve[7] = {
        {40, 500},
        {160 + static_cast<int>(80 * std::cos(a * 2)), 380 + static_cast<int>(80 * std::sin(a * 2))},
        {260, 560},
        {360, 470},
        {460 + static_cast<int>(80 * std::sin(a * 3)), 380},
        {560, 560},
        {760, 480},
    };
    oxDraw::Bezier(curve, 7, 0xFF80FF, 3);
    // A Lissajous trail of single pixels.
    for (int i = 0; i < 400; ++i) {
        const float s = i * 0.0157f + t;
        oxDraw::WritePixel(200 + static_cast<int>(180 * std::sin(3 * s)), 430 + static_cast<int>(60 * std::sin(4 * s + t)),
                           0xFFFFFF);
    }
    Caption("Line(200, 200, x, y, colour, 1 .. 8) x 8   Rectangle(420, 60, %d, %d, 0x804020, 0x40C0FF, %d)", 420 + w,
            60 + w * 3 / 4, 1 + static_cast<int>(t) % 6);
    Caption("Polygon(star, 10, 0x60FF60, 0x204020, 2, %d)   Bezier(curve, 7, 0xFF80FF, 3)   WritePixel(x, y, 0xFFFFFF) x 400",
            fillMode);
}

}  // namespace gallery
