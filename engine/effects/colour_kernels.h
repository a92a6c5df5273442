// Row kernels of the additive, subtractive, colour-filter, colour-transform
// and mirrored drawings. Each operation has a reference that follows its pixel
// rule literally (through the effect tables where the rule names them) and
// faster kernels that tests compare with it bit for bit: an in-place scalar
// form and SSE2 and AVX2 kernels for the two 16-bit layouts. Every kernel
// skips source pixels of value 0 (the vector kernels write the destination's
// own value back there).
#pragma once
#include <cstddef>
#include <cstdint>

namespace oxDraw::colour {

// The 5-bit fields of a 5-6-5 or 5-5-5 pixel, for the in-place forms of the
// table rules.
struct Layout5 {
    uint16_t field[3];   // 31 << 5-bit shift
    uint32_t shift5[3];  // the channel's 5-bit shift
    bool topBitZero;     // 5-5-5: a pixel with bit 15 set splits to 0, 0, 0
};
// False when the layout is neither 5-6-5 nor 5-5-5 (only the references serve).
bool MakeLayout5(const uint32_t mask[3], Layout5* layout);

// ---- additive: min(max(s - L, 0) + d, 31) per 5-bit channel ----
// Reference: table split, one additive-table lookup per channel.
void AddRowTable(const uint16_t* s, uint16_t* d, size_t n, const int levelIndex[3]);
// A layout with an amount taken from each source component.
struct LossSetup {
    Layout5 layout;
    uint16_t loss[3];  // the amount placed at the channel's 5-bit shift
};
void MakeLossSetup(const Layout5& layout, const int amount[3], LossSetup* setup);
using AddSetup = LossSetup;  // the amount is the level index L
void AddRowScalar(const uint16_t* s, uint16_t* d, size_t n, const AddSetup& setup);

// ---- subtractive: max(d - sR, 0) per 5-bit channel ----
// Reference: table split, one darken-table lookup per channel.
void SubtractRowTable(const uint16_t* s, uint16_t* d, size_t n);
void SubtractRowScalar(const uint16_t* s, uint16_t* d, size_t n, const Layout5& layout);

// ---- brightness: max(s - a, 0) per 5-bit channel, a per channel ----
// Reference: table split, one darken-table lookup per channel.
void BrightRowTable(const uint16_t* s, uint16_t* d, size_t n, const int amount[3]);
using BrightSetup = LossSetup;  // the amount is a
void BrightRowScalar(const uint16_t* s, uint16_t* d, size_t n, const BrightSetup& setup);

// ---- grey: t = (r + g + b) / 3 placed in all three channels ----
// Reference: table split and the grey table; shift5 are the 5-bit shifts.
void GreyRowTable(const uint16_t* s, uint16_t* d, size_t n, const uint32_t shift5[3]);
void GreyRowScalar(const uint16_t* s, uint16_t* d, size_t n, const Layout5& layout);

// ---- cross-fade with its own level indices for every pixel ----
// Lane i: per 5-bit channel max(s - L, 0) + max(d - (31 - L), 0) with
// sourceLoss[ch][i] = L placed and destLoss[ch][i] = 31 - L placed.
struct FadeLanes {
    Layout5 layout;
    const uint16_t* sourceLoss[3];
    const uint16_t* destLoss[3];
};
void FadeRowLanesScalar(const uint16_t* s, uint16_t* d, size_t n, const FadeLanes& lanes);

// ---- kept channels: s AND mask ----
void ChannelsRowScalar(const uint16_t* s, uint16_t* d, size_t n, uint16_t mask);

// ---- shade: trunc(native channel value x factor) per channel ----
struct ShadeMix {
    float factor[3];    // single precision, 0.0..1.0
    uint32_t shift[3];  // channel shift
    uint32_t max[3];    // channel maximum, 31 or 63
};
// Reference: the double-precision rule per pixel.
void ShadeRowDirect(const uint16_t* s, uint16_t* d, size_t n, const ShadeMix& mix);
// The rule as an integer multiply: for every channel value v,
// trunc(v x factor) = (v x mul) >> 16, or v itself where whole is set.
struct ShadeSetup {
    uint32_t shift[3];
    uint16_t max[3];
    uint16_t mul[3];    // 0..65535
    uint16_t whole[3];  // 0xFFFF: the channel is kept as it is (factor 1)
};
// False when no 16-bit multiplier gives the rule for every channel value
// (then only the reference serves); every multiplier is checked against the
// rule over all channel values before it is used.
bool MakeShadeSetup(const ShadeMix& mix, ShadeSetup* setup);
void ShadeRowScalar(const uint16_t* s, uint16_t* d, size_t n, const ShadeSetup& setup);

// ---- mirrored copy: d[k] = s[k], or s[n - 1 - k] when reversed ----
void MirrorRowScalar(const uint16_t* s, uint16_t* d, size_t n, bool reversed);

// ---- edge smoothing ----
// One row of the clipped rectangle with its neighbour rows (null where the
// rectangle has no row above or below).
struct SmoothRows {
    const uint16_t* s;      // source row
    const uint16_t* sUp;    // source row above, or null
    const uint16_t* sDown;  // source row below, or null
    uint16_t* d;            // destination row
    const uint16_t* dUp;    // destination row above (with sUp)
    const uint16_t* dDown;  // destination row below (with sDown)
};
// Reference: table split of the pixel and of the background under its
// transparent 4-neighbours in the row, averaged; shift5 are the 5-bit shifts.
void SmoothRowTable(const SmoothRows& rows, size_t n, const uint32_t shift5[3]);
void SmoothRowScalar(const SmoothRows& rows, size_t n, const Layout5& layout);
// The in-place rule for columns [from, to) of the row, for the vector
// kernels' edges and tails.
void SmoothSpanScalar(const SmoothRows& rows, size_t n, size_t from, size_t to, const Layout5& layout);

// ---- box blur ----
// Reference: the mean 5-bit components of the nx x ny window of source
// pixels at and right of and below each pixel, pushed back to end at the
// rectangle's last column and row; nx <= w and ny <= h. src and dst are the
// clipped rectangle's first pixels with their row steps.
void BlurRectTable(const uint16_t* src, ptrdiff_t srcStep, uint16_t* dst, ptrdiff_t dstStep, int w, int h, int nx,
                   int ny, const uint32_t shift5[3]);
// Running sums over the same windows (nx, ny >= 1; nx * ny <= 45 x 45; w <=
// kBlurMaxWidth).
constexpr int kBlurMaxWidth = 16384;
void BlurRectRunning(const uint16_t* src, ptrdiff_t srcStep, uint16_t* dst, ptrdiff_t dstStep, int w, int h, int nx,
                     int ny, const Layout5& layout);
// The 2 x 2 window for one destination row: a and b are the window's two
// source rows, s the row whose opaque pixels are written (w >= 2).
void Blur2RowScalar(const uint16_t* a, const uint16_t* b, const uint16_t* s, uint16_t* d, size_t w,
                    const Layout5& layout);
// The column sums of the running blur: col[ch][x] += split(add[x]) and, with
// sub, -= split(sub[x]).
void ColumnSumsScalar(const uint16_t* add, const uint16_t* sub, uint16_t* const col[3], size_t w, const Layout5& layout);
using ColumnSumsFn = void (*)(const uint16_t* add, const uint16_t* sub, uint16_t* const col[3], size_t w,
                              const Layout5& layout);
// Division of a window's sum (at most 45 x 45 x 31, below 2^16) by the
// window's area, as a multiply by a 17-bit constant M = 2^16 + mul and a
// shift by 16 + pre + post. The vector forms do it in 16-bit lanes: t =
// (sum x mul) >> 16, then q = (t + ((sum - t) >> pre)) >> post, the same
// whole number (pre is 0 only with mul 0: powers of 2).
struct BlurDivide {
    uint16_t mul;
    uint32_t pre;   // 0 or 1
    uint32_t post;  // 0..15
};
// False for an area of 0 or above 45 x 45. Every division is checked
// against the plain one for all sums up to 31 x area before it is handed out.
bool MakeBlurDivide(uint32_t area, BlurDivide* divide);
// sum / area through the divide of MakeBlurDivide(area), in one multiply.
inline uint32_t BlurQuotient(uint32_t sum, const BlurDivide& z) {
    return static_cast<uint32_t>((uint64_t{sum} * (65536u + z.mul)) >> (16 + z.pre + z.post));
}
// out[0] = 0 and out[x + 1] = out[x] + in[x], modulo 2^16.
void PrefixSumsScalar(const uint16_t* in, uint16_t* out, size_t n);
// The same for three rows at once.
void PrefixSums3Scalar(const uint16_t* const in[3], uint16_t* const out[3], size_t n);
void PrefixSums3Sse2(const uint16_t* const in[3], uint16_t* const out[3], size_t n);
// Compiled for AVX2: only where platform::cpu::Level() says so.
void PrefixSums3Avx2(const uint16_t* const in[3], uint16_t* const out[3], size_t n);
// The blurred pixels of columns [0, count) of a row whose windows start at
// their own column: prefix[ch][x] is the sum of the column sums before x
// (modulo 2^16, so that differences are exact), the window nx columns.
void BlurWindowsScalar(const uint16_t* const prefix[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,
                       const BlurDivide& divide, const Layout5& layout);
// The same from the column sums themselves, each window's nx of them added
// up in turn (col[ch][x] for x < count + nx - 1): for narrow windows, where
// that costs less than a pass of prefix sums (Kernels::blurDirectMax).
void BlurWindowsDirectScalar(const uint16_t* const col[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,
                             const BlurDivide& divide, const Layout5& layout);
// The vector kernels, one set per instruction set, same arguments as the
// scalar forms.
#define OX_COLOUR_KERNELS                                                                                          \
    void AddRow(const uint16_t* s, uint16_t* d, size_t n, const AddSetup& setup);                                 \
    void SubtractRow(const uint16_t* s, uint16_t* d, size_t n, const Layout5& layout);                            \
    void BrightRow(const uint16_t* s, uint16_t* d, size_t n, const BrightSetup& setup);                           \
    void GreyRow(const uint16_t* s, uint16_t* d, size_t n, const Layout5& layout);                                \
    void ChannelsRow(const uint16_t* s, uint16_t* d, size_t n, uint16_t mask);                                    \
    void FadeRowLanes(const uint16_t* s, uint16_t* d, size_t n, const FadeLanes& lanes);                          \
    void ShadeRow(const uint16_t* s, uint16_t* d, size_t n, const ShadeSetup& setup);                             \
    void MirrorRow(const uint16_t* s, uint16_t* d, size_t n, bool reversed);                                      \
    void SmoothRow(const SmoothRows& rows, size_t n, const Layout5& layout);                                      \
    void Blur2Row(const uint16_t* a, const uint16_t* b, const uint16_t* s, uint16_t* d, size_t w,                 \
                  const Layout5& layout);                                                                          \
    void ColumnSums(const uint16_t* add, const uint16_t* sub, uint16_t* const col[3], size_t w, const Layout5& layout); \
    void BlurWindows(const uint16_t* const prefix[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,      \
                     const BlurDivide& divide, const Layout5& layout);                                             \
    void BlurWindowsDirect(const uint16_t* const col[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,  \
                           const BlurDivide& divide, const Layout5& layout);
namespace sse2 {
OX_COLOUR_KERNELS
}
namespace avx2 {
OX_COLOUR_KERNELS
}
#undef OX_COLOUR_KERNELS

// The kernels in use: the form of platform::cpu::Level().
struct Kernels {
    void (*add)(const uint16_t*, uint16_t*, size_t, const AddSetup&);
    void (*subtract)(const uint16_t*, uint16_t*, size_t, const Layout5&);
    void (*bright)(const uint16_t*, uint16_t*, size_t, const BrightSetup&);
    void (*grey)(const uint16_t*, uint16_t*, size_t, const Layout5&);
    void (*channels)(const uint16_t*, uint16_t*, size_t, uint16_t);
    void (*fadeLanes)(const uint16_t*, uint16_t*, size_t, const FadeLanes&);
    void (*shade)(const uint16_t*, uint16_t*, size_t, const ShadeSetup&);
    void (*mirror)(const uint16_t*, uint16_t*, size_t, bool);
    void (*smooth)(const SmoothRows&, size_t, const Layout5&);
    void (*blur2)(const uint16_t*, const uint16_t*, const uint16_t*, uint16_t*, size_t, const Layout5&);
    ColumnSumsFn columnSums;
    void (*blurWindows)(const uint16_t* const[3], const uint16_t*, uint16_t*, size_t, size_t, const BlurDivide&,
                        const Layout5&);
    void (*prefixSums3)(const uint16_t* const[3], uint16_t* const[3], size_t);
    void (*blurWindowsDirect)(const uint16_t* const[3], const uint16_t*, uint16_t*, size_t, size_t, const BlurDivide&,
                              const Layout5&);
    int blurDirectMax;  // windows at most this wide take blurWindowsDirect, wider ones the prefix sums
};
const Kernels& Use();

}  // namespace oxDraw::colour
