// The falling-block prototype, scene 1.
#include "app/game/game.h"

#include <cmath>

#include "ox.h"

GameState GAME{};

// The prototype keeps the engine's default title.
OX_GAME_HELP(
    "blocks: the falling-block prototype of the ox engine. Eight blocks fall one after another\n"
    "onto the bottom row.\n"
    "Keys: Left/Right move the falling block, Up changes it, Down drops it faster;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

using ox::SHELL;

void GameInit() {
    oxDraw::Screen(800, 600, 1);
    GAME.blockPicture = oxDraw::LoadObject("bmp\\block.bmp", 2);
    GAME.backPicture = oxDraw::LoadObject("bmp\\back.bmp", 2);
    SHELL.frame.scene = 1;
    SHELL.frame.previousScene = 0;  // so the first frame counts as a scene change
}

void GameFrame() {
    oxDraw::Clear();
    oxDraw::Put(0, 0, GAME.backPicture, 0, 0, 800, 600);
    SpawnBlock();
    UpdateBlocks();
    // The marker that follows the mouse: GDI colours, a yellow fill (0xFFFF
    // is red + green) with a black outline.
    int mx = SHELL.input.mouseX, my = SHELL.input.mouseY;
    oxDraw::Rectangle(mx - 10, my - 10, mx + 10, my + 10, 0xFFFF, 0, 1);
    oxDraw::Flip();
}

void AppActivate(int) {}

void SpawnBlock() {
    // At most one block spawns per frame, and only while none is falling.
    for (Block& b : GAME.blocks) {
        if (b.fl == 0) {
            if (GAME.n_fl == 0 && b.Spawn() == 1) GAME.n_fl = 1;
            break;
        }
    }
}

void UpdateBlocks() {
    for (Block& b : GAME.blocks) b.Update();
}

int Block::Spawn() {
    if (fl == 1) return 0;
    s_fl = 1;
    fl = 1;
    x = 360.0f;
    y = -40.0f;
    xn = 0;
    yn = 0;
    angle = 1.570796;
    // speed is left as it was: a fresh block's first update moves it by 0.
    return 1;
}

void Block::Update() {
    if (s_fl == 1) {
        oxInput::KeyState(38, &GAME.keyUp);
        oxInput::KeyState(40, &GAME.keyDown);
        oxInput::KeyState(37, &GAME.keyLeft);
        oxInput::KeyState(39, &GAME.keyRight);

        y += std::sin(angle) * SHELL.frame.delta * speed;
        if (GAME.keyUp == 1) xn += 1;
        if (GAME.keyDown == 1) speed = 200.0f;
        if (GAME.keyDown == 0) speed = 100.0f;
        if (GAME.keyLeft == 1) x -= 40.0f;
        if (GAME.keyRight == 1) x += 40.0f;
        if (x < 240.0f) x = 240.0f;
        if (x > 520.0f) x = 520.0f;
        if (xn > 2) xn = 0;
        if (y >= 560.0f) {
            y = 560.0f;
            s_fl = 0;
            GAME.n_fl = 0;
        }
    }
    const int px = static_cast<int>(x), py = static_cast<int>(y);  // truncation toward zero
    oxDraw::Put(px, py, GAME.blockPicture, 40 * xn, 40 * yn, 40 * xn + 40, 40 * yn + 40);

    oxText::Printf(10, 10, "fl= %d", fl);
    oxText::Printf(10, 30, "s_fl= %d", s_fl);
    oxText::Printf(10, 50, "n_fl= %d", GAME.n_fl);
    oxText::Printf(10, 90, "x= %d", px);
    oxText::Printf(10, 110, "y= %d", py);
    oxText::Printf(10, 130, "xn= %d", xn);
    oxText::Printf(10, 150, "yn= %d", yn);
}
