// Row kernels of rotation and zoom: the literal rules and their double-lane
// forms over SSE2 and AVX2.
#include "engine/effects/rotate_kernels.h"

#include <climits>
#include <cmath>

#include "engine/effects/motion.h"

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

struct Avx2 {
    using D = __m256d;
    static constexpr int kLanes = 4;
    __attribute__((target("avx2"))) static D Set1(double v) { return _mm256_set1_pd(v); }
    __attribute__((target("avx2"))) static D Ramp(double first, double step) {
        return _mm256_set_pd(first + 3 * step, first + 2 * step, first + step, first);
    }
    __attribute__((target("avx2"))) static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    __attribute__((target("avx2"))) static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    __attribute__((target("avx2"))) static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    __attribute__((target("avx2"))) static D Div(D a, D b) { return _mm256_div_pd(a, b); }
    __attribute__((target("avx2"))) static D And(D a, D b) { return _mm256_and_pd(a, b); }
    __attribute__((target("avx2"))) static D AndNot(D a, D b) { return _mm256_andnot_pd(a, b); }
    __attribute__((target("avx2"))) static D Or(D a, D b) { return _mm256_or_pd(a, b); }
    __attribute__((target("avx2"))) static D Less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    __attribute__((target("avx2"))) static D LessEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    __attribute__((target("avx2"))) static int Mask(D a) { return _mm256_movemask_pd(a); }
    static constexpr int kAll = 15;
    __attribute__((target("avx2"))) static D Trunc(D a) {
        return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    __attribute__((target("avx2"))) static void Store(int32_t* out, D a) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(a));
    }
};

// Per-axis constants of a row.
template <class V>
struct AxisLanes {
    typename V::D offset, size, inverse, zoom;
};

// Source column (or row) of the fixed-point positions p, as exact integer
// doubles; `ok` collects lanes that stayed in range (a zoomed position
// beyond 2^31 is left to the scalar rule), `inside` those inside a
// non-repeating source.
template <class V, Mapping M>
__attribute__((always_inline)) inline typename V::D AxisOf(typename V::D p, const AxisLanes<V>& a,
                                                           typename V::D& ok, typename V::D& inside) {
    using D = typename V::D;
    const D sign = V::Set1(-0.0), half = V::Set1(0.5), zero = V::Set1(0.0);
    // p div 360, truncating: p +- 1/2 is never within 1/720 of a multiple of
    // 360, far more than the product's rounding.
    const D biased = V::Add(p, V::Or(V::And(p, sign), half));
    D t = V::Sub(V::Trunc(V::Mul(biased, V::Set1(1.0 / 360.0))), a.offset);
    if constexpr (M == Mapping::Zoom || M == Mapping::ZoomTile) {
        t = V::Div(t, a.zoom);
        ok = V::And(ok, V::Less(V::AndNot(sign, t), V::Set1(2147483647.0)));
        t = V::Trunc(V::And(t, ok));  // lanes out of range become 0 here and are redone
    }
    if constexpr (M == Mapping::Tile || M == Mapping::ZoomTile) {
        const D m = V::AndNot(sign, t);
        // m mod size: the quotient from the reciprocal is exact or one short.
        D r = V::Sub(m, V::Mul(V::Trunc(V::Mul(m, a.inverse)), a.size));
        r = V::Sub(r, V::And(V::LessEqual(a.size, r), a.size));
        r = V::Add(r, V::And(V::Less(r, zero), a.size));
        return r;
    } else {
        inside = V::And(inside, V::And(V::LessEqual(zero, t), V::Less(t, a.size)));
        return t;
    }
}

// The row from its pixel i on.
RotateRow From(const RotateRow& r, int i) {
    RotateRow rest = r;
    rest.u0 += static_cast<int64_t>(i) * r.c;
    rest.v0 += static_cast<int64_t>(i) * r.s;
    return rest;
}

