// The audio device and its secondary buffers. Everything the mixer reads is
// in AUDIO and changed only under its lock, which the mixer holds for a whole
// period; locked buffer regions are staged copies written back on Unlock, so
// the engine never writes memory the mixer is reading.
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <unordered_map>

#include "platform/audio/audio_backend.h"
#include "platform/window/backend.h"

namespace platform::audio {
namespace {

struct AudioState {
    std::recursive_mutex lock;             // the device lock
    std::mutex openLock;                   // orders opening and closing; never taken by the mixer
    const detail::AudioOps* ops;           // backend of the open device, null when closed
    int outputRate;                        // Hz, 0 when closed
    WaveFormat primary;                    // last format set on the primary buffer
    std::unordered_map<Buffer, std::unique_ptr<detail::Voice>> buffers;
    Buffer nextHandle = 1;                 // handles are never reused
    ExtraSource extra;                     // the MIDI synthesizer, or null
    void* extraUser;
    std::vector<float> accumulator;        // one period, interleaved stereo
    std::vector<int16_t> extraMix;         // the extra source's share of it
    detail::OutputLimiter limiter;         // on the sum of both
};
AudioState AUDIO;

using Guard = std::lock_guard<std::recursive_mutex>;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

detail::Voice* Find(Buffer b) {
    auto it = AUDIO.buffers.find(b);
    return it == AUDIO.buffers.end() ? nullptr : it->second.get();
}

}  // namespace

bool ParseWaveFormat(const uint8_t* bytes, size_t size, WaveFormat* out) {
    if (!bytes || size < 16) return false;
    *out = WaveFormat{U16(bytes), U16(bytes + 2), U32(bytes + 4), U32(bytes + 8), U16(bytes + 12), U16(bytes + 14),
                      uint16_t(size >= 18 ? U16(bytes + 16) : 0)};
    return true;
}

bool IsPlayableFormat(const WaveFormat& f) {
    if (f.formatTag != kFormatPcm) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.samplesPerSec >= kMinFrequency && f.samplesPerSec <= kMaxFrequency;
}

// ---- device -----------------------------------------------------------------------

int32_t CreateDevice() {
    std::lock_guard<std::mutex> opening(AUDIO.openLock);
    if (HasDevice()) return kErrInvalidCall;
    // Opened outside the device lock: the sdl backend's audio thread holds
    // SDL's own lock while it waits for ours in the callback, so taking SDL's
    // lock (starting the device) under ours could deadlock. Until ops is set
    // the callback mixes silence.
    const detail::AudioOps& ops = *platform::detail::Started().audio;
    int rate = 0;
    if (!ops.open(&rate)) return kErrNoDriver;
    if (rate <= 0) {
        ops.close();
        return kErrNoDriver;
    }
    Guard g(AUDIO.lock);
    AUDIO.ops = &ops;
    AUDIO.outputRate = rate;
    AUDIO.limiter.Reset(rate);
    AUDIO.primary = WaveFormat{kFormatPcm, 2, 22050, 22050 * 4, 4, 16, 0};
    return kOk;
}

void ReleaseDevice() {
    std::lock_guard<std::mutex> opening(AUDIO.openLock);
    const detail::AudioOps* ops;
    std::unordered_map<Buffer, std::unique_ptr<detail::Voice>> gone;  // freed outside the lock
    {
        Guard g(AUDIO.lock);
        ops = AUDIO.ops;
        AUDIO.ops = nullptr;
        AUDIO.outputRate = 0;
        gone.swap(AUDIO.buffers);
    }
    // Outside the lock: closing waits for a running callback, which takes it.
    if (ops) ops->close();
}

bool HasDevice() {
    Guard g(AUDIO.lock);
    return AUDIO.ops != nullptr;
}

int OutputRate() {
    Guard g(AUDIO.lock);
    return AUDIO.outputRate;
}

int32_t SetPrimaryFormat(const WaveFormat& fmt) {
    Guard g(AUDIO.lock);
    if (!AUDIO.ops) return kErrInvalidCall;
    if (!IsPlayableFormat(fmt)) return kErrBadFormat;
    AUDIO.primary = fmt;
    return kOk;
}

WaveFormat PrimaryFormat() {
    Guard g(AUDIO.lock);
    return AUDIO.primary;
}

void LockDevice() { AUDIO.lock.lock(); }
void UnlockDevice() { AUDIO.lock.unlock(); }

void SetExtraSource(ExtraSource source, void* user) {
    Guard g(AUDIO.lock);
    AUDIO.extra = source;
    AUDIO.extraUser = user;
}

// ---- buffers ----------------------------------------------------------------------

int32_t CreateBuffer(const WaveFormat& fmt, uint32_t bytes, Buffer* out) {
    *out = 0;
    if (!HasDevice()) return kErrInvalidCall;
    if (!IsPlayableFormat(fmt)) return kErrBadFormat;
    if (bytes < fmt.blockAlign || bytes > kMaxBufferBytes) return kErrInvalidParam;
    // Made before taking the device lock: a large buffer's allocation must
    // not hold up the mixer (and the music it renders) for its whole length.
    std::unique_ptr<detail::Voice> v;
    try {
        v = std::make_unique<detail::Voice>();
        v->data.assign(bytes, fmt.bitsPerSample == 8 ? 0x80 : 0x00);
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    v->format = fmt;
    v->frames = bytes / fmt.blockAlign;
    v->frequency = fmt.samplesPerSec;
    Guard g(AUDIO.lock);
    if (!AUDIO.ops) return kErrInvalidCall;
    Buffer h = AUDIO.nextHandle++;
    AUDIO.buffers.emplace(h, std::move(v));
    *out = h;
    return kOk;
}

void ReleaseBuffer(Buffer b) {
    std::unique_ptr<detail::Voice> gone;  // freed after the device lock is given up
    Guard g(AUDIO.lock);
    auto it = AUDIO.buffers.find(b);
    if (it == AUDIO.buffers.end()) return;
    gone = std::move(it->second);
    AUDIO.buffers.erase(it);
}

int BufferCount() {
    Guard g(AUDIO.lock);
    return int(AUDIO.buffers.size());
}

int32_t Lock(Buffer b, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
             uint32_t* bytes2) {
    *part1 = *part2 = nullptr;
    *bytes1 = *bytes2 = 0;
    {
        Guard g(AUDIO.lock);
        detail::Voice* v = Find(b);
        if (!v) return kErrInvalidParam;
        if (v->locked) return kErrInvalidCall;
        const uint32_t size = uint32_t(v->data.size());
        if (offset >= size || bytes == 0 || bytes > size) return kErrInvalidParam;
    }
    // The staging copy is allocated without the device lock held, so that
    // locking a whole large buffer does not stall the mixer.
    std::vector<uint8_t> staging;
    try {
        staging.resize(bytes);
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);  // a buffer's size never changes; it may only be gone
    if (!v) return kErrInvalidParam;
    if (v->locked) return kErrInvalidCall;
    const uint32_t size = uint32_t(v->data.size());
    const uint32_t first = bytes < size - offset ? bytes : size - offset;
    std::memcpy(staging.data(), v->data.data() + offset, first);
    std::memcpy(staging.data() + first, v->data.data(), bytes - first);
    v->staging = std::move(staging);
    v->locked = true;
    v->lockOffset = offset;
    v->lockBytes = bytes;
    *part1 = v->staging.data();
    *bytes1 = first;
    if (bytes > first) {
        *part2 = v->staging.data() + first;
        *bytes2 = bytes - first;
    }
    return kOk;
}

int32_t Unlock(Buffer b, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    std::vector<uint8_t> done;  // the staging copy, freed after the device lock is given up
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    if (!v->locked || part1 != v->staging.data()) return kErrInvalidCall;
    const uint32_t size = uint32_t(v->data.size());
    const uint32_t first = v->lockBytes < size - v->lockOffset ? v->lockBytes : size - v->lockOffset;
    const uint32_t second = v->lockBytes - first;
    if (part2 && part2 != v->staging.data() + first) return kErrInvalidCall;
    // Only what the caller says it wrote goes back, never more than was locked.
    std::memcpy(v->data.data() + v->lockOffset, v->staging.data(), bytes1 < first ? bytes1 : first);
    if (part2) std::memcpy(v->data.data(), v->staging.data() + first, bytes2 < second ? bytes2 : second);
    v->locked = false;
    done.swap(v->staging);
    return kOk;
}

int32_t Play(Buffer b, uint32_t flags) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    v->playing = true;
    v->looping = (flags & kPlayLooping) != 0;
    return kOk;
}

int32_t Stop(Buffer b) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    v->playing = false;
    return kOk;
}

