// The software mixer: each playing buffer resampled to the output rate with
// linear interpolation, scaled by its volume and pan, summed, then brought
// into 16 bits by the output limiter.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/audio_backend.h"
#include "platform/cpu.h"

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

// Frame a blended into frame b at f, times the gains, added into out[0..1]:
// the rule for one output frame, in the operation order the vector runs keep.
template <int Bits, int Channels>
inline void MixFrame(const uint8_t* a, const uint8_t* b, float f, float gl, float gr, float* out) {
    const float l0 = Sample<Bits>(a, 0), l1 = Sample<Bits>(b, 0);
    const float l = l0 + (l1 - l0) * f;
    float r = l;
    if constexpr (Channels == 2) {
        const float r0 = Sample<Bits>(a, 1), r1 = Sample<Bits>(b, 1);
        r = r0 + (r1 - r0) * f;
    }
    out[0] += l * gl;
    out[1] += r * gr;
}

// A cursor at or past the end: a loop wraps, a one-shot stops with the
// cursor back at 0 (false).
inline bool MoveOn(Voice& v, uint64_t* pos, uint64_t end) {
    if (*pos < end) return true;
    if (v.looping) {
        *pos %= end;
        return true;
    }
    v.playing = false;
    *pos = 0;
    return false;
}

inline float Fraction(uint64_t pos) { return float(uint32_t(pos)) * kFracScale; }

// The reference: one frame at a time, the end checked after every frame.
template <int Bits, int Channels>
void MixFormatScalar(Voice& v, float* acc, int frames, uint64_t step, float gl, float gr) {
    constexpr int kFrameBytes = Channels * Bits / 8;
    const uint8_t* data = v.data.data();
    const uint32_t count = v.frames;
    const uint64_t end = uint64_t(count) << 32;
    uint64_t pos = v.position;
    for (int i = 0; i < frames; ++i) {
        const uint32_t idx = uint32_t(pos >> 32);
        uint32_t next = idx + 1;
        // The last frame blends into the first when looping, else holds.
        if (next >= count) next = v.looping ? 0 : idx;
        MixFrame<Bits, Channels>(data + size_t(idx) * kFrameBytes, data + size_t(next) * kFrameBytes, Fraction(pos),
                                 gl, gr, acc + 2 * i);
        pos += step;
        if (!MoveOn(v, &pos, end)) break;
    }
    v.position = pos;
}

#if defined(__SSE2__)
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Frames idx and idx + 1 as four 16-bit values, left and right of each (a
// mono frame twice), 8-bit samples scaled as Sample scales them.
template <int Bits, int Channels>
inline __m128i FramePair(const uint8_t* data, uint32_t idx) {
    if constexpr (Bits == 16 && Channels == 2) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + size_t(idx) * 4));
    } else if constexpr (Bits == 16) {
        const __m128i x = _mm_cvtsi32_si128(int(Load32(data + size_t(idx) * 2)));
        return _mm_unpacklo_epi16(x, x);
    } else {
        // (s - 128) * 256 is the byte with its top bit flipped, as the high byte.
        const uint32_t bytes = Channels == 2 ? Load32(data + size_t(idx) * 2)
                                             : uint32_t(data[idx]) | uint32_t(data[idx + 1]) << 8;
        const __m128i x = _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_cvtsi32_si128(int(bytes ^ 0x80808080u)));
        return Channels == 2 ? x : _mm_unpacklo_epi16(x, x);
    }
}

// n frames from pos, every one of which has its next frame inside the data:
// two frames a step, each lane computing what MixFrame computes.
template <int Bits, int Channels>
void MixRun(const uint8_t* data, uint64_t pos, uint64_t step, int n, float gl, float gr, float* acc) {
    const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
    const __m128 scale = _mm_set1_ps(kFracScale), high = _mm_set1_ps(65536.0f);
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    // The fractions of the two frames' positions, each in both its lanes;
    // they move on by two steps a pass, wrapping as their 32 bits do.
    __m128i frac = _mm_setr_epi32(int(uint32_t(pos)), int(uint32_t(pos)), int(uint32_t(pos + step)),
                                  int(uint32_t(pos + step)));
    const __m128i fracStep = _mm_set1_epi32(int(uint32_t(step * 2)));
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i x = _mm_unpacklo_epi32(FramePair<Bits, Channels>(data, uint32_t(pos >> 32)),
                                             FramePair<Bits, Channels>(data, uint32_t((pos + step) >> 32)));
        const __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
        const __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16));
        // float(fraction) rounded once: its high half times 65536 and its
        // low half are both exact, so only their sum rounds.
        const __m128 whole = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(frac, 16)), high),
                                        _mm_cvtepi32_ps(_mm_and_si128(frac, low16)));
        const __m128 f = _mm_mul_ps(whole, scale);
        const __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
        float* out = acc + 2 * i;
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(v, gains)));
        frac = _mm_add_epi32(frac, fracStep);
        pos += 2 * step;
    }
    if (i < n) {
        constexpr int kFrameBytes = Channels * Bits / 8;
        const uint8_t* a = data + size_t(pos >> 32) * kFrameBytes;
        MixFrame<Bits, Channels>(a, a + kFrameBytes, Fraction(pos), gl, gr, acc + 2 * i);
    }
}

