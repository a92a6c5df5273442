// The software mixer: each playing buffer resampled to the output rate with
// linear interpolation, scaled by its volume and pan, summed, then brought
// into 16 bits by the output limiter.
#include <cmath>

#include "platform/audio/audio_backend.h"

namespace platform::audio::detail {
namespace {

constexpr float kFracScale = 1.0f / 4294967296.0f;

// One channel value of frame i as a 16-bit-scaled float.
template <int Bits>
inline float Sample(const uint8_t* frame, int channel) {
    if constexpr (Bits == 8) {
        return float((int(frame[channel]) - 128) * 256);
    } else {
        const uint8_t* p = frame + channel * 2;
        return float(int16_t(uint16_t(p[0] | p[1] << 8)));
    }
}

template <int Bits, int Channels>
void MixFormat(Voice& v, float* acc, int frames, int outRate) {
    constexpr int kFrameBytes = Channels * Bits / 8;
    const uint8_t* data = v.data.data();
    const uint32_t count = v.frames;
    const uint64_t end = uint64_t(count) << 32;
    const uint64_t step = (uint64_t(v.frequency) << 32) / uint64_t(outRate);
    float gl, gr;
    Gains(v.volume, v.pan, &gl, &gr);
    uint64_t pos = v.position;
    for (int i = 0; i < frames; ++i) {
        const uint32_t idx = uint32_t(pos >> 32);
        uint32_t next = idx + 1;
        // The last frame blends into the first when looping, else holds.
        if (next >= count) next = v.looping ? 0 : idx;
        const float f = float(uint32_t(pos)) * kFracScale;
        const uint8_t* a = data + size_t(idx) * kFrameBytes;
        const uint8_t* b = data + size_t(next) * kFrameBytes;
        const float l0 = Sample<Bits>(a, 0), l1 = Sample<Bits>(b, 0);
        const float l = l0 + (l1 - l0) * f;
        float r = l;
        if constexpr (Channels == 2) {
            const float r0 = Sample<Bits>(a, 1), r1 = Sample<Bits>(b, 1);
            r = r0 + (r1 - r0) * f;
        }
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
        pos += step;
        if (pos >= end) {
            if (!v.looping) {
                v.playing = false;
                pos = 0;
                break;
            }
            pos %= end;
        }
    }
    v.position = pos;
}

float Gain(int32_t hundredthsDb) {
    if (hundredthsDb <= kVolumeSilent) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    return std::pow(10.0f, float(hundredthsDb) / 2000.0f);
}

}  // namespace

void Gains(int32_t volume, int32_t pan, float* left, float* right) {
    const float g = Gain(volume);
    *left = g * (pan > 0 ? Gain(-pan) : 1.0f);
    *right = g * (pan < 0 ? Gain(pan) : 1.0f);
}

void MixVoice(Voice& v, float* acc, int frames, int outRate) {
    if (!v.playing || v.frames == 0 || outRate <= 0 || frames <= 0) return;
    if (v.volume <= kVolumeSilent) {
        // Silent, but the cursor moves on as if heard.
        const uint64_t step = (uint64_t(v.frequency) << 32) / uint64_t(outRate);
        const uint64_t end = uint64_t(v.frames) << 32;
        const uint64_t pos = v.position + step * uint64_t(frames);
        if (pos >= end && !v.looping) {
            v.playing = false;
            v.position = 0;
        } else {
            v.position = pos % end;
        }
        return;
    }
    const bool wide = v.format.bitsPerSample == 16;
    if (v.format.channels == 2) {
        wide ? MixFormat<16, 2>(v, acc, frames, outRate) : MixFormat<8, 2>(v, acc, frames, outRate);
    } else {
        wide ? MixFormat<16, 1>(v, acc, frames, outRate) : MixFormat<8, 1>(v, acc, frames, outRate);
    }
}

void OutputLimiter::Reset(int rate) {
    dip = 0.0f;
    release = rate > 0 ? float(std::exp(-1.0 / (kOutputReleaseSeconds * rate))) : 0.0f;
}

void OutputLimiter::Apply(const float* acc, int16_t* out, int frames) {
    const int samples = frames * 2;
    if (dip == 0.0f) {
        // Idle and nothing leaves the 16-bit range: every sample as it is.
        float lo = 0.0f, hi = 0.0f;
        for (int i = 0; i < samples; ++i) {
            lo = acc[i] < lo ? acc[i] : lo;
            hi = acc[i] > hi ? acc[i] : hi;
        }
        if (lo >= -32768.0f && hi <= 32767.0f) {
            for (int i = 0; i < samples; ++i) out[i] = int16_t(std::lrintf(acc[i]));
            return;
        }
    }
    // The dip (1 - gain) shrinks geometrically: kept as such it reaches 0
    // where a gain just under 1 would stop moving in float steps.
    float d = dip;
    for (int i = 0; i < frames; ++i) {
        const float l = acc[2 * i], r = acc[2 * i + 1];
        if (d > 0.0f) {
            d *= release;
            if (d < kOutputIdle) d = 0.0f;
        }
        float g = 1.0f - d;
        const float peak = std::fmax(std::fabs(l), std::fabs(r));
        // Idle, it starts only for a frame beyond the 16-bit range; engaged,
        // it keeps every frame under the ceiling until it is idle again.
        const bool over = d == 0.0f ? l > 32767.0f || l < -32768.0f || r > 32767.0f || r < -32768.0f
                                    : peak * g > kOutputCeiling;
        if (over) {
            g = kOutputCeiling / peak;
            d = 1.0f - g;
        }
        out[2 * i] = int16_t(std::lrintf(l * g));
        out[2 * i + 1] = int16_t(std::lrintf(r * g));
    }
    dip = d;
}

}  // namespace platform::audio::detail
