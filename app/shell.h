// The application shell: what the game supplies, the program's entry and the
// screenshot. The frame and input state it keeps is engine/core/shell_state.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/shell_state.h"
#include "platform/types.h"

// Supplied by the game: called once after the window opens, before the
// first frame; brings up the screen (oxDraw::Screen) and sets the first scene.
void GameInit();
// Supplied by the game: scene 1's frame, called once per frame of the main
// loop while no closing fade runs; draws the picture and ends with oxDraw::Flip.
void GameFrame();
// Supplied by the game: called with 0 after GameInit, and with 1 whenever the
// window becomes active again (the frame timer reset just before).
void AppActivate(int state);

// The game's title, stated once with OX_GAME_TITLE (ox.h) or ox_add_game's
// TITLE: the window's and the page's title and the name of the single-instance
// lock. UTF-8 or Shift-JIS; a game that states none has the prototype's.
const char* GameTitle();
// What the game is and its keys, UTF-8, printed by `--help`; stated with
// OX_GAME_HELP (ox.h); a game that states none has a line about Esc.
const char* GameHelp();

// The program: start-up, the main loop until the quit message, 0 at the end
// (also after a refused second copy or a failed window).
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

namespace ox {

// Saves the current frame as a new file in the player's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures, in a folder named after the game) and
// prints where; 1 when saved, 0 (with a line on stderr) when not.
int TakeScreenshot();

}  // namespace ox
