// oxSound: the sound object table, WAVE loading, playback control.
#pragma once

namespace oxSound {

int Init();
void InitSlots();  // start state of every slot (screen set-up, after Init)
void Release();
void Beep();       // the platform's simple beep

}  // namespace oxSound
