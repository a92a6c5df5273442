// Row kernels of rotation and zoom. Every destination pixel of a row steps
// the fixed-point source position (U, V), in 1/360 source pixels, by the
// angle's (C, S) and shows the source pixel it lands on. A kernel works out
// that pixel's index in the source (row x step + column), or -1 when the
// pixel shows nothing; the caller then reads and stores. The scalar kernel
// follows each mapping rule literally; the SSE2 and AVX2 kernels compute the
// same indices in double lanes (exact for these integers: the divisions by
// 360 and by the tile size, and by the zoom where that is shown exact, are
// multiplications by upward reciprocals, other zooms the same IEEE
// division), taking them to 32-bit lanes where the mapping allows, and are
// tested against it on random rows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace oxDraw::rotate {

// The four ways a destination pixel finds its source pixel.
enum class Mapping {
    Plain,     // u = U div 360 - ox; nothing outside the source rectangle
    Tile,      // u = |U div 360 - ox| mod sw
    Zoom,      // u = trunc((U div 360 - ox) / zoom); nothing outside
    ZoomTile,  // u = |trunc((U div 360 - ox) / zoom)| mod sw
};

// One destination row: the source rectangle, the centring offsets, (U, V)
// at the row's first pixel and the per-pixel step.
struct RotateRow {
    ptrdiff_t step;    // source row step, px (the index of row v starts at v x step)
    int64_t sw, sh;    // source rectangle size, px (>= 1)
    int64_t ox, oy;    // centring offsets, px
    int64_t u0, v0;    // U, V at the row's first pixel
    int32_t c, s;      // per-pixel step of U and V (cosine, sine x 360)
    double zx, zy;     // zooms of the Zoom mappings (non-zero; negative ones too)
};

// index[i] for the n pixels of the row, by the mapping's literal rule.
void IndexRowScalar(Mapping mapping, const RotateRow& row, int32_t* index, int n);
// The vector kernels; each needs RowFitsLanes(row, n) (the caller falls
// back to the scalar rule otherwise). Lanes whose zoomed position leaves
// the int range are done by the scalar rule.
void IndexRowSse2(Mapping mapping, const RotateRow& row, int32_t* index, int n);
void IndexRowAvx2(Mapping mapping, const RotateRow& row, int32_t* index, int n);
// The double above fl(1 / d), for d > 0: at least 1 / d and at most
// (1 + 2^-51) / d. For integers N >= 0 and a divisor d for which N / d is a
// multiple of 1 / D (D an integer), trunc(N x UpwardReciprocal(d)) is
// floor(N / d) whenever (floor(N / d) + 1) x D < 2^50: the product is at
// least N / d, so it does not fall below the quotient, and at most
// (k + 1 - 1 / D)(1 + 2^-51), more than half a spacing of doubles below
// k + 1, so it cannot round up to it. The lanes divide by 360 and by tile
// sizes so (D is the divisor).
double UpwardReciprocal(double d);
// The signed reciprocal by which a row of positions t (integers, |t| <=
// maxAbsT) may be multiplied in place of dividing by `zoom`, truncated
// alike, or 0 where that is not shown exact. A float zoom below 2^24 is
// M x 2^E with M < 2^24 and E <= 0, so t / zoom is a multiple of 1 / M:
// below 2^29 in magnitude, its rounding (at most 2^-24) moves it onto or
// across no integer, so trunc(t / zoom) in doubles is the exact quotient;
// below 2^25 the reciprocal gives that quotient (D = M above).
double ZoomReciprocal(double zoom, int64_t maxAbsT);
// The largest |U div 360 - offset| over the row's n positions from p0 on.
int64_t MaxAxisSpan(int64_t p0, int32_t step, int n, int64_t offset);
// True when U, V and the offsets stay within +-2^30 over the row's n
// pixels and the source indices fit 32 bits.
bool RowFitsLanes(const RotateRow& row, int n);

// The kernel of platform::cpu::Level(); the vector ones fall back to the
// scalar rule when the row does not fit.
void IndexRow(Mapping mapping, const RotateRow& row, int32_t* index, int n);