template <class V, Mapping M>
__attribute__((always_inline)) inline void IndexRowLanes(const RotateRow& r, int32_t* index, int n) {
    using D = typename V::D;
    const AxisLanes<V> au{V::Set1(static_cast<double>(r.ox)), V::Set1(static_cast<double>(r.sw)),
                          V::Set1(1.0 / static_cast<double>(r.sw)), V::Set1(r.zx)};
    const AxisLanes<V> av{V::Set1(static_cast<double>(r.oy)), V::Set1(static_cast<double>(r.sh)),
                          V::Set1(1.0 / static_cast<double>(r.sh)), V::Set1(r.zy)};
    const D step = V::Set1(static_cast<double>(r.step)), none = V::Set1(-1.0);
    const D du = V::Set1(static_cast<double>(r.c) * V::kLanes), dv = V::Set1(static_cast<double>(r.s) * V::kLanes);
    D U = V::Ramp(static_cast<double>(r.u0), r.c), Vp = V::Ramp(static_cast<double>(r.v0), r.s);
    int i = 0;
    for (; i + V::kLanes <= n; i += V::kLanes, U = V::Add(U, du), Vp = V::Add(Vp, dv)) {
        D ok = V::LessEqual(none, none), inside = ok;  // every lane set
        const D u = AxisOf<V, M>(U, au, ok, inside);
        const D v = AxisOf<V, M>(Vp, av, ok, inside);
        D idx = V::Add(V::Mul(v, step), u);
        if constexpr (M == Mapping::Plain || M == Mapping::Zoom)
            idx = V::Or(V::And(inside, idx), V::AndNot(inside, none));
        V::Store(index + i, idx);
        if (const int okLanes = V::Mask(ok); okLanes != V::kAll)
            for (int k = 0; k < V::kLanes; ++k)
                if (!((okLanes >> k) & 1)) IndexRowScalar(M, From(r, i + k), index + i + k, 1);
    }
    if (i < n) IndexRowScalar(M, From(r, i), index + i, n - i);
}

template <Mapping M>
void IndexSse2(const RotateRow& r, int32_t* index, int n) {
    IndexRowLanes<Sse2, M>(r, index, n);
}
template <Mapping M>
__attribute__((target("avx2"))) void IndexAvx2(const RotateRow& r, int32_t* index, int n) {
    IndexRowLanes<Avx2, M>(r, index, n);
}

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
#if defined(__clang__)
    // clang refuses the 32-byte vectors the lane helpers pass outside AVX2
    // functions; its builds (the fuzzers) take the SSE2 lanes, the same rule.
    IndexRowSse2(m, r, index, n);
#else
    switch (m) {
        case Mapping::Plain: IndexAvx2<Mapping::Plain>(r, index, n); break;
        case Mapping::Tile: IndexAvx2<Mapping::Tile>(r, index, n); break;
        case Mapping::Zoom: IndexAvx2<Mapping::Zoom>(r, index, n); break;
        case Mapping::ZoomTile: IndexAvx2<Mapping::ZoomTile>(r, index, n); break;
    }
#endif
}
#else
void IndexRowSse2(Mapping m, const RotateRow& r, int32_t* index, int n) { IndexRowScalar(m, r, index, n); }
void IndexRowAvx2(Mapping m, const RotateRow& r, int32_t* index, int n) { IndexRowScalar(m, r, index, n); }
#endif

namespace {
Kernels widestAllowed = Kernels::Avx2;
}

void LimitKernelsForTest(Kernels widest) { widestAllowed = widest; }

void IndexRow(Mapping m, const RotateRow& r, int32_t* index, int n) {
    if (widestAllowed == Kernels::Scalar || !RowFitsLanes(r, n)) return IndexRowScalar(m, r, index, n);
#if OX_X86
    static const bool has = __builtin_cpu_supports("avx2");
    if (has && widestAllowed == Kernels::Avx2) return IndexRowAvx2(m, r, index, n);
#endif
    IndexRowSse2(m, r, index, n);
}

}  // namespace oxDraw::rotate
