// The application shell: entry, main loop and window procedure. The frame and
// input state they keep is engine/core/shell_state.h.
#pragma once
#include <cstdint>

#include "engine/core/shell_state.h"
#include "platform/types.h"

// Supplied by the game.
void GameInit();
void GameFrame();
void AppActivate(int state);

// The program: start-up, the main loop until the quit message, 0 at the end
// (also after a refused second copy or a failed window).
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
// The main window's procedure: messages become the input state; the rest
// goes to the default handling.
platform::LResult WndProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                          platform::LParam lParam);

namespace ox {

// Runs one frame of the main loop (exposed for the benchmarks).
void RunFrame();
// Saves the current frame as a new file in the player's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures, in a folder named after the game) and
// prints where; 1 when saved, 0 (with a line on stderr) when not.
int TakeScreenshot();

}  // namespace ox
