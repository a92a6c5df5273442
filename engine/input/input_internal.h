// The calls of oxInput that the window procedure and the start-up defaults
// make (not part of the game's interface).
#pragma once

namespace oxInput {

void KeyDown(int code);                 // routes one key-down; Esc quits
// The detector of WaitKeys back to idle (start state; used by InitState).
void ResetWaitKeys();

}  // namespace oxInput
