// The audio output: one device, secondary buffers addressed by byte offsets
// with a wrapping lock, and a software mixer. On the sdl backend the mixer runs
// in the audio callback; on the headless backend a test advances it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::audio {

// Extra sources mixed into the same output (the MIDI synthesizer): called
// from the mixer with the device lock held; adds (mixes) `frames` stereo
// 16-bit frames at OutputRate() into out (interleaved L, R), saturating. out
// starts silent; the mixer adds it to the buffers' sum before the output
// limiter keeps the whole inside 16 bits.
using ExtraSource = void (*)(int16_t* out, int frames, void* user);
void SetExtraSource(ExtraSource source, void* user);
// Output rate actually granted (44100 asked); 0 when no device is open.
int OutputRate();
// Device lock for state shared with the mixer thread (recursive; the mixer
// holds it for a whole period; headless it is never contended). Never hold it
// across CreateDevice or ReleaseDevice: closing waits for the mixer, which
// may be waiting for the lock.
void LockDevice();
void UnlockDevice();
// Headless: mixes `frames` frames and returns them (interleaved stereo);
// silence, without calling the extra source, when no device is open.
std::vector<int16_t> HeadlessMix(int frames);
// Headless: the output goes away as an unplugged sound card does: nothing is
// mixed any more (HeadlessMix gives silence and moves no play cursor) while
// the device and its buffers stay, until the device is closed and opened again.
void HeadlessLoseDevice();

// ---- result codes (0 is success) ----------------------------------------------
constexpr int32_t kOk = 0;
constexpr int32_t kErrInvalidParam = static_cast<int32_t>(0x80070057);
constexpr int32_t kErrOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kErrBadFormat = static_cast<int32_t>(0x88780064);
constexpr int32_t kErrInvalidCall = static_cast<int32_t>(0x88780032);
constexpr int32_t kErrNoDriver = static_cast<int32_t>(0x88780078);

// ---- formats and limits ---------------------------------------------------------
constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kMinFrequency = 100;      // Hz
constexpr uint32_t kMaxFrequency = 100000;   // Hz
constexpr int32_t kVolumeSilent = -10000;    // hundredths of a dB
constexpr int32_t kPanLeft = -10000;         // right channel silent
constexpr int32_t kPanRight = 10000;         // left channel silent
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// The wave format record as the engine keeps it (18 bytes on file: the PCM
// fields and the extra size; extra bytes are not kept, PCM has none).
struct WaveFormat {
    uint16_t formatTag;       // 1 = PCM
    uint16_t channels;        // 1 or 2 for a buffer
    uint32_t samplesPerSec;   // Hz
    uint32_t avgBytesPerSec;  // samplesPerSec × blockAlign
    uint16_t blockAlign;      // bytes per frame
    uint16_t bitsPerSample;   // 8 (unsigned) or 16 (signed)
    uint16_t extraSize;       // bytes after the record (0 for PCM)
};
// Reads the 18-byte record from bytes (little-endian; extra size 0 when
// `size` is 16). False when fewer than 16 bytes are given.
bool ParseWaveFormat(const uint8_t* bytes, size_t size, WaveFormat* out);
// True when a buffer can play fmt: PCM, 1-2 channels, 8 or 16 bits, block
// align = channels × bits / 8, rate within 100..100000 Hz.
bool IsPlayableFormat(const WaveFormat& fmt);

// ---- the device -------------------------------------------------------------------
// Opens the default output (sdl: SDL audio at 44100 Hz asked, stereo S16,
// 1024-frame periods; headless: a 44100 Hz output advanced by HeadlessMix).
// Returns kOk, or kErrNoDriver when no output can be opened (and then nothing
// is left open). kErrInvalidCall when the device is already open.
int32_t CreateDevice();
// Closes the output and frees every buffer still made on it.
void ReleaseDevice();
bool HasDevice();
// The primary format: checked and kept (the mixer's output stays at the
// granted rate). kErrBadFormat for a format IsPlayableFormat refuses.
int32_t SetPrimaryFormat(const WaveFormat& fmt);
WaveFormat PrimaryFormat();

