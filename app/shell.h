// The application shell: entry, main loop and window procedure. The frame and
// input state they keep is engine/core/shell_state.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/shell_state.h"
#include "platform/types.h"

// Supplied by the game.
void GameInit();
void GameFrame();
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
// The main window's procedure: messages become the input state; the rest
// goes to the default handling.
platform::LResult WndProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                          platform::LParam lParam);

namespace ox {

// The game's title as engine text (Shift-JIS) in dst[size], cut whole
// characters short when it does not fit.
void CopyGameTitle(char* dst, size_t size);
// Runs one frame of the main loop (exposed for the benchmarks).
void RunFrame();
// Saves the current frame as a new file in the player's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures, in a folder named after the game) and
// prints where; 1 when saved, 0 (with a line on stderr) when not.
int TakeScreenshot();

}  // namespace ox
