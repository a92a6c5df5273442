// The vector colour kernels: one body (colour_kernels_body.inc) compiled for
// SSE2, always there on x86-64, and for AVX2, chosen by platform::cpu::Level().
#include "engine/effects/colour_kernels.h"

#include "engine/effects/simd_lanes.h"

namespace oxDraw::colour {

// Where the build has not a set's vectors: the scalar forms under its names.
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
    }                                                                                                              \
    void BlurWindowsDirect(const uint16_t* const col[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,  \
                           const BlurDivide& z, const Layout5& l) {                                                \
        BlurWindowsDirectScalar(col, s, d, count, nx, z, l);                                                       \
    }
#define OX_LANES_BODY "engine/effects/colour_kernels_body.inc"
#include "engine/effects/simd_bodies.inc"

#if OX_SSE2_INTRINSICS

namespace {
// The running sums from column x on, the first x done; out[ch][0] := 0.
void FinishPrefixSums(const uint16_t* const in[3], uint16_t* const out[3], size_t x, size_t n) {
    for (int ch = 0; ch < 3; ++ch) {
        out[ch][0] = 0;
        uint16_t sum = out[ch][x];
        for (size_t i = x; i < n; ++i) out[ch][i + 1] = sum = static_cast<uint16_t>(sum + in[ch][i]);
    }
}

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
    __m128i carry[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    size_t x = 0;
    for (; x + 8 <= n; x += 8)
        for (int ch = 0; ch < 3; ++ch) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[ch] + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[ch] + x + 1), PrefixBlock(v, &carry[ch]));
        }
    FinishPrefixSums(in, out, x, n);
}

#if OX_AVX2_INTRINSICS
OX_TARGET_AVX2_BEGIN
namespace {
// The same for sixteen: each half's own prefix, the low half's total added
// to the high half, then the carry; the new carry is the last lane in every
// lane.
inline __m256i PrefixBlock16(__m256i v, __m256i* carry) {
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
    const __m256i top = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i halfTotals = _mm256_unpackhi_epi64(top, top);  // each half's last lane in all its lanes
    v = _mm256_add_epi16(v, _mm256_permute2x128_si256(halfTotals, halfTotals, 0x08));
    v = _mm256_add_epi16(v, *carry);
    const __m256i last = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i lasts = _mm256_unpackhi_epi64(last, last);
    *carry = _mm256_permute2x128_si256(lasts, lasts, 0x11);
    return v;
}
}  // namespace

void PrefixSums3Avx2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) {
    __m256i carry[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    size_t x = 0;
    for (; x + 16 <= n; x += 16)
        for (int ch = 0; ch < 3; ++ch) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in[ch] + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[ch] + x + 1), PrefixBlock16(v, &carry[ch]));
        }
    FinishPrefixSums(in, out, x, n);
}
OX_TARGET_AVX2_END
#else
void PrefixSums3Avx2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) { PrefixSums3Sse2(in, out, n); }
#endif

#else

void PrefixSums3Sse2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) { PrefixSums3Scalar(in, out, n); }
void PrefixSums3Avx2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) { PrefixSums3Scalar(in, out, n); }

#endif

}  // namespace oxDraw::colour
