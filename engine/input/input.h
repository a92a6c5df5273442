// oxInput: the keyboard and mouse helpers over the input state of the shell.
#pragma once

namespace oxInput {

void KeyDown(int code);                 // routes one key-down; Esc quits
void KeyState(int key, int* state);     // 0 up, 1 pressed, 3 held, 2 released
int WaitKeys(int code, ...);            // list ended by 0; a code once pressed and released
void BeginCapture();
void EndCapture();
void SetAltMode(int mode);
void WatchKey(int code);
int GetWatchCount();
// The detector of WaitKeys back to idle (start state; used by InitState).
void ResetWaitKeys();

}  // namespace oxInput