int32_t SetCurrentPosition(Buffer b, uint32_t position) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    if (position >= v->data.size()) return kErrInvalidParam;
    uint32_t frame = position / v->format.blockAlign;
    if (frame >= v->frames) frame = 0;  // inside the trailing partial frame
    v->position = uint64_t(frame) << 32;
    return kOk;
}

int32_t GetCurrentPosition(Buffer b, uint32_t* position) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    *position = uint32_t(v->position >> 32) * v->format.blockAlign;
    return kOk;
}

int32_t GetStatus(Buffer b, uint32_t* status) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    *status = v->playing ? (kStatusPlaying | (v->looping ? kStatusLooping : 0)) : 0;
    return kOk;
}

int32_t SetVolume(Buffer b, int32_t volume) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    if (volume < kVolumeSilent || volume > 0) return kErrInvalidParam;
    v->volume = volume;
    return kOk;
}

int32_t GetVolume(Buffer b, int32_t* volume) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    *volume = v->volume;
    return kOk;
}

int32_t SetPan(Buffer b, int32_t pan) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    if (pan < kPanLeft || pan > kPanRight) return kErrInvalidParam;
    v->pan = pan;
    return kOk;
}

int32_t GetPan(Buffer b, int32_t* pan) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    *pan = v->pan;
    return kOk;
}

