// The blitter's row kernels: a scalar reference for each, and branch-free
// select loops over SSE2 (always there on x86-64) and AVX2, one body compiled
// for each, and masked stores over AVX-512, chosen by cpu::Level(). A keyed
// copy compares every source pixel with the key and keeps the destination
// where they are equal, so transparent runs of any shape cost the same as
// opaque ones.
#include "platform/pixels/blit_kernels.h"

#include <cstring>

#include "platform/cpu.h"

#if OX_SSE2_INTRINSICS
#include <immintrin.h>
#endif

namespace platform::blit {

void KeyRect16Scalar(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                     size_t h, uint16_t key) {
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint16_t*>(dst);
        const auto* s = reinterpret_cast<const uint16_t*>(src);
        OX_KEEP_SCALAR_ON_WASM  // vectorised there it took 1.15 times as long (web bench)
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
        OX_KEEP_SCALAR_ON_WASM  // vectorised there it took 1.15 times as long (web bench)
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

void StringCopy(uint8_t* dst, const uint8_t* src, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
#else
    std::memcpy(dst, src, n);
#endif
}

// Measured on 960 KB (an 800 x 600 screen of 16-bit pixels) here: glibc's
// memcpy and the string copy 12.7 us, on Linux and under Wine alike; the
// Windows build's memcpy under Wine, and a 32-byte vector loop, 15.6 us.
// Below a few KB the library's copy does as well.
void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__GLIBC__)
    static const bool strings = cpu::FastStringCopy();
    if (n >= kStringCopyFrom && strings) {
        StringCopy(dst, src, n);
        return;
    }
#endif
    std::memcpy(dst, src, n);
}

