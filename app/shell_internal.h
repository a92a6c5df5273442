// What the shell's own files, the tests and the benchmarks share of it beyond
// the game's interface (app/shell.h): the window procedure, one frame of the
// main loop and the title in engine text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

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

}  // namespace ox