// Per-axis tables of a call: entry q - first is the source column (or row x
// step) that U div 360 = q (or V div 360) shows by the mapping's rule, or -1
// where it shows nothing. Built for q = first .. last; size >= 1.
void FillAxisTable(Mapping mapping, int64_t first, int64_t last, int64_t offset, int64_t size, double zoom,
                   int64_t scale, int32_t* table);
// Null tables stand for the Plain mapping, worked out in the lanes.
struct AxisTables {
    const int32_t* columns;  // by U div 360
    int32_t columnsFirst;
    const int32_t* rows;     // by V div 360
    int32_t rowsFirst;
};
// index[i] from the tables (the row's U div 360 and V div 360 must lie in
// them; RowFitsLanes(row, n) must hold): the scalar form, and at AVX2 eight
// lanes a step in 32-bit integers with gathers.
void IndexRowTabledScalar(const RotateRow& row, const AxisTables& t, int32_t* index, int n);
void IndexRowTabledAvx2(const RotateRow& row, const AxisTables& t, int32_t* index, int n);

// The store after the indices: d[i] = low 16 bits of source[index[i]] where
// index[i] >= 0 and that source value is not 0; other pixels keep theirs.
using StoreRowFn = void (*)(const uint32_t* source, const int32_t* index, uint16_t* d, int n);
void StoreRowScalar(const uint32_t* source, const int32_t* index, uint16_t* d, int n);
// Eight pixels a step: the source values read one by one (SSE2) or
// gathered (AVX2), and a blend.
void StoreRowSse2(const uint32_t* source, const int32_t* index, uint16_t* d, int n);
void StoreRowAvx2(const uint32_t* source, const int32_t* index, uint16_t* d, int n);
// The store of platform::cpu::Level().
StoreRowFn StoreRow();

// A source row widened for the store as it is: out[i] = s[i].
using WidenRowFn = void (*)(const uint16_t* s, uint32_t* out, int n);
void WidenRowScalar(const uint16_t* s, uint32_t* out, int n);
void WidenRowSse2(const uint16_t* s, uint32_t* out, int n);
void WidenRowAvx2(const uint16_t* s, uint32_t* out, int n);
// The form of platform::cpu::Level().
WidenRowFn WidenRow();

// A floor's source row widened for the store: out[i] = 0 where s[i] is 0,
// else table[s[i]] | 0x10000 (the table holds kTintEntries values; the
// vector form reads, and drops, the two after the last pixel value's).
constexpr int kTintEntries = 65536 + 2;
using TintRowFn = void (*)(const uint16_t* s, const uint16_t* table, uint32_t* out, int n);
void TintRowScalar(const uint16_t* s, const uint16_t* table, uint32_t* out, int n);
// Eight pixels a step, the table read with a gather.
void TintRowAvx2(const uint16_t* s, const uint16_t* table, uint32_t* out, int n);
// The form of platform::cpu::Level() (the scalar one below AVX2).
TintRowFn TintRow();

// The floor's colour rule for layouts whose 5-bit components are
// (p >> at) & 31: tinted[ch][c] is component c of channel ch tinted, placed
// at bit place[ch]; where `top` is false, bit 15 lies outside the layout and
// a pixel with it set has components 0 (5-5-5). The rows are those of
// TintRowScalar for the table this rule makes.
struct TintRule {
    uint8_t tinted[3][32];
    uint32_t at[3], place[3];
    bool top;
};
void TintRuleRowScalar(const uint16_t* s, const TintRule& rule, uint32_t* out, int n);
// Sixteen pixels a step, each component looked up in its table in the lanes.
void TintRuleRowAvx2(const uint16_t* s, const TintRule& rule, uint32_t* out, int n);

// True when the lanes of IndexRow find a call's indices faster than the
// per-call tables: tiles of power-of-two sizes, and the zoomed mappings at
// float zooms (ZoomTile again with power-of-two sizes).
bool LanesOutrunTables(Mapping mapping, const RotateRow& row);

}  // namespace oxDraw::rotate