#if OX_SSE2_INTRINSICS
namespace sse2 {
using V = __m128i;
constexpr size_t kBytes = 16;
inline V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline void StoreAligned(void* p, V v) { _mm_store_si128(static_cast<__m128i*>(p), v); }
inline V Set1x16(uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
inline V Set1x32(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V CmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
inline V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
inline V Select(V mask, V yes, V no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }

// Rows narrower than a vector: two half vectors (head and tail, overlapping
// where the row is not two halves wide), else pixel by pixel.
inline V LoadHalf(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void StoreHalf(void* p, V v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }

[[gnu::always_inline]] inline void KeyNarrow16(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h,
                        uint16_t key) {
    const V k = Set1x16(key);
    auto half = [k](const uint16_t* d, const uint16_t* s) {
        const V sv = LoadHalf(s);
        return Select(CmpEq16(sv, k), LoadHalf(d), sv);
    };
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint16_t*>(dst);
        const auto* s = reinterpret_cast<const uint16_t*>(src);
        if (w >= 4) {
            const V head = half(d, s), tail = half(d + w - 4, s + w - 4);
            StoreHalf(d, head);
            StoreHalf(d + w - 4, tail);
            continue;
        }
        for (size_t i = 0; i < w; ++i)
            if (s[i] != key) d[i] = s[i];
    }
}

// The key already masked to its colour bits.
[[gnu::always_inline]] inline void KeyNarrow32(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h,
                        uint32_t key) {
    const V k = Set1x32(key), colour = Set1x32(0xFFFFFF);
    auto half = [k, colour](const uint32_t* d, const uint32_t* s) {
        const V sv = LoadHalf(s);
        return Select(CmpEq32(And(sv, colour), k), LoadHalf(d), sv);
    };
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<uint32_t*>(dst);
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        if (w >= 2) {
            const V head = half(d, s), tail = half(d + w - 2, s + w - 2);
            StoreHalf(d, head);
            StoreHalf(d + w - 2, tail);
        } else if (w == 1 && (s[0] & 0xFFFFFF) != key) {
            d[0] = s[0];
        }
    }
}

#include "platform/pixels/blit_kernels_body.inc"
}  // namespace sse2
#endif

#if OX_AVX2_INTRINSICS
OX_TARGET_AVX2_BEGIN
namespace avx2 {
using V = __m256i;
constexpr size_t kBytes = 32;
inline V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline void StoreAligned(void* p, V v) { _mm256_store_si256(static_cast<__m256i*>(p), v); }
inline V Set1x16(uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
inline V Set1x32(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V CmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
inline V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
inline V Select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
// Rows narrower than a 32-byte vector take the 16-byte rows.
inline void KeyNarrow16(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint16_t k) {
    sse2::KeyRows16(d, dp, s, sp, w, h, k);
}
inline void KeyNarrow32(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint32_t k) {
    sse2::KeyRows32(d, dp, s, sp, w, h, k);
}
#include "platform/pixels/blit_kernels_body.inc"
}  // namespace avx2
OX_TARGET_AVX2_END

// AVX-512 keys by storing through a mask of the pixels that differ from the
// key: the destination is never read and transparent pixels are never
// written. A row's last part vector loads and stores through the mask of the
// lanes left (masked-off lanes neither fault nor store), so no row is too
// narrow and no pixel is done twice.
OX_TARGET_AVX512_BEGIN
namespace avx512 {

struct Lanes16 {
    using P = uint16_t;
    using M = __mmask32;
    static constexpr size_t kLanes = 32;
    static __m512i Key(uint16_t key) { return _mm512_set1_epi16(static_cast<short>(key)); }
    static M Opaque(M lanes, __m512i v, __m512i key) { return _mm512_mask_cmpneq_epi16_mask(lanes, v, key); }
    static __m512i LoadPart(M lanes, const P* s) { return _mm512_maskz_loadu_epi16(lanes, s); }
    static void Store(P* d, M opaque, __m512i v) { _mm512_mask_storeu_epi16(d, opaque, v); }
};

// 32-bit pixels compare their colour bits only (the key already masked).
struct Lanes32 {
    using P = uint32_t;
    using M = __mmask16;
    static constexpr size_t kLanes = 16;
    static __m512i Key(uint32_t key) { return _mm512_set1_epi32(static_cast<int>(key)); }
    static M Opaque(M lanes, __m512i v, __m512i key) {
        return _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_and_si512(v, _mm512_set1_epi32(0xFFFFFF)), key);
    }
    static __m512i LoadPart(M lanes, const P* s) { return _mm512_maskz_loadu_epi32(lanes, s); }
    static void Store(P* d, M opaque, __m512i v) { _mm512_mask_storeu_epi32(d, opaque, v); }
};

template <class L>
[[gnu::always_inline]] inline void KeyRows(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch,
                                           size_t w, size_t h, typename L::P key) {
    using P = typename L::P;
    using M = typename L::M;
    constexpr size_t n = L::kLanes;
    constexpr M all = static_cast<M>(~M{0});
    const __m512i k = L::Key(key);
    const size_t whole = w - w % n;
    const M last = static_cast<M>((uint64_t{1} << (w % n)) - 1);
    for (size_t y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        auto* d = reinterpret_cast<P*>(dst);
        const auto* s = reinterpret_cast<const P*>(src);
        size_t i = 0;
        for (; i + 2 * n <= whole; i += 2 * n) {
            const __m512i a = _mm512_loadu_si512(s + i), b = _mm512_loadu_si512(s + i + n);
            L::Store(d + i, L::Opaque(all, a, k), a);
            L::Store(d + i + n, L::Opaque(all, b, k), b);
        }
        if (i < whole) {
            const __m512i a = _mm512_loadu_si512(s + i);
            L::Store(d + i, L::Opaque(all, a, k), a);
        }
        if (last) {
            const __m512i a = L::LoadPart(last, s + whole);
            L::Store(d + whole, L::Opaque(last, a, k), a);
        }
    }
}

// Rows of under 8 bytes go pixel by pixel: a masked vector costs more than
// comparing and storing one to three pixels.
void KeyRect16(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h,
               uint16_t key) {
    if (w < 4) return KeyRect16Scalar(dst, dstPitch, src, srcPitch, w, h, key);
    KeyRows<Lanes16>(dst, dstPitch, src, srcPitch, w, h, key);
}
void KeyRect32(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h,
               uint32_t key) {
    if (w < 2) return KeyRect32Scalar(dst, dstPitch, src, srcPitch, w, h, key);
    KeyRows<Lanes32>(dst, dstPitch, src, srcPitch, w, h, key & 0xFFFFFF);
}

}  // namespace avx512
OX_TARGET_AVX512_END
#endif

// Where the build has not a set: the references stand in for its vector paths.

#define OX_SCALAR_KERNELS                                                                                  \
    void KeyRect16(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint16_t k) {  \
        KeyRect16Scalar(d, dp, s, sp, w, h, k);                                                            \
    }                                                                                                      \
    void KeyRect32(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint32_t k) {  \
        KeyRect32Scalar(d, dp, s, sp, w, h, k);                                                            \
    }                                                                                                      \
    void Fill16(uint16_t* d, size_t n, uint16_t v) { Fill16Scalar(d, n, v); }                              \
    void Fill32(uint32_t* d, size_t n, uint32_t v) { Fill32Scalar(d, n, v); }
#if !OX_SSE2_INTRINSICS
namespace sse2 {
OX_SCALAR_KERNELS
}
#endif
#if !OX_AVX2_INTRINSICS
namespace avx2 {
OX_SCALAR_KERNELS
}
namespace avx512 {
void KeyRect16(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint16_t k) {
    KeyRect16Scalar(d, dp, s, sp, w, h, k);
}
void KeyRect32(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t w, size_t h, uint32_t k) {
    KeyRect32Scalar(d, dp, s, sp, w, h, k);
}
}  // namespace avx512
#endif
#undef OX_SCALAR_KERNELS

KeyRect16Fn KeyRect16() {
    return cpu::Choose<KeyRect16Fn>(KeyRect16Scalar, sse2::KeyRect16, avx2::KeyRect16, avx512::KeyRect16);
}
KeyRect32Fn KeyRect32() {
    return cpu::Choose<KeyRect32Fn>(KeyRect32Scalar, sse2::KeyRect32, avx2::KeyRect32, avx512::KeyRect32);
}
Fill16Fn Fill16() { return cpu::Choose<Fill16Fn>(Fill16Scalar, sse2::Fill16, avx2::Fill16); }
Fill32Fn Fill32() { return cpu::Choose<Fill32Fn>(Fill32Scalar, sse2::Fill32, avx2::Fill32); }

}  // namespace platform::blit
