// gallery: every family of effects on one screen at a time. Left and Right
// change the scene, Space pauses, Esc quits (the engine does that). Each
// scene draws for the time since its visit began; the caption under it names
// the calls it makes, with the arguments of this frame.
#include "examples/gallery/gallery.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ox.h"

using ox::SHELL;

OX_GAME_TITLE("ox effect gallery")
OX_GAME_HELP(
    "gallery: every family of the engine's effects, one scene at a time, with the calls each\n"
    "scene makes and their arguments.\n"
    "Keys: Left/Right change the scene, Space pauses;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

namespace gallery {

Pictures PICTURES{};

namespace {

const Scene kScenes[] = {
    {"translucency", nullptr, Translucency},
    {"gradients", nullptr, Gradients},
    {"additive", nullptr, Additive},
    {"colourfilters", nullptr, ColourFilters},
    {"mirror", nullptr, Mirror},
    {"stretch", nullptr, Stretch},
    {"waves", nullptr, Waves},
    {"rows", nullptr, RowEffects},
    {"rotation", nullptr, Rotation},
    {"tunnel", EnterTunnel, Tunnel},
    {"glow", nullptr, Glow},
    {"wipes", EnterWipes, Wipes},
    {"colourtransforms", nullptr, ColourTransforms},
    {"distortions", nullptr, Distortions},
    {"filters", nullptr, BackFilters},
    {"text", EnterText, Text},
    {"shapes", nullptr, Shapes},
};
constexpr int kSceneCount = sizeof kScenes / sizeof kScenes[0];

struct State {
    int current = 0;
    int elapsedMs = 0;  // time into the visit, paused time left out
    bool paused = false;
    int keys[3] = {};   // KeyState records of Left, Right, Space
    std::vector<std::string> caption;
};
State STATE;

}  // namespace

int SceneCount() { return kSceneCount; }
const Scene& SceneAt(int index) { return kScenes[index]; }
int Current() { return STATE.current; }
bool Running() { return !STATE.paused; }

void Show(int index) {
    STATE.current = ((index % kSceneCount) + kSceneCount) % kSceneCount;
    STATE.elapsedMs = 0;
    // A wipe changes the clip rectangle that every copy and effect obeys:
    // the next scene gets the whole screen back.
    oxDraw::EndWipeForSceneChange();
    oxDraw::SetClip(0, 0, 800, 600);
    if (kScenes[STATE.current].enter) kScenes[STATE.current].enter();
}

void Caption(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    STATE.caption.emplace_back(line);
}

void Backdrop() {
    for (int y = 0; y < 600; y += 64)
        for (int x = 0; x < 800; x += 64) oxDraw::Copy(x, y, PICTURES.tile, 0, 0, 64, 64);
}

unsigned Raw(int gdiColour) { return oxDraw::SurfaceColor(oxDraw::DRAW.back, gdiColour); }

}  // namespace gallery

using namespace gallery;

void GameInit() {
    // Effects compute in 16-bit pixels: an 800 x 600 screen in a window.
    // A fixed seed makes the random parts of the effects (the glow's
    // flicker table is built by Screen) the same on every run.
    std::srand(1);
    oxDraw::Screen(800, 600, 1);
    oxDraw::SetDefaultKey(0x000000);  // black pixels of the pictures are transparent
    PICTURES.photo = oxDraw::LoadObject("bmp\\gallery\\photo.bmp", 2);
    PICTURES.ball = oxDraw::LoadObject("bmp\\gallery\\ball.bmp", 2);
    PICTURES.texture = oxDraw::LoadObject("bmp\\gallery\\texture.bmp", 2);
    PICTURES.lens = oxDraw::LoadObject("bmp\\gallery\\lens.bmp", 2);
    PICTURES.tile = oxDraw::LoadObject("bmp\\gallery\\tile.bmp", 2);
    Show(0);
    SHELL.frame.scene = 1;
}

void GameFrame() {
    // KeyState's record is odd while the key is down. A key pressed again in
    // the frame after its release reads 3 (held) rather than 1, so a press
    // is any change from even to odd.
    const int watched[3] = {VK_LEFT, VK_RIGHT, VK_SPACE};
    bool pressed[3];
    for (int k = 0; k < 3; ++k) {
        const int before = STATE.keys[k];
        oxInput::KeyState(watched[k], &STATE.keys[k]);
        pressed[k] = (STATE.keys[k] & 1) && !(before & 1);
    }
    if (pressed[0]) Show(STATE.current - 1);
    if (pressed[1]) Show(STATE.current + 1);
    if (pressed[2]) STATE.paused = !STATE.paused;

    // Whole milliseconds, so a scene's timeline does not drift with float sums.
    if (STATE.paused) SHELL.frame.delta = 0.0f;  // effects that move by the delta hold still
    STATE.elapsedMs += static_cast<int>(std::lround(SHELL.frame.delta * 1000.0f));
    const float t = STATE.elapsedMs / 1000.0f;
    // The random effects (jitter, skipped rows) draw the same rows at the same time.
    std::srand(1u + static_cast<unsigned>(STATE.elapsedMs));

    STATE.caption.clear();
    kScenes[STATE.current].draw(t);

    oxText::Printf(8, 4, "%d/%d %-12s  t = %5.2f s%s    Left/Right: scene   Space: pause   Esc: quit",
                   STATE.current + 1, kSceneCount, kScenes[STATE.current].name, t, STATE.paused ? " (paused)" : "");
    const int lines = static_cast<int>(STATE.caption.size());
    for (int i = 0; i < lines; ++i) oxText::Print(8, 600 - 16 * (lines - i) - 2, STATE.caption[i].c_str());
    oxDraw::Flip();
}

void AppActivate(int) {}
