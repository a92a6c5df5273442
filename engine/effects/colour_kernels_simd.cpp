// The vector colour kernels: one body (colour_kernels_body.inc) compiled for
// SSE2, always there on x86-64, and for AVX2, chosen by platform::cpu::Level().
#include "engine/effects/colour_kernels.h"

#include "engine/effects/simd_lanes.h"

namespace oxDraw::colour {

// Without x86 vectors: the scalar forms under the vector names.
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

#if defined(__x86_64__) || defined(__i386__)

namespace {
// The block's own prefix in three shifted adds, plus the total carried from
// the blocks before it; the new carry is its last lane in every lane.
inline __m128i PrefixBlock(__m128i v, __m128i* carry) {
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi16(v, *carry);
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
    for (int ch = 0; ch < 3; ++ch) {
        out[ch][0] = 0;
        uint16_t sum = out[ch][x];
        for (size_t i = x; i < n; ++i) out[ch][i + 1] = sum = static_cast<uint16_t>(sum + in[ch][i]);
    }
}

#else

void PrefixSums3Sse2(const uint16_t* const in[3], uint16_t* const out[3], size_t n) { PrefixSums3Scalar(in, out, n); }

#endif

}  // namespace oxDraw::colour
