// The blitter's row kernels: a scalar reference for each, and branch-free
// select loops over SSE2 (always there on x86-64) and AVX2 (checked at run
// time). A keyed copy compares every source pixel with the key and blends the
// destination back in where they are equal, so transparent runs of any shape
// cost the same as opaque ones.
#include "platform/pixels/blit_kernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OX_X86 1
#else
#define OX_X86 0
#endif

namespace platform::blit {

void KeyRect16Scalar(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                     size_t h, uint16_t key) {
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint16_t*>(dst);
        const auto* s = reinterpret_cast<const uint16_t*>(src);
        for (size_t i = 0; i < w; ++i)
            if (s[i] != key) d[i] = s[i];
    }
}

void KeyRect32Scalar(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                     size_t h, uint32_t key) {
    key &= 0xFFFFFF;
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint32_t*>(dst);
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        for (size_t i = 0; i < w; ++i)
            if ((s[i] & 0xFFFFFF) != key) d[i] = s[i];
    }
}

void KeyRect24(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
               size_t h, uint32_t key) {
    const uint8_t k0 = key & 0xFF, k1 = (key >> 8) & 0xFF, k2 = (key >> 16) & 0xFF;
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        uint8_t* d = dst;
        const uint8_t* s = src;
        for (size_t i = 0; i < w; ++i, d += 3, s += 3)
            if (s[0] != k0 || s[1] != k1 || s[2] != k2) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
    }
}

void Fill16Scalar(uint16_t* dst, size_t n, uint16_t value) {
    for (size_t i = 0; i < n; ++i) dst[i] = value;
}

void Fill32Scalar(uint32_t* dst, size_t n, uint32_t value) {
    for (size_t i = 0; i < n; ++i) dst[i] = value;
}

void Fill24(uint8_t* dst, size_t n, uint32_t value) {
    // A 48-byte pattern holds sixteen whole pixels; copy it in blocks.
    uint8_t pattern[48];
    for (int i = 0; i < 16; ++i) {
        pattern[3 * i] = value & 0xFF;
        pattern[3 * i + 1] = (value >> 8) & 0xFF;
        pattern[3 * i + 2] = (value >> 16) & 0xFF;
    }
    size_t bytes = n * 3;
    while (bytes >= sizeof pattern) {
        std::memcpy(dst, pattern, sizeof pattern);
        dst += sizeof pattern;
        bytes -= sizeof pattern;
    }
    std::memcpy(dst, pattern, bytes);
}

#if OX_X86

// A keyed row is cut into whole vectors from the left plus one last vector
// that ends at the row's end and may overlap the one before it. Redoing a
// pixel is harmless (it gets the same value again), but the last vector is
// loaded before anything in the row is stored, so it blends the untouched
// destination and never waits on a store it half overlaps. Rows made of
// whole vectors skip it.

namespace {

inline __m128i Select128(__m128i keep, __m128i d, __m128i s) {
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
}

inline __m128i Key16x8(const uint16_t* d, const uint16_t* s, __m128i k) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    return Select128(_mm_cmpeq_epi16(sv, k), dv, sv);
}

inline __m128i Key16x4(const uint16_t* d, const uint16_t* s, __m128i k) {
    const __m128i sv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
    return Select128(_mm_cmpeq_epi16(sv, k), dv, sv);
}

inline void Store128(uint16_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }
inline void Store64(void* d, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v); }

// Rows of fewer than 8 pixels, the same on both paths.
inline void KeyShort16(uint16_t* d, const uint16_t* s, size_t w, uint16_t key, __m128i k) {
    if (w >= 4) {
        const __m128i head = Key16x4(d, s, k), tail = Key16x4(d + w - 4, s + w - 4, k);
        Store64(d, head);
        Store64(d + w - 4, tail);
        return;
    }
    for (size_t i = 0; i < w; ++i)
        if (s[i] != key) d[i] = s[i];
}

// Rows of 8 pixels or more through 128-bit vectors.
inline void KeyRow16x8(uint16_t* d, const uint16_t* s, size_t w, __m128i k) {
    const bool ragged = w % 8 != 0;
    const __m128i tail = ragged ? Key16x8(d + w - 8, s + w - 8, k) : __m128i{};
    size_t i = 0;
    for (; i + 16 <= w; i += 16) {
        const __m128i a = Key16x8(d + i, s + i, k), b = Key16x8(d + i + 8, s + i + 8, k);
        Store128(d + i, a);
        Store128(d + i + 8, b);
    }
    if (i + 8 <= w) Store128(d + i, Key16x8(d + i, s + i, k));
    if (ragged) Store128(d + w - 8, tail);
}

inline __m128i Key32x4(const uint32_t* d, const uint32_t* s, __m128i k, __m128i colour) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    return Select128(_mm_cmpeq_epi32(_mm_and_si128(sv, colour), k), dv, sv);
}

