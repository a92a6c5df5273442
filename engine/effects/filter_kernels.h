// Pixel work of the glow and the back-buffer filters. Each has a reference
// that follows its rule literally (table splits, one pixel at a time) and a
// faster form that tests compare with it bit for bit. The faster forms split
// a 16-bit pixel into a 32-bit word with room above each 5-bit channel
// ("spread"), so that three channels add, average and saturate at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/effects/effect_frame.h"

namespace oxDraw::filters {

// The spread form of one 16-bit layout (5-6-5 or 5-5-5): blue at bit 0, red
// at its 5-bit shift, green 16 bits above its 5-bit shift.
struct Spread {
    uint32_t rbMask;    // red and blue fields of a pixel
    uint32_t gMask;     // green field of a pixel (5-bit shift)
    uint32_t fields;    // the three fields in spread form
    uint32_t carries;   // the bit above each field
    uint32_t unit[3];   // value 1 of red, green, blue in spread form
    uint32_t topBit;    // pixels with this bit set split to 0, 0, 0 (5-5-5)
    uint32_t Split(uint32_t p) const { return (p & topBit) ? 0 : (p & rbMask) | ((p & gMask) << 16); }
    // Split for a layout known when compiled: Top is true for 5-5-5.
    template <bool Top>
    uint32_t SplitAs(uint32_t p) const {
        if constexpr (Top)
            if (p & 0x8000) return 0;
        return (p & rbMask) | ((p & gMask) << 16);
    }
    uint16_t Rebuild(uint32_t v) const { return static_cast<uint16_t>((v & rbMask) | ((v >> 16) & gMask)); }
    // Rebuild of a value with no bit outside the fields: green comes down
    // onto its place and the rest of the high half is cut off.
    uint16_t RebuildFields(uint32_t v) const { return static_cast<uint16_t>(v | (v >> 16)); }
    // Per channel a sum of four 5-bit values, shifted right by 2.
    uint32_t Quarter(uint32_t sum) const { return (sum >> 2) & fields; }
    // Per channel min(a + b, 31), both at most 31, for a value about to be
    // rebuilt: the carry bits it leaves set lie outside the fields that
    // Rebuild keeps.
    uint32_t AddCappedForRebuild(uint32_t a, uint32_t b) const {
        const uint32_t sum = a + b, over = sum & carries;
        return sum | (over - (over >> 5));
    }
    // k steps of the blur's chain m := Quarter(m + a) at once, from the
    // weighted sum w = a1 + 4 a2 + ... + 4^(k-1) ak (64 bits: green's sum
    // of three steps reaches bit 32); bits outside the fields not cleared.
    // Exact for k <= 2, and for k = 3 where ThreeStepsFit().
    static uint64_t Steps(uint64_t m, uint64_t w, unsigned k) { return (m + w) >> (2 * k); }
    // True when each field lies 11 bits or more above the one below, room
    // for three steps' sums (5-6-5, not 5-5-5).
    bool ThreeStepsFit() const { return unit[0] >= (1u << 11) && unit[1] >= (unit[0] << 11); }
    uint32_t Pack(int r, int g, int b) const {
        return unit[0] * static_cast<uint32_t>(r) + unit[1] * static_cast<uint32_t>(g) +
               unit[2] * static_cast<uint32_t>(b);
    }
};
// The spread form of the screen's layout; false when it is neither 5-6-5 nor
// 5-5-5 (only the references serve then).
bool MakeSpread(const PixelInfo& pf, Spread* spread);

// The next random-table position of the fire and noise filters: after 9,999
// the generator picks a place among the first thousand.
int NextRandom(int position);

// ---- glow ----
struct GlowArgs {
    int shift[3];    // 0..5 per channel
    int directions;  // glow direction bits
    int drawSource;
};
void GlowReference(const EffectView& v, const GlowArgs& g, int* randomPos);
void GlowFast(const EffectView& v, const GlowArgs& g, const Spread& sp, int* randomPos);

// A back-buffer rectangle, already inside the locked surface.
struct Area {
    int x, y, w, h;
};

// ---- blur and fire (inner pixels only; lower[c] != 0 lowers channel c) ----
void BlurReference(const LockedPixels& p, const Area& a, const int lower[3]);
void BlurFast(const LockedPixels& p, const Area& a, const int lower[3], const Spread& sp);
// The row below the rectangle must lie inside the surface.
void FireReference(const LockedPixels& p, const Area& a, const int lower[3], int* counter, int* randomPos);
void FireFast(const LockedPixels& p, const Area& a, const int lower[3], const Spread& sp, int* counter,
              int* randomPos);

// ---- noise (add[c] != 0 brightens channel c; shift 0..5) ----
void NoiseReference(const LockedPixels& p, const Area& a, int shift, const int add[3], int* randomPos);
void NoiseFast(const LockedPixels& p, const Area& a, int shift, const int add[3], const Spread& sp, int* randomPos);

// ---- circular mosaic on a screenW x screenH area of the surface; size >= 1 ----
void MosaicReference(const LockedPixels& p, int screenW, int screenH, int x, int y, int radius, int size);
void MosaicFast(const LockedPixels& p, int screenW, int screenH, int x, int y, int radius, int size);

// ---- row kernels of the noise and the fire filter ----
// Scalar rules (table splits), and vector forms (one body compiled per
// instruction set, below) chosen by platform::cpu::Level().
struct RowSetup {
    uint16_t shift5[3];  // 5-bit shift of red, green, blue
    uint16_t top;        // 0x8000 when such pixels split to 0, 0, 0 (5-5-5), else 0
    uint16_t channel[3]; // noise: 0xFFFF where the channel is brightened; fire: 1 where it is lowered
    uint16_t shift;      // noise: 0..5
};
RowSetup MakeRowSetup(const PixelInfo& pf, const int channel[3], int shift, bool noise);
// row[i] brightened per flagged channel by min(rnd[i] << shift, 31), capped at 31.
using NoiseRowFn = void (*)(uint16_t* row, const uint8_t* rnd, size_t n, const RowSetup& s);
void NoiseRowScalar(uint16_t* row, const uint8_t* rnd, size_t n, const RowSetup& s);
// row[i] := below[i] where averaged[i] is 0, else the mean of below[i - 1],
// below[i + 1], row[i] and below2[i], lowered in the flagged channels.
// below[-1] and below[n] are read.
using FireRowFn = void (*)(uint16_t* row, const uint16_t* below, const uint16_t* below2, const uint8_t* averaged,
                           size_t n, const RowSetup& s);
void FireRowScalar(uint16_t* row, const uint16_t* below, const uint16_t* below2, const uint8_t* averaged, size_t n,
                   const RowSetup& s);
// ---- row kernel of the glow ----
// Step s of a row of lights: t[i] gains, per channel, max(light[c][i] - s, 0)
// capped at 31, where any channel still has light; other pixels are not
// touched. RowSetup's channel and shift are not used.
using GlowRowFn = void (*)(uint16_t* t, const uint16_t* const light[3], size_t n, int s, const RowSetup& setup);
void GlowRowScalar(uint16_t* t, const uint16_t* const light[3], size_t n, int s, const RowSetup& setup);

// ---- row kernel of the blur ----
// sum[i] := the spread sum of right[i], up[i] and down[i]: the three
// neighbours that do not depend on the pixel written just before.
using BlurSumRowFn = void (*)(const uint16_t* right, const uint16_t* up, const uint16_t* down, uint32_t* sum,
                              size_t n, const Spread& sp);
void BlurSumRowScalar(const uint16_t* right, const uint16_t* up, const uint16_t* down, uint32_t* sum, size_t n,
                      const Spread& sp);

// row[i] := the pixel of the spread value quarter[i], its bits outside the
// fields cleared first. One vector form, for SSE2 and AVX2 alike.
using BlurPixelsRowFn = void (*)(const uint32_t* quarter, uint16_t* row, size_t n, const Spread& sp);
void BlurPixelsRowScalar(const uint32_t* quarter, uint16_t* row, size_t n, const Spread& sp);
void BlurPixelsRowSse2(const uint32_t* quarter, uint16_t* row, size_t n, const Spread& sp);

// The vector forms, each with the arguments of its scalar rule.
#define OX_FILTER_KERNELS                                                                                          \
    void NoiseRow(uint16_t* row, const uint8_t* rnd, size_t n, const RowSetup& s);                                 \
    void FireRow(uint16_t* row, const uint16_t* below, const uint16_t* below2, const uint8_t* averaged, size_t n,  \
                 const RowSetup& s);                                                                               \
    void GlowRow(uint16_t* t, const uint16_t* const light[3], size_t n, int s, const RowSetup& setup);             \
    void BlurSumRow(const uint16_t* right, const uint16_t* up, const uint16_t* down, uint32_t* sum, size_t n,      \
                    const Spread& sp);
namespace sse2 {
OX_FILTER_KERNELS
}
namespace avx2 {
OX_FILTER_KERNELS
}
#undef OX_FILTER_KERNELS

// The kernels in use: the form of platform::cpu::Level().
NoiseRowFn NoiseRow();
FireRowFn FireRow();
GlowRowFn GlowRow();
BlurSumRowFn BlurSumRow();
BlurPixelsRowFn BlurPixelsRow();

}  // namespace oxDraw::filters