// ---- secondary buffers --------------------------------------------------------------
using Buffer = uint32_t;  // 0 = none; handles are never reused
constexpr uint32_t kPlayLooping = 1;
constexpr uint32_t kStatusPlaying = 1;
constexpr uint32_t kStatusLooping = 4;

// Makes a silent buffer of `bytes` bytes for fmt, stopped at position 0,
// frequency = the format's rate, volume 0, pan 0. kErrInvalidCall without a
// device, kErrBadFormat for an unplayable format, kErrInvalidParam for a size
// under one frame or above kMaxBufferBytes, kErrOutOfMemory.
int32_t CreateBuffer(const WaveFormat& fmt, uint32_t bytes, Buffer* out);
// Stops and frees the buffer; unknown handles are ignored.
void ReleaseBuffer(Buffer buffer);
// Locks `bytes` bytes from `offset`: the first region runs to the buffer's end
// at most, the second (null, 0 when none) continues from its start. The
// regions hold the current contents; Unlock writes them back. One lock per
// buffer at a time. kErrInvalidParam for an offset or size outside the buffer,
// kErrOutOfMemory when the regions cannot be made.
int32_t Lock(Buffer buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
             uint32_t* bytes2);
// Writes the locked regions back into the buffer. kErrInvalidCall when the
// pointers are not those of the buffer's lock.
int32_t Unlock(Buffer buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
// Starts playing from the current position, once (flags 0) or looping.
int32_t Play(Buffer buffer, uint32_t flags);
// Stops; the position stays where it was.
int32_t Stop(Buffer buffer);
// Moves the play cursor (bytes, rounded down to a frame). kErrInvalidParam
// past the end.
int32_t SetCurrentPosition(Buffer buffer, uint32_t position);
// The play cursor in bytes: wraps when looping; 0 again after a one-shot end.
int32_t GetCurrentPosition(Buffer buffer, uint32_t* position);
// kStatusPlaying (| kStatusLooping) while playing, 0 when stopped.
int32_t GetStatus(Buffer buffer, uint32_t* status);
// Volume in hundredths of a dB, -10000 (silent) .. 0; kErrInvalidParam outside.
int32_t SetVolume(Buffer buffer, int32_t volume);
int32_t GetVolume(Buffer buffer, int32_t* volume);
// Pan in hundredths of a dB, -10000 .. 10000: a negative pan attenuates the
// right channel by that much, a positive one the left; kErrInvalidParam outside.
int32_t SetPan(Buffer buffer, int32_t pan);
int32_t GetPan(Buffer buffer, int32_t* pan);
// Playback rate in Hz, 100 .. 100000; kErrInvalidParam outside.
int32_t SetFrequency(Buffer buffer, uint32_t hertz);
int32_t GetFrequency(Buffer buffer, uint32_t* hertz);
// Number of buffers that exist (for checks that nothing leaks).
int BufferCount();

// ---- the system sound player -----------------------------------------------------------
// Plays a WAVE file (engine path) to its end and returns then: through an
// output of its own, so the device must not be open meanwhile. Headless: runs
// the mix for the sound's length without real time passing (the samples are
// kept for HeadlessSystemSound). False when the file is no playable WAVE or
// the output cannot be opened.
bool PlaySystemSound(const std::string& enginePath);
// Headless: the output of the last PlaySystemSound (interleaved stereo).
const std::vector<int16_t>& HeadlessSystemSound();

// ---- the system beep ------------------------------------------------------------------
// Starts the short system beep on the open device and returns at once (the
// mixer plays it; an earlier beep still sounding is cut). False when no
// device is open.
bool PlayBeep();
// The beep's samples: mono 16-bit at `rate` Hz.
std::vector<int16_t> BeepSamples(int rate);

}  // namespace platform::audio
