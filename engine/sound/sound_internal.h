// What the sound module's loaders share: the slot a load goes into, a buffer
// made and filled, a mix set up as fresh or reloaded, and the object built
// from read sample data; and the module's start, which screen set-up makes.
#pragma once
#include <cstdint>
#include <string>

#include "engine/sound/sound_state.h"
#include "platform/wave.h"

namespace oxSound {

int Init();        // 1 when the device was made; 0 (module off, silent) when not
void InitSlots();  // start state of every slot (screen set-up, after Init)

// The object when the module is on and obj names an object in use, else null.
SoundObject* UsedObject(int obj);
// The slot being reloaded in reload mode, else the lowest free slot; -1 when
// every slot is in use.
int TakeSlot();
// A buffer of `bytes` bytes for fmt, its first `count` bytes copied from data
// (count <= bytes). Returns the audio layer's code; *out is 0 on failure.
int32_t MakeFilledBuffer(const platform::audio::WaveFormat& fmt, uint32_t bytes, const uint8_t* data,
                         uint32_t count, platform::audio::Buffer* out);
// In reload mode puts the mix's stored volume, frequency and pan on its
// buffer; otherwise takes the buffer's frequency as the mix's and the
// object's data rate, volume and pan 0, and no saved position.
void SetUpMix(SoundObject& o, SoundMix& m);
// A load's last steps on the slot: the mix count |mix| (echo allowed for 2 or
// more), the current mix unless reloading, one buffer per mix holding the
// samples, in use with packFlag and no stream, the name stored unless
// reloading. Returns the slot, or -1 after an error box with `context` when a
// buffer cannot be made (the slot stays free, no buffer is left), and then
// the words of the error line in *fault (BufferFault).
int BuildObject(int slot, int mix, const platform::wave::WaveData& w, const char* name, int packFlag,
                const char* context, std::string* fault = nullptr);
// Why a buffer of `bytes` bytes for fmt could not be made, from the audio
// layer's code: "unsupported WAVE form (…)", "too large (…)", "out of memory".
std::string BufferFault(int32_t code, const platform::audio::WaveFormat& fmt, uint64_t bytes);
// The error line of a pack load: "ox: <pack>: <why>", or that no sound pack
// is set when packPath is empty.
void ReportPack(const char* packPath, const std::string& why);
// Frees the buffers of the slot's mixes and clears their handles.
void DropBuffers(SoundObject& o);

}  // namespace oxSound
