// Row kernels of rotation and zoom: every destination pixel of a row steps
// the fixed-point source position (U, V), in 1/360 source pixels, by (C, S)
// and shows the source pixel it lands on. The scalar kernels follow the
// mapping rules literally; the vector kernel of the plain rotation is tested
// against its scalar rule bit for bit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace oxDraw::rotate {

// Remainder by a divisor fixed for a whole drawing, without a division for
// values below 2^32.
struct FastMod {
    uint64_t magic;  // 2^64 / d rounded up
    uint32_t d;      // divisor, >= 1
    explicit FastMod(uint32_t divisor) : magic(UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor + 1), d(divisor) {}
    uint64_t operator()(uint64_t a) const {
        if (a >> 32) return a % d;
        const uint64_t low = magic * a;
        return static_cast<uint64_t>((static_cast<unsigned __int128>(low) * d) >> 64);
    }
};

// One destination row: the source rectangle's first pixel and size, the
// centring offsets, the row's first (U, V) and its step.
struct RotateRow {
    const uint16_t* source;  // source rectangle's pixel (0, 0)
    ptrdiff_t step;          // source row step, px
    int64_t sw, sh;          // source rectangle size, px (>= 1)
    int64_t ox, oy;          // centring offsets, px
    int64_t u0, v0;          // U, V at the row's first pixel
    int32_t c, s;            // per-pixel step of U and V (cosine, sine x 360)
};

// Plain rotation: u = U div 360 - ox, v = V div 360 - oy; pixels outside the
// source rectangle and source pixels of value 0 leave d as it is.
void RotateRowScalar(const RotateRow& row, uint16_t* d, int n);
// The same with 32-bit lanes; needs |U|, |V| below 2^31 over the row (see
// RotateRowFits).
void RotateRowSse2(const RotateRow& row, uint16_t* d, int n);
void RotateRowAvx2(const RotateRow& row, uint16_t* d, int n);
// True when U, V and the offsets of the whole row fit 32-bit lanes.
bool RotateRowFits(const RotateRow& row, int n);
using RotateRowFn = void (*)(const RotateRow& row, uint16_t* d, int n);
// The widest vector kernel the processor runs.
RotateRowFn RotateRowVector();
// Test hook: false makes RotateRowVector choose SSE2 even with AVX2.
void AllowAvx2ForTest(bool allow);

}  // namespace oxDraw::rotate
