// Row kernels of rotation and zoom: the literal rules and their double-lane
// forms over SSE2 and AVX2.
#include "engine/effects/rotate_kernels.h"

#include <climits>
#include <cmath>

#include "engine/effects/motion.h"
#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OX_X86 1
#else
#define OX_X86 0
#endif

namespace oxDraw::rotate {

namespace {

bool tile(Mapping m) { return m == Mapping::Tile || m == Mapping::ZoomTile; }
bool zoomed(Mapping m) { return m == Mapping::Zoom || m == Mapping::ZoomTile; }

// One axis of the literal rule: the source column (or row) of fixed-point
// position p, or -1 when it lies outside a non-repeating source.
int64_t Axis(Mapping m, int64_t p, int64_t offset, int64_t size, double zoom) {
    int64_t t = p / 360 - offset;
    if (zoomed(m)) t = TruncWide(static_cast<double>(t) / zoom);
    if (tile(m)) return static_cast<int64_t>(static_cast<uint64_t>(t < 0 ? -t : t) % static_cast<uint64_t>(size));
    return t >= 0 && t < size ? t : -1;
}

int32_t IndexAt(Mapping m, const RotateRow& r, int64_t U, int64_t V) {
    const int64_t u = Axis(m, U, r.ox, r.sw, r.zx), v = Axis(m, V, r.oy, r.sh, r.zy);
    if (u < 0 || v < 0) return -1;
    return static_cast<int32_t>(v * r.step + u);
}

}  // namespace

void IndexRowScalar(Mapping m, const RotateRow& r, int32_t* index, int n) {
    int64_t U = r.u0, V = r.v0;
    for (int i = 0; i < n; ++i, U += r.c, V += r.s) index[i] = IndexAt(m, r, U, V);
}

bool RowFitsLanes(const RotateRow& r, int n) {
    constexpr int64_t kLimit = INT64_C(1) << 30;
    auto fits = [](int64_t v) { return v > -kLimit && v < kLimit; };
    const int64_t lastU = r.u0 + static_cast<int64_t>(n) * r.c, lastV = r.v0 + static_cast<int64_t>(n) * r.s;
    return fits(r.u0) && fits(r.v0) && fits(lastU) && fits(lastV) && fits(r.ox) && fits(r.oy) &&
           r.sw < kLimit && r.sh < kLimit && r.sh * r.step < INT32_MAX;
}

#if OX_X86
// The lane templates pass 32-byte vectors between inlined helpers that end
// up inside the AVX2 functions; the ABI note (given where the templates are
// instantiated, at the end of the file) does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace {
namespace sse2lanes {

// The kernel once, over a lane type: SSE2 two doubles, AVX2 four.
struct Sse2 {
    using D = __m128d;
    static constexpr int kLanes = 2;
    static D Set1(double v) { return _mm_set1_pd(v); }
    static D Ramp(double first, double step) { return _mm_set_pd(first + step, first); }
    static D Add(D a, D b) { return _mm_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm_div_pd(a, b); }
    static D And(D a, D b) { return _mm_and_pd(a, b); }
    static D AndNot(D a, D b) { return _mm_andnot_pd(a, b); }
    static D Or(D a, D b) { return _mm_or_pd(a, b); }
    static D Less(D a, D b) { return _mm_cmplt_pd(a, b); }
    static D LessEqual(D a, D b) { return _mm_cmple_pd(a, b); }
    static int Mask(D a) { return _mm_movemask_pd(a); }
    static constexpr int kAll = 3;
    // Truncation toward zero of values below 2^31 in magnitude.
    static D Trunc(D a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }
    static void Store(int32_t* out, D a) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(a)); }
};

#include "engine/effects/rotate_lanes.inc"

template <Mapping M>
void IndexSse2(const RotateRow& r, int32_t* index, int n) {
    IndexRowLanes<Sse2, M>(r, index, n);
}
}  // namespace sse2lanes

// Everything of the AVX2 copy is compiled for AVX2; it runs only where the
// processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2lanes {

struct Avx2 {
    using D = __m256d;
    static constexpr int kLanes = 4;
    static D Set1(double v) { return _mm256_set1_pd(v); }
    static D Ramp(double first, double step) {
        return _mm256_set_pd(first + 3 * step, first + 2 * step, first + step, first);
    }
    static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm256_div_pd(a, b); }
    static D And(D a, D b) { return _mm256_and_pd(a, b); }
    static D AndNot(D a, D b) { return _mm256_andnot_pd(a, b); }
    static D Or(D a, D b) { return _mm256_or_pd(a, b); }
    static D Less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static D LessEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static int Mask(D a) { return _mm256_movemask_pd(a); }
    static constexpr int kAll = 15;
    static D Trunc(D a) {
        return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static void Store(int32_t* out, D a) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(a));
    }
};

#include "engine/effects/rotate_lanes.inc"

template <Mapping M>
void IndexAvx2(const RotateRow& r, int32_t* index, int n) {
    IndexRowLanes<Avx2, M>(r, index, n);
}

}  // namespace avx2lanes
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

using sse2lanes::IndexSse2;
using avx2lanes::IndexAvx2;

}  // namespace

void IndexRowSse2(Mapping m, const RotateRow& r, int32_t* index, int n) {
    switch (m) {
        case Mapping::Plain: IndexSse2<Mapping::Plain>(r, index, n); break;
        case Mapping::Tile: IndexSse2<Mapping::Tile>(r, index, n); break;
        case Mapping::Zoom: IndexSse2<Mapping::Zoom>(r, index, n); break;
        case Mapping::ZoomTile: IndexSse2<Mapping::ZoomTile>(r, index, n); break;
    }
}

void IndexRowAvx2(Mapping m, const RotateRow& r, int32_t* index, int n) {
    switch (m) {
        case Mapping::Plain: IndexAvx2<Mapping::Plain>(r, index, n); break;
        case Mapping::Tile: IndexAvx2<Mapping::Tile>(r, index, n); break;
        case Mapping::Zoom: IndexAvx2<Mapping::Zoom>(r, index, n); break;
        case Mapping::ZoomTile: IndexAvx2<Mapping::ZoomTile>(r, index, n); break;
    }
}
#else
void IndexRowSse2(Mapping m, const RotateRow& r, int32_t* index, int n) { IndexRowScalar(m, r, index, n); }
void IndexRowAvx2(Mapping m, const RotateRow& r, int32_t* index, int n) { IndexRowScalar(m, r, index, n); }
#endif

void IndexRow(Mapping m, const RotateRow& r, int32_t* index, int n) {
    const platform::cpu::Simd level = platform::cpu::Level();
    if (level == platform::cpu::Simd::Scalar || !RowFitsLanes(r, n)) return IndexRowScalar(m, r, index, n);
    (level == platform::cpu::Simd::Avx2 ? IndexRowAvx2 : IndexRowSse2)(m, r, index, n);
}

}  // namespace oxDraw::rotate
