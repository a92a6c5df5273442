// Inside the audio layer: the buffer record the mixer plays, the mixer's
// steps, and the table a backend's sound output fills in (open and close the
// output, play a system sound out; the sdl backend's callback and the
// headless mix call MixOutput). The backend table points at it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace platform::audio::detail {

struct Voice {
    WaveFormat format;
    std::vector<uint8_t> data;     // the buffer's bytes
    uint32_t frames;               // whole frames in data
    uint64_t position;             // play cursor in frames, 32.32 fixed point
    bool playing, looping;
    int32_t volume;                // hundredths of a dB, -10000..0
    int32_t pan;                   // hundredths of a dB, -10000..10000
    uint32_t frequency;            // Hz, 100..100000
    bool locked;                   // a Lock is open
    uint32_t lockOffset;           // bytes
    uint32_t lockBytes;            // bytes
    std::vector<uint8_t> staging;  // the locked bytes in lock order
};

// Channel gains of a volume and a pan: 10^(v/2000) each, exactly 0 at -10000.
void Gains(int32_t volume, int32_t pan, float* left, float* right);
// Adds the voice's next `frames` frames at outRate into acc (interleaved
// stereo), resampling linearly and advancing the cursor: a looping voice
// wraps, a one-shot stops at its end with the cursor back at 0.
void MixVoice(Voice& v, float* acc, int frames, int outRate);
// MixVoice one frame at a time: the rule MixVoice's runs keep bit for bit.
void MixVoiceReference(Voice& v, float* acc, int frames, int outRate);
// The limiter on the final mix. Effects and music together can pass full
// scale, and cutting them off there is heard as crackle; so when a frame
// would leave the 16-bit range the gain drops at once to what puts it at the
// ceiling, just under full scale, both channels alike, and recovers smoothly.
// While it is idle (nothing has passed full scale lately) the samples go out
// exactly as mixed: a lone sound, or one beside quiet music, keeps its level
// bit for bit.
constexpr float kOutputCeiling = 32000.0f;      // about -0.2 dBFS: what an engaged limiter lets through
constexpr double kOutputReleaseSeconds = 0.2;   // time constant of the gain's recovery
constexpr float kOutputIdle = 1.0f / 32768.0f;  // a dip this small is over: the limiter is idle again
struct OutputLimiter {
    float dip = 0.0f;      // 1 - the gain; 0 while idle
    float release = 0.0f;  // per frame: how much of the dip is left

    // Idle, recovering at the release time constant for `rate` Hz.
    void Reset(int rate);
    // Rounds `frames` interleaved stereo frames of acc into out.
    void Apply(const float* acc, int16_t* out, int frames);
};

// The mixer's entry for a backend: every playing buffer and the extra
// source summed, through the output limiter, into `frames` stereo frames,
// under the device lock. Silence when the device is not open.
void MixOutput(int16_t* out, int frames);

// Makes a stopped one-shot buffer on the open output holding `bytes` bytes
// of samples. False (and *out = 0) for an unplayable format or no device.
bool MakeBuffer(const WaveFormat& format, const uint8_t* samples, uint32_t bytes, Buffer* out);

struct AudioOps {
    // Opens the output; *rate receives the rate granted. False when there is none.
    bool (*open)(int* rate);
    void (*close)();
    // Returns when the playing one-shot b has played out: outFrames output
    // frames, or limitMs on the clock at most (an output that stopped running
    // must not hang the program).
    void (*playToEnd)(Buffer b, uint64_t outFrames, uint64_t limitMs);
};

// True while buffer b plays.
bool IsPlaying(Buffer b);
// playToEnd for an output that runs on its own clock: waits in short sleeps.
void PlayToEndOnClock(Buffer b, uint64_t outFrames, uint64_t limitMs);

}  // namespace platform::audio::detail
