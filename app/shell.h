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

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
platform::LResult WndProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                          platform::LParam lParam);

namespace ox {

// Runs one frame of the main loop (exposed for the benchmarks).
void RunFrame();

}  // namespace ox
