// The falling-block prototype: eight blocks fall one after another onto the
// bottom row, steered with the arrow keys.
#pragma once

class Block {
public:
    int fl;        // 1 once spawned (never reset)
    int s_fl;      // 1 while falling
    int xn;        // tile column in the block picture, 0-2
    int yn;        // tile row, always 0
    float x;       // left edge, screen px
    float y;       // top edge, screen px
    float speed;   // px per second
    double angle;  // radians; the fall is scaled by its sine

    int Spawn();
    void Update();
};

struct GameState {
    Block blocks[8];
    int n_fl;                         // 1 while a block falls
    int keyUp, keyDown, keyLeft, keyRight;  // four-state key codes
    int blockPicture, backPicture;    // object numbers
};

extern GameState GAME;

void SpawnBlock();
void UpdateBlocks();
