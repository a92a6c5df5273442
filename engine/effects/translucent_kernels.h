// Row kernels of the translucent effects. Each operation has a scalar
// reference that follows the pixel rule literally and faster kernels that
// tests compare with it bit for bit. Every kernel skips source pixels of
// value 0 (the vector kernels write the destination's own value back there).
#pragma once
#include <cstddef>
#include <cstdint>

namespace oxDraw::translucent {

// ---- half mix: d = ((s >> 1) & half) + ((d >> 1) & half) ----
using HalfRowFn = void (*)(const uint16_t* s, uint16_t* d, size_t n, uint16_t halfMask);
void HalfRowScalar(const uint16_t* s, uint16_t* d, size_t n, uint16_t halfMask);

// ---- cross-fade by level index L = 31 - level, one per channel ----
// Reference: table split of both pixels, one cross-fade lookup per channel.
void FadeRowTable(const uint16_t* s, uint16_t* d, size_t n, const int levelIndex[3]);
// The same entry computed in place, for the two 16-bit layouts: per 5-bit
// channel max(s - L, 0) + max(d - (31 - L), 0), two saturating subtractions
// and an add that cannot carry out of the channel.
struct FadeSetup {
    uint16_t channel[3];     // the channel's 5-bit field (31 << 5-bit shift)
    uint16_t sourceLoss[3];  // L placed
    uint16_t destLoss[3];    // 31 - L placed
    bool topBitZero;         // 5-5-5: a pixel with bit 15 set splits to 0, 0, 0
};
// False when the layout is neither 5-6-5 nor 5-5-5 (only the table serves).
bool MakeFadeSetup(const uint32_t mask[3], const int levelIndex[3], FadeSetup* setup);
using FadeRowFn = void (*)(const uint16_t* s, uint16_t* d, size_t n, const FadeSetup& setup);
void FadeRowScalar(const uint16_t* s, uint16_t* d, size_t n, const FadeSetup& setup);

// ---- opacity mix: c = trunc(s_c x a_c + d_c x w_c) per native channel ----
struct AlphaMix {
    float a[3], w[3];   // opacity and its weight 1 - a, single precision
    uint32_t shift[3];  // channel shift
    uint32_t max[3];    // channel maximum, 31 or 63
};
// Reference: the double-precision rule per pixel.
void AlphaRowDirect(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& mix);
// The rule tabulated once per opacity: one placed result per (s_c, d_c).
struct AlphaTable {
    // channel c's entry for (s_c, d_c) at s_c * (max + 1) + d_c
    uint16_t entry[3][64 * 64];
};
void BuildAlphaTable(const AlphaMix& mix, AlphaTable* table);
void AlphaRowTable(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& mix, const AlphaTable& table);
// The rule in double precision, four channel values per instruction.
void AlphaRowAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& mix);

// The rule as an integer sum: trunc(s_c x a_c + d_c x w_c) =
// (s_c x A_c + d_c x B_c) >> 26 in 32 bits, with A_c and B_c near a_c x 2^26
// and w_c x 2^26.
struct AlphaInt {
    uint32_t A[3], B[3];
    uint32_t shift[3];  // channel shift
    uint32_t max[3];    // channel maximum, 31 or 63
};
// True when the integer sum gives the rule for every pair of channel values.
// Where a_c x 2^26 and w_c x 2^26 are whole numbers (every opacity from 1/8
// to 7/8, and 0 and 1) that holds by construction: both products and their
// double sum are then exact multiples of 2^-26. Otherwise, with search set,
// the nearest whole numbers are tried and kept only when they give the rule
// for all pairs; without it the answer is false.
bool MakeAlphaInt(const AlphaMix& mix, bool search, AlphaInt* rule);
void AlphaRowInt(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& rule);
void AlphaRowIntAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& rule);
// The same sum from two 16-bit multiply-adds per half of each weight.
void AlphaRowIntSse2(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& rule);
// The integer sum with its own weights for every pixel of the row: pixel i
// takes A[ch][i x step] and B[ch][i x step] (each pair one that AlphaRowInt
// holds for; step 0 gives every pixel the first pair); shift and max as in
// AlphaInt.
struct AlphaLanes {
    const uint32_t* A[3];
    const uint32_t* B[3];
    uint32_t shift[3], max[3];
    size_t step;  // 1, or 0 for one pair for the whole row
};
void AlphaRowLanes(const uint16_t* s, uint16_t* d, size_t n, const AlphaLanes& lanes);
void AlphaRowLanesAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaLanes& lanes);

// The vector half mix and cross-fade, one body compiled per instruction set;
// each takes the same arguments as its scalar form.
#define OX_TRANSLUCENT_KERNELS                                                      \
    void HalfRow(const uint16_t* s, uint16_t* d, size_t n, uint16_t halfMask);      \
    void FadeRow(const uint16_t* s, uint16_t* d, size_t n, const FadeSetup& setup);
namespace sse2 {
OX_TRANSLUCENT_KERNELS
}
namespace avx2 {
OX_TRANSLUCENT_KERNELS
}
#undef OX_TRANSLUCENT_KERNELS

// The kernels in use: the form of platform::cpu::Level().
HalfRowFn HalfRow();
FadeRowFn FadeRow();
using AlphaIntRowFn = void (*)(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& rule);
AlphaIntRowFn AlphaIntRow();

}  // namespace oxDraw::translucent
