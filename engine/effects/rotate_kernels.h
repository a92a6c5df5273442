// Row kernels of rotation and zoom. Every destination pixel of a row steps
// the fixed-point source position (U, V), in 1/360 source pixels, by the
// angle's (C, S) and shows the source pixel it lands on. A kernel works out
// that pixel's index in the source (row x step + column), or -1 when the
// pixel shows nothing; the caller then reads and stores. The scalar kernel
// follows each mapping rule literally; the SSE2 and AVX2 kernels compute the
// same indices in double lanes (exact for these integers, the zoom division
// the same IEEE division) and are tested against it on random rows.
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
// True when U, V and the offsets stay within +-2^30 over the row's n
// pixels and the source indices fit 32 bits.
bool RowFitsLanes(const RotateRow& row, int n);

// The kernel of platform::cpu::Level(); the vector ones fall back to the
// scalar rule when the row does not fit.
void IndexRow(Mapping mapping, const RotateRow& row, int32_t* index, int n);

}  // namespace oxDraw::rotate
