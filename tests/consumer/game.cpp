// The smallest game: sets the screen up and quits at once.
#include "ox.h"

void GameInit() {
    if (oxDraw::Screen(800, 600, 1) != 1) return;
    oxSystem::Quit();
}
void GameFrame() {}
void AppActivate(int) {}