inline __m128i Key32x2(const uint32_t* d, const uint32_t* s, __m128i k, __m128i colour) {
    const __m128i sv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
    return Select128(_mm_cmpeq_epi32(_mm_and_si128(sv, colour), k), dv, sv);
}

inline void Store128(uint32_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }

// Rows of fewer than 4 pixels (key already masked to its colour bits).
inline void KeyShort32(uint32_t* d, const uint32_t* s, size_t w, uint32_t key, __m128i k,
                       __m128i colour) {
    if (w >= 2) {
        const __m128i head = Key32x2(d, s, k, colour), tail = Key32x2(d + w - 2, s + w - 2, k, colour);
        Store64(d, head);
        Store64(d + w - 2, tail);
        return;
    }
    if (w == 1 && (s[0] & 0xFFFFFF) != key) d[0] = s[0];
}

inline void KeyRow32x4(uint32_t* d, const uint32_t* s, size_t w, __m128i k, __m128i colour) {
    const bool ragged = w % 4 != 0;
    const __m128i tail = ragged ? Key32x4(d + w - 4, s + w - 4, k, colour) : __m128i{};
    size_t i = 0;
    for (; i + 8 <= w; i += 8) {
        const __m128i a = Key32x4(d + i, s + i, k, colour), b = Key32x4(d + i + 4, s + i + 4, k, colour);
        Store128(d + i, a);
        Store128(d + i + 4, b);
    }
    if (i + 4 <= w) Store128(d + i, Key32x4(d + i, s + i, k, colour));
    if (ragged) Store128(d + w - 4, tail);
}

__attribute__((target("avx2"))) inline __m256i Key16x16(const uint16_t* d, const uint16_t* s,
                                                        __m256i k) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    return _mm256_blendv_epi8(sv, dv, _mm256_cmpeq_epi16(sv, k));
}

__attribute__((target("avx2"))) inline __m256i Key32x8(const uint32_t* d, const uint32_t* s,
                                                       __m256i k, __m256i colour) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    return _mm256_blendv_epi8(sv, dv, _mm256_cmpeq_epi32(_mm256_and_si256(sv, colour), k));
}

__attribute__((target("avx2"))) inline void Store256(void* d, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
}

}  // namespace

void KeyRect16Sse2(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                   size_t h, uint16_t key) {
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint16_t*>(dst);
        const auto* s = reinterpret_cast<const uint16_t*>(src);
        if (w >= 8)
            KeyRow16x8(d, s, w, k);
        else
            KeyShort16(d, s, w, key, k);
    }
}

__attribute__((target("avx2"))) void KeyRect16Avx2(uint8_t* dst, size_t dstPitch, const uint8_t* src,
                                                   size_t srcPitch, size_t w, size_t h, uint16_t key) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    const __m128i k128 = _mm_set1_epi16(static_cast<short>(key));
    if (w < 16) {
        for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
            auto* d = reinterpret_cast<uint16_t*>(dst);
            const auto* s = reinterpret_cast<const uint16_t*>(src);
            if (w >= 8)
                KeyRow16x8(d, s, w, k128);
            else
                KeyShort16(d, s, w, key, k128);
        }
        return;
    }
    const bool ragged = w % 16 != 0;  // whole vectors alone miss the row's end
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint16_t*>(dst);
        const auto* s = reinterpret_cast<const uint16_t*>(src);
        const __m256i tail = ragged ? Key16x16(d + w - 16, s + w - 16, k) : __m256i{};
        size_t i = 0;
        for (; i + 32 <= w; i += 32) {
            const __m256i a = Key16x16(d + i, s + i, k), b = Key16x16(d + i + 16, s + i + 16, k);
            Store256(d + i, a);
            Store256(d + i + 16, b);
        }
        if (i + 16 <= w) Store256(d + i, Key16x16(d + i, s + i, k));
        if (ragged) Store256(d + w - 16, tail);
    }
}

void KeyRect32Sse2(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                   size_t h, uint32_t key) {
    key &= 0xFFFFFF;
    const __m128i k = _mm_set1_epi32(static_cast<int>(key));
    const __m128i colour = _mm_set1_epi32(0xFFFFFF);
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint32_t*>(dst);
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        if (w >= 4)
            KeyRow32x4(d, s, w, k, colour);
        else
            KeyShort32(d, s, w, key, k, colour);
    }
}

