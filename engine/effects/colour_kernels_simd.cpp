// The vector colour kernels: one body (colour_kernels_body.inc) compiled for
// SSE2, always there on x86-64, and for AVX2, chosen at run time.
#include "engine/effects/colour_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace oxDraw::colour {

namespace sse2 {
using V = __m128i;
using Count = __m128i;
constexpr size_t kLanes = 8;
inline V Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline V Set1(uint32_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
inline V Zero() { return _mm_setzero_si128(); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
inline V SubSat(V a, V b) { return _mm_subs_epu16(a, b); }
inline V MulHi(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline Count MakeCount(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
inline V Srl(V v, Count n) { return _mm_srl_epi16(v, n); }
inline V Sll(V v, Count n) { return _mm_sll_epi16(v, n); }
inline V CmpEq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
inline V Select(V mask, V yes, V no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
inline V TopBitClear(V v) { return _mm_andnot_si128(_mm_srai_epi16(v, 15), v); }
inline V Reverse(V v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}
#include "engine/effects/colour_kernels_body.inc"
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
using V = __m256i;
using Count = __m128i;
constexpr size_t kLanes = 16;
inline V Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline V Set1(uint32_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
inline V Zero() { return _mm256_setzero_si256(); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
inline V Add(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
inline V SubSat(V a, V b) { return _mm256_subs_epu16(a, b); }
inline V MulHi(V a, V b) { return _mm256_mulhi_epu16(a, b); }
inline Count MakeCount(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
inline V Srl(V v, Count n) { return _mm256_srl_epi16(v, n); }
inline V Sll(V v, Count n) { return _mm256_sll_epi16(v, n); }
inline V CmpEq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
inline V Select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
inline V TopBitClear(V v) { return _mm256_andnot_si256(_mm256_srai_epi16(v, 15), v); }
inline V Reverse(V v) {
    const __m256i pairs = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10,
                                           11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, pairs), _MM_SHUFFLE(1, 0, 3, 2));
}
#include "engine/effects/colour_kernels_body.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace oxDraw::colour

#else  // no vector kernels: both sets are the scalar forms

namespace oxDraw::colour {
#define OX_SCALAR_KERNELS                                                                                          \
    void AddRow(const uint16_t* s, uint16_t* d, size_t n, const AddSetup& a) { AddRowScalar(s, d, n, a); }        \
    void SubtractRow(const uint16_t* s, uint16_t* d, size_t n, const Layout5& l) { SubtractRowScalar(s, d, n, l); } \
    void BrightRow(const uint16_t* s, uint16_t* d, size_t n, const BrightSetup& b) { BrightRowScalar(s, d, n, b); } \
    void GreyRow(const uint16_t* s, uint16_t* d, size_t n, const Layout5& l) { GreyRowScalar(s, d, n, l); }       \
    void ChannelsRow(const uint16_t* s, uint16_t* d, size_t n, uint16_t m) { ChannelsRowScalar(s, d, n, m); }     \
    void ShadeRow(const uint16_t* s, uint16_t* d, size_t n, const ShadeSetup& z) { ShadeRowScalar(s, d, n, z); }  \
    void MirrorRow(const uint16_t* s, uint16_t* d, size_t n, bool r) { MirrorRowScalar(s, d, n, r); }             \
    void SmoothRow(const SmoothRows& rows, size_t n, const Layout5& l) { SmoothRowScalar(rows, n, l); }           \
    void Blur2Row(const uint16_t* a, const uint16_t* b, const uint16_t* s, uint16_t* d, size_t w,                 \
                  const Layout5& l) {                                                                              \
        Blur2RowScalar(a, b, s, d, w, l);                                                                          \
    }                                                                                                              \
    void ColumnSums(const uint16_t* add, const uint16_t* sub, uint16_t* const col[3], size_t w, const Layout5& l) { \
        ColumnSumsScalar(add, sub, col, w, l);                                                                     \
    }
namespace sse2 {
OX_SCALAR_KERNELS
}
namespace avx2 {
OX_SCALAR_KERNELS
}
#undef OX_SCALAR_KERNELS
}  // namespace oxDraw::colour

#endif