int32_t SetFrequency(Buffer b, uint32_t hertz) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    if (hertz < kMinFrequency || hertz > kMaxFrequency) return kErrInvalidParam;
    v->frequency = hertz;
    return kOk;
}

int32_t GetFrequency(Buffer b, uint32_t* hertz) {
    Guard g(AUDIO.lock);
    detail::Voice* v = Find(b);
    if (!v) return kErrInvalidParam;
    *hertz = v->frequency;
    return kOk;
}

// ---- the mix ----------------------------------------------------------------------

namespace detail {

void MixOutput(int16_t* out, int frames) {
    if (frames <= 0) return;
    Guard g(AUDIO.lock);
    const size_t samples = size_t(frames) * 2;
    if (!AUDIO.ops) {
        std::memset(out, 0, samples * sizeof(int16_t));
        return;
    }
    if (AUDIO.accumulator.size() < samples) AUDIO.accumulator.resize(samples);
    float* acc = AUDIO.accumulator.data();
    std::memset(acc, 0, samples * sizeof(float));
    for (auto& [handle, voice] : AUDIO.buffers) MixVoice(*voice, acc, frames, AUDIO.outputRate);
    if (AUDIO.extra) {
        // The music joins the sum ahead of the limiter. It comes limited
        // under full scale on its own, so its 16 bits lose nothing on the way.
        AUDIO.extraMix.assign(samples, 0);
        AUDIO.extra(AUDIO.extraMix.data(), frames, AUDIO.extraUser);
        for (size_t i = 0; i < samples; ++i) acc[i] += float(AUDIO.extraMix[i]);
    }
    AUDIO.limiter.Apply(acc, out, frames);
}

}  // namespace detail

}  // namespace platform::audio
