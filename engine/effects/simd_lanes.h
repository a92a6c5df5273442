// The vector vocabulary the kernel bodies are written in, once per
// instruction set: namespace lanes::sse2 (eight 16-bit lanes, always there
// on x86-64, and on wasm with 128-bit vectors) and lanes::avx2 (sixteen,
// x86 only; compiled for AVX2, run only where platform::cpu::Level() says
// so). A family compiles its body once in each of its own sse2 and avx2
// namespaces with the matching set in scope (simd_bodies.inc), so that both
// copies do the same lane operations in the same order.
//
// 16-bit lanes: V, kLanes, Load, Store, LoadBytes (kLanes bytes widened),
// Set1, Zero, And, Or, AndNot(a, b) = ~a & b, Add, Sub, SubSat, MulHi, Min,
// CmpEq, CmpGt, Select(mask, yes, no), TopBitClear, Reverse, Count,
// MakeCount, Srl, Sll (by a Count), Srli<k>, Slli<k>.
// 32-bit lanes: kLanes32, Load16To32 (kLanes32 pixels widened), Store32,
// Set1x32, Add32, Slli32<k>, Srai32<k>, Srl32 (by a Count).
// Between the two: InterleaveLo/InterleaveHi (16-bit lanes of a and b
// alternating, the low or high half of each 128-bit block), MulAddPairs (each
// 32-bit lane: the signed products of its two 16-bit halves by b's, summed),
// PackS32 (32-bit lanes to 16, signed saturation, a's block before b's in
// each 128-bit block: the inverse of the two Interleaves).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/cpu.h"

#if OX_SSE2_INTRINSICS
#include <immintrin.h>

namespace oxDraw::lanes {

namespace sse2 {
using V = __m128i;
using Count = __m128i;
constexpr size_t kLanes = 8;
constexpr size_t kLanes32 = 4;
inline V Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline V LoadBytes(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline V Set1(uint32_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
inline V Zero() { return _mm_setzero_si128(); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
inline V SubSat(V a, V b) { return _mm_subs_epu16(a, b); }
inline V MulHi(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline V Min(V a, V b) { return _mm_min_epi16(a, b); }
inline Count MakeCount(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
inline V Srl(V v, Count n) { return _mm_srl_epi16(v, n); }
inline V Sll(V v, Count n) { return _mm_sll_epi16(v, n); }
template <int K>
inline V Srli(V v) { return _mm_srli_epi16(v, K); }
template <int K>
inline V Slli(V v) { return _mm_slli_epi16(v, K); }
inline V CmpEq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
inline V CmpGt(V a, V b) { return _mm_cmpgt_epi16(a, b); }
inline V Select(V mask, V yes, V no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
inline V TopBitClear(V v) { return _mm_andnot_si128(_mm_srai_epi16(v, 15), v); }
inline V Reverse(V v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}
inline V Load16To32(const uint16_t* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline void Store32(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline V Set1x32(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
inline V Add32(V a, V b) { return _mm_add_epi32(a, b); }
template <int K>
inline V Slli32(V v) { return _mm_slli_epi32(v, K); }
template <int K>
inline V Srai32(V v) { return _mm_srai_epi32(v, K); }
inline V Srl32(V v, Count n) { return _mm_srl_epi32(v, n); }
inline V InterleaveLo(V a, V b) { return _mm_unpacklo_epi16(a, b); }
inline V InterleaveHi(V a, V b) { return _mm_unpackhi_epi16(a, b); }
inline V MulAddPairs(V a, V b) { return _mm_madd_epi16(a, b); }
inline V PackS32(V a, V b) { return _mm_packs_epi32(a, b); }
}  // namespace sse2

#if OX_AVX2_INTRINSICS
OX_TARGET_AVX2_BEGIN
namespace avx2 {
using V = __m256i;
using Count = __m128i;
constexpr size_t kLanes = 16;
constexpr size_t kLanes32 = 8;
inline V Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline V LoadBytes(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline V Set1(uint32_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
inline V Zero() { return _mm256_setzero_si256(); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
inline V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
inline V Add(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
inline V SubSat(V a, V b) { return _mm256_subs_epu16(a, b); }
inline V MulHi(V a, V b) { return _mm256_mulhi_epu16(a, b); }
inline V Min(V a, V b) { return _mm256_min_epi16(a, b); }
inline Count MakeCount(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
inline V Srl(V v, Count n) { return _mm256_srl_epi16(v, n); }
inline V Sll(V v, Count n) { return _mm256_sll_epi16(v, n); }
template <int K>
inline V Srli(V v) { return _mm256_srli_epi16(v, K); }
template <int K>
inline V Slli(V v) { return _mm256_slli_epi16(v, K); }
inline V CmpEq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
inline V CmpGt(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
inline V Select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
inline V TopBitClear(V v) { return _mm256_andnot_si256(_mm256_srai_epi16(v, 15), v); }
inline V Reverse(V v) {
    const __m256i pairs = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10,
                                           11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, pairs), _MM_SHUFFLE(1, 0, 3, 2));
}
inline V Load16To32(const uint16_t* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline void Store32(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline V Set1x32(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
inline V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
template <int K>
inline V Slli32(V v) { return _mm256_slli_epi32(v, K); }
template <int K>
inline V Srai32(V v) { return _mm256_srai_epi32(v, K); }
inline V Srl32(V v, Count n) { return _mm256_srl_epi32(v, n); }
inline V InterleaveLo(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
inline V InterleaveHi(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
inline V MulAddPairs(V a, V b) { return _mm256_madd_epi16(a, b); }
inline V PackS32(V a, V b) { return _mm256_packs_epi32(a, b); }
}  // namespace avx2
OX_TARGET_AVX2_END
#endif

}  // namespace oxDraw::lanes

#endif
