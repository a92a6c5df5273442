// oxInput: the keyboard and mouse helpers over the input state of the shell.
#pragma once

namespace oxInput {

void KeyState(int key, int* state);     // 0 up, 1 pressed, 3 held, 2 released
int WaitKeys(int code, ...);            // list ended by 0; a code once pressed and released
void BeginCapture();                    // input-capture mode on
void EndCapture();                      // capture off, pressed-key code 0
void SetAltMode(int mode);              // 0 swallow system key-downs, 2 only Alt itself
void WatchKey(int code);                // watch this key from now; the count starts at 0
int GetWatchCount();                    // presses of the watched key since WatchKey

}  // namespace oxInput