__attribute__((target("avx2"))) void KeyRect32Avx2(uint8_t* dst, size_t dstPitch, const uint8_t* src,
                                                   size_t srcPitch, size_t w, size_t h, uint32_t key) {
    key &= 0xFFFFFF;
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i colour = _mm256_set1_epi32(0xFFFFFF);
    const __m128i k128 = _mm_set1_epi32(static_cast<int>(key));
    const __m128i colour128 = _mm_set1_epi32(0xFFFFFF);
    if (w < 8) {
        for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
            auto* d = reinterpret_cast<uint32_t*>(dst);
            const auto* s = reinterpret_cast<const uint32_t*>(src);
            if (w >= 4)
                KeyRow32x4(d, s, w, k128, colour128);
            else
                KeyShort32(d, s, w, key, k128, colour128);
        }
        return;
    }
    const bool ragged = w % 8 != 0;
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint32_t*>(dst);
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        const __m256i tail = ragged ? Key32x8(d + w - 8, s + w - 8, k, colour) : __m256i{};
        size_t i = 0;
        for (; i + 16 <= w; i += 16) {
            const __m256i a = Key32x8(d + i, s + i, k, colour), b = Key32x8(d + i + 8, s + i + 8, k, colour);
            Store256(d + i, a);
            Store256(d + i + 8, b);
        }
        if (i + 8 <= w) Store256(d + i, Key32x8(d + i, s + i, k, colour));
        if (ragged) Store256(d + w - 8, tail);
    }
}

void Fill16Sse2(uint16_t* dst, size_t n, uint16_t value) {
    const __m128i v = _mm_set1_epi16(static_cast<short>(value));
    size_t i = 0;
    // Reach a 16-byte boundary first (rows are aligned, sub-rectangles need not be).
    while (i < n && (reinterpret_cast<uintptr_t>(dst + i) & 15)) dst[i++] = value;
    for (; i + 32 <= n; i += 32) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_store_si128(p, v);
        _mm_store_si128(p + 1, v);
        _mm_store_si128(p + 2, v);
        _mm_store_si128(p + 3, v);
    }
    for (; i + 8 <= n; i += 8) _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), v);
    for (; i < n; ++i) dst[i] = value;
}

__attribute__((target("avx2"))) void Fill16Avx2(uint16_t* dst, size_t n, uint16_t value) {
    const __m256i v = _mm256_set1_epi16(static_cast<short>(value));
    size_t i = 0;
    while (i < n && (reinterpret_cast<uintptr_t>(dst + i) & 31)) dst[i++] = value;
    for (; i + 64 <= n; i += 64) {
        auto* p = reinterpret_cast<__m256i*>(dst + i);
        _mm256_store_si256(p, v);
        _mm256_store_si256(p + 1, v);
        _mm256_store_si256(p + 2, v);
        _mm256_store_si256(p + 3, v);
    }
    for (; i + 16 <= n; i += 16) _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), v);
    for (; i < n; ++i) dst[i] = value;
}

void Fill32Sse2(uint32_t* dst, size_t n, uint32_t value) {
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    size_t i = 0;
    while (i < n && (reinterpret_cast<uintptr_t>(dst + i) & 15)) dst[i++] = value;
    for (; i + 16 <= n; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_store_si128(p, v);
        _mm_store_si128(p + 1, v);
        _mm_store_si128(p + 2, v);
        _mm_store_si128(p + 3, v);
    }
    for (; i + 4 <= n; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), v);
    for (; i < n; ++i) dst[i] = value;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#else  // no x86: the references stand in for the vector paths

void KeyRect16Sse2(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint16_t k) {
    KeyRect16Scalar(d, dp, s, sp, w, h, k);
}
void KeyRect16Avx2(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint16_t k) {
    KeyRect16Scalar(d, dp, s, sp, w, h, k);
}
void KeyRect32Sse2(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint32_t k) {
    KeyRect32Scalar(d, dp, s, sp, w, h, k);
}
void KeyRect32Avx2(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint32_t k) {
    KeyRect32Scalar(d, dp, s, sp, w, h, k);
}
void Fill16Sse2(uint16_t* d, size_t n, uint16_t v) { Fill16Scalar(d, n, v); }
void Fill16Avx2(uint16_t* d, size_t n, uint16_t v) { Fill16Scalar(d, n, v); }
void Fill32Sse2(uint32_t* d, size_t n, uint32_t v) { Fill32Scalar(d, n, v); }
bool HasAvx2() { return false; }

#endif

KeyRect16Fn KeyRect16() {
    static const KeyRect16Fn fn = HasAvx2() ? KeyRect16Avx2 : KeyRect16Sse2;
    return fn;
}
KeyRect32Fn KeyRect32() {
    static const KeyRect32Fn fn = HasAvx2() ? KeyRect32Avx2 : KeyRect32Sse2;
    return fn;
}
Fill16Fn Fill16() { return HasAvx2() ? Fill16Avx2 : Fill16Sse2; }
Fill32Fn Fill32() { return Fill32Sse2; }

}  // namespace platform::blit
