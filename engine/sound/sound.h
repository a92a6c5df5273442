// oxSound: the sound object table, WAVE loading, playback control.
// Every operation does nothing while the module is off (no device); loaders
// then return -1 without a message. Volume and pan are given in whole dB,
// frequency in steps of 100 Hz. Mix index: 0 or more names a mix buffer;
// negative means the current mix for plays, every mix for Stop and Pause, and
// for setters every mix except -2 (the current mix). Calls with an object not
// in use or a mix index at or above the mix count are ignored.
#pragma once
#include <cstdint>

#include "engine/sound/sound_state.h"

namespace oxSound {

// ---- the module and its objects ----
int Init();        // 1 when the device was made; 0 (module off, silent) when not
void InitSlots();  // start state of every slot (screen set-up, after Init)
void Release();    // stops and frees every buffer and the device; keeps the table
void Beep();       // the platform's simple beep
// Loads a WAVE file beside the program (else a "WAVE"/RCDATA resource) into
// the lowest free slot with |mix| buffers; echo allowed when mix >= 2.
// Returns the object number, or -1 after an error box.
int LoadObject(const char* name, int mix);
void ReleaseObject(int obj);  // frees the object's buffers and slot; ignored when not in use
void Restore();               // new device, every object loaded again with its settings
// Sets the output format (rate 8/11/22/44 mean kHz, else Hz) and reloads every
// object. Returns 1, or 0 after an error box when the format is refused
// (the objects then have no buffers until a later Restore or SelectFormat).
int SelectFormat(int channels, int rate, int bits);
// Plays a WAVE file beside the program to its end with the device given up
// meanwhile, then restores the device and the objects.
void PlaySystemSound(const char* name);

// ---- playback ----
void Play(int obj, int index);      // once, from the start
void PlayLoop(int obj, int index);  // looping, from the start
void Stop(int obj, int index);      // stopped and rewound; negative index ends an echo
void Pause(int obj, int index);     // toggles: paused buffers resume where they were
uint32_t GetPosition(int obj);      // play cursor of mix 0 in bytes; 0 when none

// ---- setters ----
void SetVolume(int obj, int dB, int index);
void AddVolume(int obj, int dB, int index);
void ResetVolume(int obj, int index);
void SetPan(int obj, int dB, int index);
void AddPan(int obj, int dB, int index);
void CenterPan(int obj, int index);
void PanLeft(int obj, int index);
void PanRight(int obj, int index);
void SetFrequency(int obj, int steps, int index);  // data rate + steps × 100 Hz
void AddFrequency(int obj, int steps, int index);
void ResetFrequency(int obj, int index);

}  // namespace oxSound
