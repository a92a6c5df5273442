// The blitter's row kernels: a scalar reference for each, and branch-free
// select loops over SSE2 (always there on x86-64) and AVX2 (checked at run
// time). A keyed copy compares every source pixel with the key and blends the
// destination back in where they are equal, so transparent runs of any shape
// cost the same as opaque ones.
#include "platform/common/blit_kernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set to 0 or 1 in both branches, so the `#if OX_X86` below has a defined value on every target.
#define OX_X86 1
#else
#define OX_X86 0
#endif

namespace platform::blit {

// The vector versions pass their leftover pixels here, so the rule for a transparent pixel has to
// be the same in all of them. Transparent pixels are neither read from nor written to in `dst`.
void KeyRow16Scalar(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key) {
    for (size_t i = 0; i < n; ++i)
        if (src[i] != key) dst[i] = src[i];
}

void KeyRow32Scalar(uint32_t* dst, const uint32_t* src, size_t n, uint32_t key) {
    // The top byte takes no part in the comparison, on either side, yet an opaque pixel is copied
    // with all 32 bits. With key 0x00FF00FF, a source of 0x80FF00FF is skipped, while 0x80123456
    // arrives whole.
    key &= 0xFFFFFF;
    for (size_t i = 0; i < n; ++i)
        if ((src[i] & 0xFFFFFF) != key) dst[i] = src[i];
}

// Pixels are three bytes, low byte first: key 0x123456 matches the bytes 56 34 12. One differing
// byte makes the pixel opaque. `n` counts pixels, not bytes.
void KeyRow24(uint8_t* dst, const uint8_t* src, size_t n, uint32_t key) {
    const uint8_t k0 = key & 0xFF, k1 = (key >> 8) & 0xFF, k2 = (key >> 16) & 0xFF;
    for (size_t i = 0; i < n; ++i, dst += 3, src += 3)
        if (src[0] != k0 || src[1] != k1 || src[2] != k2) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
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
    // Since 48 is a multiple of 3, each block starts on a whole pixel and so does the tail. For n
    // = 20 that is 60 bytes: one block of 48, then 12 bytes, the first four pixels of the pattern.
    size_t bytes = n * 3;
    while (bytes >= sizeof pattern) {
        std::memcpy(dst, pattern, sizeof pattern);
        dst += sizeof pattern;
        bytes -= sizeof pattern;
    }
    std::memcpy(dst, pattern, bytes);
}

#if OX_X86

// Unlike the scalar loop, this reads and rewrites `dst` under transparent pixels too, with the
// value just loaded. The whole row must therefore be readable, and nothing else may change it
// meanwhile.
void KeyRow16Sse2(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key) {
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    size_t i = 0;
    // Written as `i + 8 <= n` because `n - 8` would wrap round for rows shorter than 8. For n =
    // 21, two turns cover 16 pixels and the scalar loop does the last 5.
    for (; i + 8 <= n; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i keep = _mm_cmpeq_epi16(s, k);  // all ones where transparent
        // `andnot` inverts its first operand, so `keep` must come first: (keep & d) | (~keep & s).
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    KeyRow16Scalar(dst + i, src + i, n - i, key);
}

// The attribute allows AVX2 instructions in this function alone, whatever the rest of the build
// targets. It may run only where HasAvx2() is true.
__attribute__((target("avx2"))) void KeyRow16Avx2(uint16_t* dst, const uint16_t* src, size_t n,
                                                  uint16_t key) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    size_t i = 0;
    // Widths step down from here: for n = 61, one turn of 32, one of 16, then the SSE2 version
    // does 8 and the scalar loop 5.
    for (; i + 32 <= n; i += 32) {
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 16));
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i + 16));
        const __m256i m0 = _mm256_cmpeq_epi16(s0, k), m1 = _mm256_cmpeq_epi16(s1, k);
        // The blend takes its second operand where the top bit of a mask byte is set. The
        // comparison fills both bytes of a pixel alike, so no pixel is split.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s0, d0, m0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 16),
                            _mm256_blendv_epi8(s1, d1, m1));
    }
    for (; i + 16 <= n; i += 16) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i m = _mm256_cmpeq_epi16(s, k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s, d, m));
    }
    KeyRow16Sse2(dst + i, src + i, n - i, key);
}

