// The falling-block game's frame as the frame benches run it (natively in
// bench_blocks, on the page's build in platform/web/bench): the game started
// on the headless backend with the vertical-blank wait off, then one frame a
// call, the clock 16 ms on each time.
#pragma once
#include <cstdint>

#include "app/game/game.h"
#include "app/shell_internal.h"
#include "ox.h"
#include "platform/headless.h"
#include "tests/support/harness.h"

namespace benchgame {

// Starts the engine and the game.
inline void Start() {
    oxtest::StartEngine(0);
    oxtest::SetProgramDir(OX_BUILD_DIR);
    GAME = GameState{};
    GameInit();
    oxDraw::SetVSync(0);
}

// One whole frame at *clock, which it moves on.
inline void Frame(uint32_t* clock) {
    platform::headless::SetTime(*clock += 16);
    ox::RunFrame();
}

}  // namespace benchgame