// The reference's result, in runs: between the buffer's ends no frame needs
// the end checks, so those frames go through MixRun and only the last
// frame of the buffer and the wrap are taken one at a time.
template <int Bits, int Channels>
void MixFormat(Voice& v, float* acc, int frames, uint64_t step, float gl, float gr) {
    const uint8_t* data = v.data.data();
    const uint32_t count = v.frames;
    const uint64_t end = uint64_t(count) << 32, inner = uint64_t(count - 1) << 32;
    uint64_t pos = v.position;
    for (int i = 0; i < frames;) {
        int n;
        if (pos < inner) {
            // Frames whose position stays before the last frame.
            n = int(std::min<uint64_t>(uint64_t(frames - i), (inner - pos + step - 1) / step));
            MixRun<Bits, Channels>(data, pos, step, n, gl, gr, acc + 2 * i);
            pos += step * uint64_t(n);
        } else {
            n = 1;
            constexpr int kFrameBytes = Channels * Bits / 8;
            const uint32_t idx = uint32_t(pos >> 32);
            const uint8_t* a = data + size_t(idx) * kFrameBytes;
            MixFrame<Bits, Channels>(a, v.looping ? data : a, Fraction(pos), gl, gr, acc + 2 * i);
            pos += step;
        }
        i += n;
        if (!MoveOn(v, &pos, end)) break;
    }
    v.position = pos;
}
#else
template <int Bits, int Channels>
void MixFormat(Voice& v, float* acc, int frames, uint64_t step, float gl, float gr) {
    MixFormatScalar<Bits, Channels>(v, acc, frames, step, gl, gr);
}
#endif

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

namespace {

// The silent voice, and the format's mixing function otherwise.
template <bool Fast>
void Mix(Voice& v, float* acc, int frames, int outRate) {
    if (!v.playing || v.frames == 0 || outRate <= 0 || frames <= 0) return;
    const uint64_t step = (uint64_t(v.frequency) << 32) / uint64_t(outRate);
    if (v.volume <= kVolumeSilent) {
        // Silent, but the cursor moves on as if heard.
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
    float gl, gr;
    Gains(v.volume, v.pan, &gl, &gr);
    using Fn = void (*)(Voice&, float*, int, uint64_t, float, float);
    static constexpr Fn kFormats[2][2] = {
        {Fast ? MixFormat<8, 1> : MixFormatScalar<8, 1>, Fast ? MixFormat<8, 2> : MixFormatScalar<8, 2>},
        {Fast ? MixFormat<16, 1> : MixFormatScalar<16, 1>, Fast ? MixFormat<16, 2> : MixFormatScalar<16, 2>},
    };
    kFormats[v.format.bitsPerSample == 16][v.format.channels == 2](v, acc, frames, step, gl, gr);
}

}  // namespace

// The vector runs follow the one processor setting (OX_SIMD), as every
// kernel family does.
void MixVoice(Voice& v, float* acc, int frames, int outRate) {
    if (cpu::Has(cpu::Simd::Sse2)) Mix<true>(v, acc, frames, outRate);
    else Mix<false>(v, acc, frames, outRate);
}

void MixVoiceReference(Voice& v, float* acc, int frames, int outRate) { Mix<false>(v, acc, frames, outRate); }

void OutputLimiter::Reset(int rate) {
    dip = 0.0f;
    release = rate > 0 ? float(std::exp(-1.0 / (kOutputReleaseSeconds * rate))) : 0.0f;
}

namespace {

// Rounds acc[0, samples) into out while nothing leaves the 16-bit range;
// false as soon as something might (out then holds a partial result).
bool RoundInRange(const float* acc, int16_t* out, int samples) {
    int i = 0;
#if defined(__SSE2__)
    // Rounding to nearest even, as lrintf does; packing cannot saturate
    // what the range check lets through.
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    const int vectors = cpu::Has(cpu::Simd::Sse2) ? samples : 0;
    for (; i + 8 <= vectors; i += 8) {
        const __m128 a = _mm_loadu_ps(acc + i), b = _mm_loadu_ps(acc + i + 4);
        const __m128 outside = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(a, lo), _mm_cmpgt_ps(a, hi)),
                                         _mm_or_ps(_mm_cmplt_ps(b, lo), _mm_cmpgt_ps(b, hi)));
        if (_mm_movemask_ps(outside)) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < samples; ++i) {
        if (acc[i] < -32768.0f || acc[i] > 32767.0f) return false;
        out[i] = int16_t(std::lrintf(acc[i]));
    }
    return true;
}

}  // namespace

void OutputLimiter::Apply(const float* acc, int16_t* out, int frames) {
    // Idle and nothing leaves the 16-bit range: every sample as it is.
    if (dip == 0.0f && RoundInRange(acc, out, frames * 2)) return;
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
