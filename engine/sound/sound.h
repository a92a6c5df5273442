// oxSound: the sound object table, WAVE loading, playback control, echo,
// sound packs and streaming.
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
// Stops and frees every buffer and the device; keeps the table, from which
// Restore brings them back.
void Release();
void Beep();       // the platform's simple beep
// Loads a WAVE file beside the program (else a "WAVE"/RCDATA resource) into
// the lowest free slot with |mix| buffers; echo allowed when mix >= 2.
// Returns the object number, or -1 after an error box.
int LoadObject(const char* name, int mix);
void ReleaseObject(int obj);  // frees the object's buffers and slot; ignored when not in use
void Restore();               // after Release: new device, every object loaded again with its settings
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
void SetVolume(int obj, int dB, int index);   // dB 0 full .. -100, clamped
void AddVolume(int obj, int dB, int index);   // the volume moved by dB, clamped
void ResetVolume(int obj, int index);         // 0 dB
void SetPan(int obj, int dB, int index);      // dB -100 left .. 100 right, clamped
void AddPan(int obj, int dB, int index);      // the pan moved by dB, clamped
void CenterPan(int obj, int index);           // pan 0
void PanLeft(int obj, int index);             // only the left channel sounds
void PanRight(int obj, int index);            // only the right channel sounds
void SetFrequency(int obj, int steps, int index);  // data rate + steps × 100 Hz
void AddFrequency(int obj, int steps, int index);  // the frequency moved by steps x 100 Hz
void ResetFrequency(int obj, int index);           // the data's own rate

// ---- echo (an in-turn play with index -2 starts it) ----
// Once per frame with the same arguments: every `interval` ms the next mix
// plays in turn, `step` dB quieter each time, `count` times in all; nothing
// for an object without a running echo or for count < 1.
void Echo(int obj, int interval, int count, int step);
// Echo that also sweeps the pan between -30 and 30 dB, `speed` × 100 dB per
// second of frame time, reversing at either end.
void EchoPan(int obj, int interval, int count, int step, int speed);

// ---- sound packs ----
// The current pack: program folder + name (a path of 256 bytes or more
// leaves no pack set). Not checked until a load opens it.
void SetPack(const char* name);
// Loads the entry `name` (any case, with its extension) of the current pack
// into the lowest free slot with |mix| buffers, as LoadObject does. Returns the
// object number, or -1 after an error box.
int LoadPack(const char* name, int mix);
// Appends every *.WAV file (any case, in byte order of the names) of
// `folder` (relative to the program folder; "" for the program folder) to the
// pack file `pack` beside the program, deleted first when fresh != 0. Files
// that cannot be read are left out. Returns 1.
int Convert(const char* pack, const char* folder, int fresh);

// ---- streaming ----
// Loads pack entry `name` as a streamed object: a four-second ring refilled
// by Streaming; a looping play resumes at byte `loop` of the data (rounded
// down to a whole frame; past the data's end it means the start). An entry
// shorter than five seconds becomes a plain pack object with one buffer.
// Returns the object number, or -1 after an error box (also for a format
// whose average bytes per second is 0).
int LoadStream(const char* name, int loop);
// Rewinds a streamed object to the start of its data and fills the first
// half of its ring. Returns 1, or 0 after an error box (or for an object that
// is not streamed).
int ResetStream(int obj);
// Refills the rings of every playing streamed object that needs it; call once
// per frame. Returns 1, or 0 when the module is off or after an error box.
int Streaming();

}  // namespace oxSound
