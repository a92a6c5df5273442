// The audio output: one device, secondary buffers addressed by byte offsets
// with a wrapping lock, and a software mixer. On the sdl backend the mixer runs
// in the audio callback; on the headless backend a test advances it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::audio {

// Extra sources mixed into the same output (the MIDI synthesizer): called
// from the mixer with the device lock held; adds (mixes) `frames` stereo
// 16-bit frames at OutputRate() into out (interleaved L, R), saturating.
using ExtraSource = void (*)(int16_t* out, int frames, void* user);
void SetExtraSource(ExtraSource source, void* user);
// Output rate actually granted (44100 asked); 0 when no device is open.
int OutputRate();
// Device lock for state shared with the mixer thread (no-op headless).
void LockDevice();
void UnlockDevice();
// Headless: mixes `frames` frames and returns them (interleaved stereo).
std::vector<int16_t> HeadlessMix(int frames);

}  // namespace platform::audio
