// The falling-block game (scene 1). Until its pictures and blocks land, the
// scene only presents the screen.
#include "ox.h"

void GameInit() {
    oxDraw::Screen(800, 600, 1);
    ox::SHELL.frame.scene = 1;
    ox::SHELL.frame.previousScene = 0;
}

void GameFrame() { oxDraw::Flip(); }

void AppActivate(int) {}