void KeyRow32Sse2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t key) {
    // The key is cut to 24 bits like the source pixels; a key with a bit set in its top byte would
    // otherwise never match.
    const __m128i k = _mm_set1_epi32(static_cast<int>(key & 0xFFFFFF));
    const __m128i colour = _mm_set1_epi32(0xFFFFFF);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(s, colour), k);
        // Selects from the unmasked `s`, so the top byte of an opaque pixel survives.
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    KeyRow32Scalar(dst + i, src + i, n - i, key);
}

__attribute__((target("avx2"))) void KeyRow32Avx2(uint32_t* dst, const uint32_t* src, size_t n,
                                                  uint32_t key) {
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key & 0xFFFFFF));
    const __m256i colour = _mm256_set1_epi32(0xFFFFFF);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i m = _mm256_cmpeq_epi32(_mm256_and_si256(s, colour), k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s, d, m));
    }
    KeyRow32Sse2(dst + i, src + i, n - i, key);
}

void Fill16Sse2(uint16_t* dst, size_t n, uint16_t value) {
    const __m128i v = _mm_set1_epi16(static_cast<short>(value));
    size_t i = 0;
    // Reach a 16-byte boundary first (rows are aligned, sub-rectangles need not be).
    while (i < n && (reinterpret_cast<uintptr_t>(dst + i) & 15)) dst[i++] = value;
    // The stores here need 16-byte alignment and would fault without it. Each loop advances by
    // whole registers, so the boundary reached above holds to the end.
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

// Same scheme on a 32-byte boundary, which can take up to 15 single pixels to reach. From there,
// 100 pixels go as 64, then 16 twice, then 4 singly.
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

// With four-byte pixels at most three are written singly before the boundary; a turn of the main
// loop then covers 16 pixels, 64 bytes.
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
    // The processor is asked once, on the first call; later calls reuse the answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#else  // no x86: the references stand in for the vector paths

// Same names and signatures as the vector versions, so the selectors below compile unchanged.
void KeyRow16Sse2(uint16_t* d, const uint16_t* s, size_t n, uint16_t k) { KeyRow16Scalar(d, s, n, k); }
void KeyRow16Avx2(uint16_t* d, const uint16_t* s, size_t n, uint16_t k) { KeyRow16Scalar(d, s, n, k); }
void KeyRow32Sse2(uint32_t* d, const uint32_t* s, size_t n, uint32_t k) { KeyRow32Scalar(d, s, n, k); }
void KeyRow32Avx2(uint32_t* d, const uint32_t* s, size_t n, uint32_t k) { KeyRow32Scalar(d, s, n, k); }
void Fill16Sse2(uint16_t* d, size_t n, uint16_t v) { Fill16Scalar(d, n, v); }
void Fill16Avx2(uint16_t* d, size_t n, uint16_t v) { Fill16Scalar(d, n, v); }
void Fill32Sse2(uint32_t* d, size_t n, uint32_t v) { Fill32Scalar(d, n, v); }
bool HasAvx2() { return false; }

#endif

// The selectors are where the AVX2 check is made; the kernels do not repeat it. A caller can fetch
// the pointer once and use it for many rows.
KeyRow16Fn KeyRow16() { return HasAvx2() ? KeyRow16Avx2 : KeyRow16Sse2; }
KeyRow32Fn KeyRow32() { return HasAvx2() ? KeyRow32Avx2 : KeyRow32Sse2; }
Fill16Fn Fill16() { return HasAvx2() ? Fill16Avx2 : Fill16Sse2; }
// Makes no check: the 32-bit fill is the SSE2 one on every processor.
Fill32Fn Fill32() { return Fill32Sse2; }

}  // namespace platform::blit
