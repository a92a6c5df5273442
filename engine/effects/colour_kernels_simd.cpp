// The vector colour kernels: one body (colour_kernels_body.inc) compiled for
// SSE2, always there on x86-64, and for AVX2, chosen at run time.
#include "engine/effects/colour_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace oxDraw::colour {

namespace sse2 {
using V = __m128i;
using Count = __m128i;
// A 128-bit register holds eight 16-bit pixels.
constexpr size_t kLanes = 8;
// The unaligned form, because a row may start at any pixel. It always reads eight whole pixels, so
// all eight must lie inside the row.
inline V Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Only the low 16 bits of x are kept. The cast to short leaves the bit pattern alone, so a mask
// such as 0xF800 arrives intact.
inline V Set1(uint32_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
inline V Zero() { return _mm_setzero_si128(); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
// max(a - b, 0) per unsigned lane. It also works on a field left at its own shift, provided the
// lane holds nothing else: (3 << 11) - (5 << 11) gives 0 instead of wrapping.
inline V SubSat(V a, V b) { return _mm_subs_epu16(a, b); }
// The upper half of the unsigned 32-bit product, (a x b) >> 16, so multipliers up to 65535 are
// usable: 31 x 32768 gives 15.
inline V MulHi(V a, V b) { return _mm_mulhi_epu16(a, b); }
// The shifts take one count for all lanes from the register's low 64 bits, and the upper bits are
// zeroed here. A count of 16 or more clears every lane.
inline Count MakeCount(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
inline V Srl(V v, Count n) { return _mm_srl_epi16(v, n); }
inline V Sll(V v, Count n) { return _mm_sll_epi16(v, n); }
inline V CmpEq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
// Every mask lane must be all ones or all zeros, as CmpEq yields. This form picks bit by bit and
// the AVX2 one byte by byte, so they agree only on such masks.
inline V Select(V mask, V yes, V no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
// Clears the whole lane, not just the bit, where bit 15 is set. The arithmetic shift spreads that
// bit over the lane, and the and-not then drops it: 0x8001 becomes 0, while 0x7FFF stays.
inline V TopBitClear(V v) { return _mm_andnot_si128(_mm_srai_epi16(v, 15), v); }
inline V Reverse(V v) {
    // Each half is turned round by itself and then the halves change places: 0 1 2 3 4 5 6 7
    // becomes 3 2 1 0 7 6 5 4, then 7 6 5 4 3 2 1 0.
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}
#include "engine/effects/colour_kernels_body.inc"
}  // namespace sse2

namespace {
// The block's own prefix in three shifted adds, plus the total carried from
// the blocks before it; the new carry is its last lane in every lane.
inline __m128i PrefixBlock(__m128i v, __m128i* carry) {
    // The shifts count bytes, so they move by one, two and four lanes. Eight ones become 1 2 2 2 2
    // 2 2 2, then 1 2 3 4 4 4 4 4, then 1 to 8.
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
    // The carry joins only after the shifted adds; put in earlier it would be counted several
    // times over.
    v = _mm_add_epi16(v, *carry);
    // Copies lane 7 over the upper half, which the unpack then doubles into the lower half. Sums
    // wrap modulo 2^16, and so does the carry.
    const __m128i last = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
    *carry = _mm_unpackhi_epi64(last, last);
    return v;
}
}  // namespace

// Eight running sums of each of the three rows at a time, the three carry
// chains side by side.
void PrefixSums3Sse2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) {
    // One carry per row, zero because nothing precedes the first block.
    __m128i carry[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    size_t x = 0;
    for (; x + 8 <= n; x += 8)
        for (int ch = 0; ch < 3; ++ch) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[ch] + x));
            // Stored one element further on, since out[x + 1] includes in[x]. Each output row
            // therefore needs n + 1 entries and must not overlap its input, or the store would
            // overwrite in[x + 8] before it is read.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[ch] + x + 1), PrefixBlock(v, &carry[ch]));
        }
    for (int ch = 0; ch < 3; ++ch) {
        // Must precede the read of out[ch][x]: with n below 8 no block has run, x is 0 and this
        // zero is the starting sum. With n = 20, x is 16 and out[16] comes from the second block.
        out[ch][0] = 0;
        uint16_t sum = out[ch][x];
        for (size_t i = x; i < n; ++i) out[ch][i + 1] = sum = static_cast<uint16_t>(sum + in[ch][i]);
    }
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
using V = __m256i;
using Count = __m128i;
// Sixteen pixels to a register. The functions of this namespace are compiled with AVX2 enabled, so
// they may run only on a processor that has it.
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
// The 256-bit shifts also read their count from a 128-bit register, hence the narrower Count type.
inline Count MakeCount(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
inline V Srl(V v, Count n) { return _mm256_srl_epi16(v, n); }
inline V Sll(V v, Count n) { return _mm256_sll_epi16(v, n); }
inline V CmpEq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
// The blend looks at the top bit of each mask byte, which is enough for lanes that are all ones or
// all zeros.
inline V Select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
inline V TopBitClear(V v) { return _mm256_andnot_si256(_mm256_srai_epi16(v, 15), v); }
inline V Reverse(V v) {
    // The byte shuffle cannot cross the 128-bit halves, so the pattern is given twice and reverses
    // eight pixels in each. Index pairs such as 14, 15 keep the two bytes of a pixel in order.
    const __m256i pairs = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10,
                                           11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    // Swaps the two halves to complete the reversal of all sixteen pixels.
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
// One row after another, with the same n + 1 entries per output row as the vector form.
void PrefixSums3Sse2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) {
    for (int ch = 0; ch < 3; ++ch) PrefixSumsScalar(in[ch], out[ch], n);
}
// Defines the whole set by forwarding to the scalar forms. It is expanded in both namespaces, so
// code naming either set still links and gets equal results.
#define OX_SCALAR_KERNELS                                                                                          \
    void AddRow(const uint16_t* s, uint16_t* d, size_t n, const AddSetup& a) { AddRowScalar(s, d, n, a); }        \
    void SubtractRow(const uint16_t* s, uint16_t* d, size_t n, const Layout5& l) { SubtractRowScalar(s, d, n, l); } \
    void BrightRow(const uint16_t* s, uint16_t* d, size_t n, const BrightSetup& b) { BrightRowScalar(s, d, n, b); } \
    void GreyRow(const uint16_t* s, uint16_t* d, size_t n, const Layout5& l) { GreyRowScalar(s, d, n, l); }       \
    void ChannelsRow(const uint16_t* s, uint16_t* d, size_t n, uint16_t m) { ChannelsRowScalar(s, d, n, m); }     \
    void FadeRowLanes(const uint16_t* s, uint16_t* d, size_t n, const FadeLanes& f) { FadeRowLanesScalar(s, d, n, f); } \
    void ShadeRow(const uint16_t* s, uint16_t* d, size_t n, const ShadeSetup& z) { ShadeRowScalar(s, d, n, z); }  \
    void MirrorRow(const uint16_t* s, uint16_t* d, size_t n, bool r) { MirrorRowScalar(s, d, n, r); }             \
    void SmoothRow(const SmoothRows& rows, size_t n, const Layout5& l) { SmoothRowScalar(rows, n, l); }           \
    void Blur2Row(const uint16_t* a, const uint16_t* b, const uint16_t* s, uint16_t* d, size_t w,                 \
                  const Layout5& l) {                                                                              \
        Blur2RowScalar(a, b, s, d, w, l);                                                                          \
    }                                                                                                              \
    void ColumnSums(const uint16_t* add, const uint16_t* sub, uint16_t* const col[3], size_t w, const Layout5& l) { \
        ColumnSumsScalar(add, sub, col, w, l);                                                                     \
    }                                                                                                              \
    void BlurWindows(const uint16_t* const prefix[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,     \
                     const BlurDivide& z, const Layout5& l) {                                                      \
        BlurWindowsScalar(prefix, s, d, count, nx, z, l);                                                          \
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
