// sprites: colour-keyed sprites moving with the frame delta, one of them
// steered with the arrow keys. Movement is in pixels per second times the
// frame delta (seconds), so it runs at the same speed at any frame rate.
#include <cmath>

#include "ox.h"

using ox::SHELL;

OX_GAME_TITLE("ox sprites")
OX_GAME_HELP(
    "sprites: colour-keyed sprites moving with the frame delta, one steered by you.\n"
    "Keys: the arrow keys steer the player's sprite;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

namespace {

struct Sprite {
    float x, y;    // px, top-left
    float vx, vy;  // px per second
    int tile;      // 0-2: which 40 x 40 tile of the strip
};

struct Scene {
    int tiles;      // object number of bmp\block.bmp: three 40 x 40 tiles side by side
    Sprite bouncing[12];
    Sprite player;
    int keys[4];    // KeyState's record of Left, Right, Up, Down, kept between frames
};
Scene SCENE{};

}  // namespace

void GameInit() {
    oxDraw::Screen(800, 600, 1);
    // Black is the colour key of new objects: black pixels are not drawn.
    oxDraw::SetDefaultKey(0x000000);
    SCENE.tiles = oxDraw::LoadObject("bmp\\block.bmp", 2);
    for (int i = 0; i < 12; ++i) {
        Sprite& s = SCENE.bouncing[i];
        s.x = 60.0f + 55.0f * i;
        s.y = 80.0f + 30.0f * (i % 5);
        s.vx = (i % 2 ? 1 : -1) * (60.0f + 10.0f * i);
        s.vy = 90.0f + 7.0f * i;
        s.tile = i % 3;
    }
    SCENE.player = Sprite{380, 500, 0, 0, 1};
    SHELL.frame.scene = 1;
}

void GameFrame() {
    const float dt = SHELL.frame.delta;  // seconds since the previous frame
    oxDraw::FillRect(0, 0, 800, 600, 0x2104);

    for (Sprite& s : SCENE.bouncing) {
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        if (s.x < 0 || s.x > 760) s.vx = -s.vx, s.x = std::fmin(std::fmax(s.x, 0.0f), 760.0f);
        if (s.y < 0 || s.y > 560) s.vy = -s.vy, s.y = std::fmin(std::fmax(s.y, 0.0f), 560.0f);
        // Put copies a source rectangle (left, top, right, bottom) of an object, keyed.
        oxDraw::Put(static_cast<int>(s.x), static_cast<int>(s.y), SCENE.tiles, s.tile * 40, 0, s.tile * 40 + 40, 40);
    }

    // KeyState moves a key's record on: 0 up, 1 just pressed, 3 held, 2 just
    // released. The record lives with the game, one per key it watches.
    const int watched[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    for (int k = 0; k < 4; ++k) oxInput::KeyState(watched[k], &SCENE.keys[k]);
    const float speed = 240.0f;  // px per second
    Sprite& p = SCENE.player;
    // 1 and 3 are odd: the key is down.
    if (SCENE.keys[0] & 1) p.x -= speed * dt;
    if (SCENE.keys[1] & 1) p.x += speed * dt;
    if (SCENE.keys[2] & 1) p.y -= speed * dt;
    if (SCENE.keys[3] & 1) p.y += speed * dt;
    p.x = std::fmin(std::fmax(p.x, 0.0f), 760.0f);
    p.y = std::fmin(std::fmax(p.y, 0.0f), 560.0f);
    oxDraw::Put(static_cast<int>(p.x), static_cast<int>(p.y), SCENE.tiles, 40, 0, 80, 40);

    oxText::Print(10, 10, "Arrow keys move the middle tile; the others bounce. Esc quits.");
    oxDraw::Flip();
}

void AppActivate(int) {}
