// Row kernels of rotation and zoom: the literal rules and their double-lane
// forms over SSE2 and AVX2.
#include "engine/effects/rotate_kernels.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "engine/effects/motion.h"
#include "platform/cpu.h"

#if OX_SSE2_INTRINSICS
#include <immintrin.h>
#endif

namespace oxDraw::rotate {

namespace {

// 1 / 360 rounded up to the next double (UpwardReciprocal), for the lanes.
const double kUpward360 = UpwardReciprocal(360.0);

bool tile(Mapping m) { return m == Mapping::Tile || m == Mapping::ZoomTile; }
bool zoomed(Mapping m) { return m == Mapping::Zoom || m == Mapping::ZoomTile; }

// One axis of the literal rule: the source column (or row) of fixed-point
// position p, or -1 when it lies outside a non-repeating source.
int64_t Axis(Mapping m, int64_t p, int64_t offset, int64_t size, double zoom) {
    // Integer division truncates toward zero, so positions -359 to 359 all fall on 0 before the
    // offset is taken off. The vector forms have to reproduce this exactly.
    int64_t t = p / 360 - offset;
    // The zoom divides the whole-pixel distance from the offset; the fraction of the position is
    // already gone by then.
    if (zoomed(m)) t = TruncWide(static_cast<double>(t) / zoom);
    // A repeating source is mirrored about 0: with size 4, t = 5 and t = -5 both give 1. The
    // result is always in 0..size-1, so a tiled axis never reports -1; size must not be 0.
    if (tile(m)) return static_cast<int64_t>(static_cast<uint64_t>(t < 0 ? -t : t) % static_cast<uint64_t>(size));
    return t >= 0 && t < size ? t : -1;
}

// Combines both axes into one row-major index, where step is the distance in entries between
// source rows. One axis outside is enough to make the whole pixel -1.
int32_t IndexAt(Mapping m, const RotateRow& r, int64_t U, int64_t V) {
    const int64_t u = Axis(m, U, r.ox, r.sw, r.zx), v = Axis(m, V, r.oy, r.sh, r.zy);
    if (u < 0 || v < 0) return -1;
    return static_cast<int32_t>(v * r.step + u);
}

}  // namespace

// The positions advance by integer addition, so no rounding error builds up along the row. This is
// the reference result, and also the fallback for rows the lanes cannot take.
void IndexRowScalar(Mapping m, const RotateRow& r, int32_t* index, int n) {
    int64_t U = r.u0, V = r.v0;
    for (int i = 0; i < n; ++i, U += r.c, V += r.s) index[i] = IndexAt(m, r, U, V);
}

// Destination pixels stay as they are where the index is negative or the source value is 0. The
// zero test covers all 32 bits: 0x10000 counts as shown and stores a 16-bit 0, which a plain 0
// cannot do.
void StoreRowScalar(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    for (int i = 0; i < n; ++i) {
        if (index[i] < 0) continue;
        const uint32_t p = source[index[i]];
        if (p != 0) d[i] = static_cast<uint16_t>(p);
    }
}

// Tabulates Axis for the quotients first..last, both ends included, so table needs last - first +
// 1 entries. IndexRowTabledScalar adds a column entry to a row entry, so row tables must be scaled
// by the source step and column tables by 1.
void FillAxisTable(Mapping m, int64_t first, int64_t last, int64_t offset, int64_t size, double zoom, int64_t scale,
                   int32_t* table) {
    for (int64_t q = first; q <= last; ++q) {
        // Axis divides by 360 first: q x 360 is a position whose quotient is q.
        const int64_t t = Axis(m, q * 360, offset, size, zoom);
        // The -1 is left unscaled so that a sign test still finds it. A scaled value has to fit in
        // 32 bits.
        table[q - first] = t < 0 ? -1 : static_cast<int32_t>(t * scale);
    }
}

// Gives the same indices as IndexRowScalar with one lookup per axis. Without a column table the
// mapping is taken to be Plain. The tables must cover every quotient the row reaches, since
// nothing here checks the bounds.
void IndexRowTabledScalar(const RotateRow& r, const AxisTables& t, int32_t* index, int n) {
    if (!t.columns) return IndexRowScalar(Mapping::Plain, r, index, n);
    int64_t U = r.u0, V = r.v0;
    for (int i = 0; i < n; ++i, U += r.c, V += r.s) {
        const int32_t col = t.columns[U / 360 - t.columnsFirst], row = t.rows[V / 360 - t.rowsFirst];
        // Valid entries are not negative, so the sign bit of the OR is set exactly when at least
        // one of the two is -1.
        index[i] = (col | row) < 0 ? -1 : col + row;
    }
}

// The copy zero-extends each pixel, so a transparent 0 remains 0 and the StoreRow kernels skip it.
void WidenRowScalar(const uint16_t* s, uint32_t* out, int n) { std::copy(s, s + n, out); }

WidenRowFn WidenRow() { return platform::cpu::Choose<WidenRowFn>(WidenRowScalar, WidenRowSse2, WidenRowAvx2); }

// Bit 16 marks an opaque pixel, so one whose tint is 0 becomes 0x10000 and is still stored. The
// factor after the & is all ones for a nonzero pixel and 0 for a transparent one. The table is
// indexed by the pixel value itself, and entry 0 is read for transparent pixels too.
void TintRowScalar(const uint16_t* s, const uint16_t* table, uint32_t* out, int n) {
    // Without a branch: transparent runs are short and irregular.
    for (int i = 0; i < n; ++i) out[i] = (table[s[i]] | 0x10000u) & (0u - static_cast<uint32_t>(s[i] != 0));
}

// Works the tint out from its rule instead of a table over all pixel values: each 5-bit component
// is looked up in its own 32 entries and shifted to its place.
void TintRuleRowScalar(const uint16_t* s, const TintRule& rule, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        // If the rule does not use the top bit, a pixel that has it set gets components 0. It
        // stays opaque all the same, because the transparency test below looks at s[i]: 0x8000
        // yields the three tinted zeros plus the flag.
        const uint32_t p = (s[i] & 0x8000u) && !rule.top ? 0 : s[i];
        uint32_t v = 0;
        for (int ch = 0; ch < 3; ++ch) v |= static_cast<uint32_t>(rule.tinted[ch][(p >> rule.at[ch]) & 31]) << rule.place[ch];
        out[i] = s[i] == 0 ? 0 : (v & 0xFFFFu) | 0x10000u;
    }
}

// There is no SSE2 form of this kernel, so processors below AVX2 get the scalar one.
TintRowFn TintRow() { return platform::cpu::Has(platform::cpu::Simd::Avx2) ? TintRowAvx2 : TintRowScalar; }

StoreRowFn StoreRow() { return platform::cpu::Choose<StoreRowFn>(StoreRowScalar, StoreRowSse2, StoreRowAvx2); }

// Answers per mapping whether IndexRow's lanes are to be preferred to the tables. Passing a span
// of 0 to ZoomReciprocal judges the zoom factor alone.
bool LanesOutrunTables(Mapping m, const RotateRow& r) {
    // A power of two shares no bit with its predecessor: 256 & 255 is 0, while 320 & 319 is 256.
    const bool pow2 = (r.sw & (r.sw - 1)) == 0 && (r.sh & (r.sh - 1)) == 0;
    // The zoomed lanes multiply by the zoom's reciprocal (the span is checked row by row).
    const bool exact = ZoomReciprocal(r.zx, 0) != 0 && ZoomReciprocal(r.zy, 0) != 0;
    switch (m) {
        case Mapping::Plain: return false;  // the tabled kernel works it out in integer lanes
        case Mapping::Tile: return pow2;
        case Mapping::Zoom: return exact;
        case Mapping::ZoomTile: return exact && pow2;
    }
    return false;
}

// Takes a positive d. The result lies above the true reciprocal, so multiplying a multiple of d by
// it cannot land just below the whole quotient and truncate one too low. For d = 2 it is 0.5 +
// 2^-53.
double UpwardReciprocal(double d) {
    // The next double above a positive one is the next bit pattern (below infinity).
    const double q = 1.0 / d;
    // Infinity is returned unchanged, because the bit pattern after it is a NaN.
    return q < INFINITY ? std::bit_cast<double>(std::bit_cast<uint64_t>(q) + 1) : q;
}

double ZoomReciprocal(double zoom, int64_t maxAbsT) {
    const double a = std::fabs(zoom);
    // Tested in this order so that the float conversion stays in range.
    if (!(a > 0 && a < 0x1p24) || static_cast<double>(static_cast<float>(zoom)) != zoom) return 0;
    const double r = UpwardReciprocal(a);
    // A float below 2^24 is a multiple of its last bit, which is at most 1, so t - k x zoom is
    // either 0 or at least that bit. A quotient short of a whole k therefore misses it by more
    // than 2^-24. Below 2^25 the upward error stays under that gap and cannot lift the product to
    // k.
    if (static_cast<double>(maxAbsT) * r >= 0x1p25) return 0;
    // The reciprocal was taken of the magnitude so that it errs away from zero; the sign goes back
    // on afterwards, and truncation treats both signs alike.
    return std::copysign(r, zoom);
}

// Bounds |p / 360 - offset| over a row. Positions are linear in the pixel number, so the largest
// magnitude is at one end. With p0 = -720, step 360, n = 5 and offset -3, the ends are -720 and
// 720, giving 2 + 3 = 5.
int64_t MaxAxisSpan(int64_t p0, int32_t step, int n, int64_t offset) {
    const int64_t last = p0 + static_cast<int64_t>(n > 0 ? n - 1 : 0) * step;
    const int64_t far = std::max(p0 < 0 ? -p0 : p0, last < 0 ? -last : last);
    return far / 360 + (offset < 0 ? -offset : offset);
}

// Tells whether 32-bit lanes can hold the row. The positions are tested at both ends, the far one
// a step past the last pixel, which covers everything between.
bool RowFitsLanes(const RotateRow& r, int n) {
    // With quotients and offsets both under 2^30 in magnitude, their difference stays inside 32
    // bits.
    constexpr int64_t kLimit = INT64_C(1) << 30;
    auto fits = [](int64_t v) { return v > -kLimit && v < kLimit; };
    const int64_t lastU = r.u0 + static_cast<int64_t>(n) * r.c, lastV = r.v0 + static_cast<int64_t>(n) * r.s;
    // The bound on sh x step keeps the index of every source pixel inside int32_t.
    return fits(r.u0) && fits(r.v0) && fits(lastU) && fits(lastV) && fits(r.ox) && fits(r.oy) &&
           r.sw < kLimit && r.sh < kLimit && r.sh * r.step < INT32_MAX;
}

#if OX_SSE2_INTRINSICS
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
    // The intrinsic takes its arguments from the highest lane down, so lane 0 holds first.
    static D Ramp(double first, double step) { return _mm_set_pd(first + step, first); }
    static D Add(D a, D b) { return _mm_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm_div_pd(a, b); }
    static D And(D a, D b) { return _mm_and_pd(a, b); }
    // The intrinsic complements its first operand: the result is (not a) and b. The 32-bit form
    // below does the same.
    static D AndNot(D a, D b) { return _mm_andnot_pd(a, b); }
    static D Or(D a, D b) { return _mm_or_pd(a, b); }
    static D Less(D a, D b) { return _mm_cmplt_pd(a, b); }
    static D LessEqual(D a, D b) { return _mm_cmple_pd(a, b); }
    static int Mask(D a) { return _mm_movemask_pd(a); }
    // What Mask returns when a comparison holds in both lanes.
    static constexpr int kAll = 3;
    // Truncation toward zero of values below 2^31 in magnitude.
    static D Trunc(D a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }
    static void Store(int32_t* out, D a) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(a)); }
    // 32-bit lanes: the truncated halves of two D joined (four lanes).
    using I = __m128i;
    // The two integers land in the low half of the register; Join puts two such halves together in
    // pixel order.
    static I ToInt(D a) { return _mm_cvttpd_epi32(a); }
    static I Join(I low, I high) { return _mm_unpacklo_epi64(low, high); }
    static I Set1x32(int32_t v) { return _mm_set1_epi32(v); }
    static I And32(I a, I b) { return _mm_and_si128(a, b); }
    static I Add32(I a, I b) { return _mm_add_epi32(a, b); }
    // SSE2 has no absolute value. The shift gives -1 for negatives, and xor then subtract negates
    // them: -5 becomes 4, then 5. Other values pass unchanged.
    static I Abs32(I a) {
        const __m128i s = _mm_srai_epi32(a, 31);
        return _mm_sub_epi32(_mm_xor_si128(a, s), s);
    }
    // Low 32 bits of the products (lanes 0 and 2, then 1 and 3).
    static I Mullo32(I a, I b) {
        // SSE2 multiplies only the even lanes, into 64-bit products, so the odd lanes are shifted
        // down for a second multiplication. The low 32 bits are the same for signed and unsigned
        // factors, so negative values work.
        const __m128i even = _mm_mul_epu32(a, b), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        // Each shuffle gathers the low halves of its two products, and the interleave restores the
        // lane order 0, 1, 2, 3.
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static void Store32(int32_t* out, I a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a); }
    static I Xor32(I a, I b) { return _mm_xor_si128(a, b); }
    static I Or32(I a, I b) { return _mm_or_si128(a, b); }
    static I AndNot32(I a, I b) { return _mm_andnot_si128(a, b); }
    static I CmpGt32(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    // The shift instructions read one count for all lanes from the low half of a vector.
    static __m128i MakeCount(int n) { return _mm_cvtsi32_si128(n); }
    static I Sll32(I a, __m128i n) { return _mm_sll_epi32(a, n); }
};

#include "engine/effects/rotate_lanes.inc"

// With the mapping as a template argument, each mapping gets its own loop, and the choice is made
// once per row.
template <Mapping M>
void IndexSse2(const RotateRow& r, int32_t* index, int n) {
    IndexRowLanes<Sse2, M>(r, index, n);
}

void WidenRow(const uint16_t* s, uint32_t* out, int n) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Interleaving with zeros puts a 0 above each 16-bit pixel, which is zero extension in
        // little-endian order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(p, zero));
    }
    // The scalar form takes the 0 to 7 pixels left over, so nothing is read or written past n.
    WidenRowScalar(s + i, out + i, n - i);
}

// Eight pixels a step without a branch: each value read where its index
// points (a pixel showing nothing reads entry 0 and drops it), then a blend.
void StoreRow(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        alignas(16) uint32_t v[8];
        for (int k = 0; k < 8; ++k) {
            // The arithmetic shift makes none all ones for a negative index and 0 otherwise. Entry
            // 0 of source must be readable even if the whole row shows nothing.
            const int32_t at = index[i + k], none = at >> 31;
            v[k] = source[at & ~none] & static_cast<uint32_t>(~none);
        }
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(v + 4));
        const __m128i zero = _mm_setzero_si128();
        // The low 16 bits of each value, sign-extended so that the saturating pack keeps them.
        auto low16 = [](__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); };
        // Without the sign extension the signed pack would clamp 0xFFFF to 0x7FFF; as -1 it comes
        // through as 0xFFFF.
        const __m128i value = _mm_packs_epi32(low16(low), low16(high));
        // The comparison is over all 32 bits, as in the scalar form, so 0x10000 is not kept out
        // and writes a 0.
        const __m128i keep = _mm_packs_epi32(_mm_cmpeq_epi32(low, zero), _mm_cmpeq_epi32(high, zero));
        __m128i* to = reinterpret_cast<__m128i*>(d + i);
        const __m128i old = _mm_loadu_si128(to);
        // All eight destination pixels are written, the kept ones with the value just read.
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, value)));
    }
    // Only index and d advance: the indices count from the start of source.
    StoreRowScalar(source, index + i, d + i, n - i);
}
}  // namespace sse2lanes

#if OX_AVX2_INTRINSICS
// Everything of the AVX2 copy is compiled for AVX2; it runs only where the
// processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2lanes {

// Fixed-point positions p0 + k step (k = 0..7) as floor quotient and
// remainder by 360, stepped eight pixels at a time.
struct Div360 {
    // Between steps every lane keeps 0 <= r < 360 and p = 360 q + r. dq and dr split eight steps
    // in the same way.
    __m256i q, r, dq, dr;
    Div360(int64_t p0, int32_t step) {
        alignas(32) int32_t q0[8], r0[8];
        for (int k = 0; k < 8; ++k) {
            const int64_t p = p0 + static_cast<int64_t>(k) * step;
            // Adding 359 before the division rounds negative positions down: -1 gives quotient -1
            // and remainder 359, while -360 gives -1 and 0.
            const int64_t f = p >= 0 ? p / 360 : -((-p + 359) / 360);
            q0[k] = static_cast<int32_t>(f), r0[k] = static_cast<int32_t>(p - 360 * f);
        }
        q = _mm256_load_si256(reinterpret_cast<const __m256i*>(q0));
        r = _mm256_load_si256(reinterpret_cast<const __m256i*>(r0));
        const int64_t d = 8 * static_cast<int64_t>(step);
        // The floor keeps dr in 0..359 for negative steps too. A step of -100 makes d = -800, so
        // dq = -3 and dr = 280.
        const int64_t f = d >= 0 ? d / 360 : -((-d + 359) / 360);
        dq = _mm256_set1_epi32(static_cast<int32_t>(f));
        dr = _mm256_set1_epi32(static_cast<int32_t>(d - 360 * f));
    }
    // The quotient truncated toward zero: one more than the floor for
    // negative positions that are not multiples of 360.
    __m256i Trunc() const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i up = _mm256_andnot_si256(_mm256_cmpeq_epi32(r, zero), _mm256_cmpgt_epi32(zero, q));
        // up is -1 in the lanes to correct, so subtracting it adds one. Position -1 is held as -1
        // remainder 359 and comes out as 0, like -1 / 360 in the scalar rule.
        return _mm256_sub_epi32(q, up);
    }
    // Two remainders add up to at most 718, so a single correction by 360 is enough. Position -100
    // (q = -1, r = 260) plus dq = -3, dr = 280 first gives r = 540, then r = 180 and q = -3, which
    // is -900.
    void Next() {
        r = _mm256_add_epi32(r, dr);
        const __m256i over = _mm256_cmpgt_epi32(r, _mm256_set1_epi32(359));
        r = _mm256_sub_epi32(r, _mm256_and_si256(over, _mm256_set1_epi32(360)));
        // over is -1 where the remainder wrapped, so subtracting it carries one into the quotient.
        q = _mm256_sub_epi32(_mm256_add_epi32(q, dq), over);
    }
};

// Vector form of IndexRowTabledScalar with the divisions replaced by Div360's additions. It checks
// no range itself: quotients and offsets have to fit 32 bits, and the tables must cover the row,
// because the gathers read wherever they point.
void IndexTabled(const RotateRow& r, const AxisTables& t, int32_t* index, int n) {
    Div360 u(r.u0, r.c), v(r.v0, r.s);
    const __m256i uFirst = _mm256_set1_epi32(t.columnsFirst), vFirst = _mm256_set1_epi32(t.rowsFirst);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    if (!t.columns) {
        // Plain: inside when 0 <= column < sw and 0 <= row < sh (compared
        // unsigned: a negative one is large).
        const __m256i flip = _mm256_set1_epi32(INT32_MIN);
        const __m256i ox = _mm256_set1_epi32(static_cast<int32_t>(r.ox)), oy = _mm256_set1_epi32(static_cast<int32_t>(r.oy));
        // AVX2 compares only as signed. Flipping the top bit of both sides gives unsigned order:
        // column -1 turns into the largest value and fails against sw.
        const __m256i sw = _mm256_set1_epi32(static_cast<int32_t>(r.sw) ^ INT32_MIN);
        const __m256i sh = _mm256_set1_epi32(static_cast<int32_t>(r.sh) ^ INT32_MIN);
        const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(r.step));
        for (; i + 8 <= n; i += 8, u.Next(), v.Next()) {
            const __m256i col = _mm256_sub_epi32(u.Trunc(), ox), row = _mm256_sub_epi32(v.Trunc(), oy);
            const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(sw, _mm256_xor_si256(col, flip)),
                                                    _mm256_cmpgt_epi32(sh, _mm256_xor_si256(row, flip)));
            // Lanes outside the source may hold a meaningless product here; the blend below
            // replaces them with -1.
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(row, step), col);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + i),
                                _mm256_or_si256(_mm256_and_si256(inside, at), _mm256_andnot_si256(inside, _mm256_set1_epi32(-1))));
        }
    }
    for (; t.columns && i + 8 <= n; i += 8, u.Next(), v.Next()) {
        const __m256i col = _mm256_i32gather_epi32(t.columns, _mm256_sub_epi32(u.Trunc(), uFirst), 4);
        const __m256i row = _mm256_i32gather_epi32(t.rows, _mm256_sub_epi32(v.Trunc(), vFirst), 4);
        // The mask is all ones where either entry is -1, and OR-ing it onto the sum turns that sum
        // into -1.
        const __m256i none = _mm256_cmpgt_epi32(zero, _mm256_or_si256(col, row));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + i), _mm256_or_si256(_mm256_add_epi32(col, row), none));
    }
    if (i < n) {
        // The leftover pixels restart from exact 64-bit positions i steps along, so they match
        // what the lanes would have given.
        RotateRow rest = r;
        rest.u0 += static_cast<int64_t>(i) * r.c, rest.v0 += static_cast<int64_t>(i) * r.s;
        IndexRowTabledScalar(rest, t, index + i, n - i);
    }
}

void StoreRow(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    const __m256i none = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
        const __m256i valid = _mm256_cmpgt_epi32(at, none);
        // Lanes with a negative index are not read at all and take 0, so unlike the SSE2 form this
        // one does not touch entry 0 for them.
        const __m256i p = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(source), at, valid, 4);
        // There is no not-equal comparison, so the equality mask is inverted.
        const __m256i show = _mm256_xor_si256(_mm256_cmpeq_epi32(p, zero), none);
        const __m256i low = _mm256_and_si256(p, _mm256_set1_epi32(0xFFFF));
        // Packing the two 128-bit halves separately keeps the pixels in order; a 256-bit pack
        // would interleave the halves. The values are already cut to 16 bits, so the unsigned
        // saturation changes none.
        const __m128i value = _mm_packus_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
        const __m128i mask = _mm_packs_epi32(_mm256_castsi256_si128(show), _mm256_extracti128_si256(show, 1));
        __m128i* to = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(to, _mm_blendv_epi8(_mm_loadu_si128(to), value, mask));
    }
    StoreRowScalar(source, index + i, d + i, n - i);
}

void WidenRow(const uint16_t* s, uint32_t* out, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))));
    WidenRowScalar(s + i, out + i, n - i);
}

// The gather reads four bytes per entry, so the table needs one readable entry after the last one
// used: pixel 0xFFFF also touches entry 65536.
void TintRow(const uint16_t* s, const uint16_t* table, uint32_t* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), low = _mm256_set1_epi32(0xFFFF), flag = _mm256_set1_epi32(0x10000);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        // Four bytes at each pixel's entry: its value and the next one's, dropped.
        const __m256i t = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), p, 2);
        const __m256i v = _mm256_or_si256(_mm256_and_si256(t, low), flag);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_andnot_si256(_mm256_cmpeq_epi32(p, zero), v));
    }
    TintRowScalar(s + i, table, out + i, n - i);
}

void TintRuleRow(const uint16_t* s, const TintRule& rule, uint32_t* out, int n) {
    __m256i low[3], high[3];
    __m128i at[3], place[3];
    for (int ch = 0; ch < 3; ++ch) {
        // The byte shuffle looks up 16 entries within each 128-bit half, so the 32 entries are
        // split in two and each part is copied to both halves.
        low[ch] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rule.tinted[ch])));
        high[ch] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rule.tinted[ch] + 16)));
        at[ch] = _mm_cvtsi32_si128(static_cast<int>(rule.at[ch]));
        place[ch] = _mm_cvtsi32_si128(static_cast<int>(rule.place[ch]));
    }
    const __m256i five = _mm256_set1_epi16(31), fifteen = _mm256_set1_epi16(15), byte = _mm256_set1_epi16(0xFF);
    // Selects the top bit only when the rule does not use it; otherwise the mask is 0 and no pixel
    // is blanked.
    const __m256i outside = rule.top ? _mm256_setzero_si256() : _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i zero = _mm256_setzero_si256(), flag = _mm256_set1_epi32(0x10000);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // A pixel outside the layout has components 0.
        const __m256i q = _mm256_andnot_si256(_mm256_srai_epi16(_mm256_and_si256(p, outside), 15), p);
        __m256i v = zero;
        for (int ch = 0; ch < 3; ++ch) {
            // Component c in each 16-bit lane's low byte, its high byte 0: the
            // byte shuffles give entry c & 15 of either half below and entry 0
            // above, which the mask drops.
            const __m256i c = _mm256_and_si256(_mm256_srl_epi16(q, at[ch]), five);
            // For component 20 the low table yields entry 4 and the high one entry 16 + 4; since
            // 20 > 15 the blend takes the high one.
            const __m256i t = _mm256_blendv_epi8(_mm256_shuffle_epi8(low[ch], c), _mm256_shuffle_epi8(high[ch], c),
                                                 _mm256_cmpgt_epi16(c, fifteen));
            // Shifting within 16-bit lanes drops whatever passes bit 15, just as the scalar form's
            // 0xFFFF mask does.
            v = _mm256_or_si256(v, _mm256_sll_epi16(_mm256_and_si256(t, byte), place[ch]));
        }
        // Tested on the original p, not on q, so a pixel blanked for its top bit still counts as
        // opaque.
        const __m256i transparent = _mm256_cmpeq_epi16(p, zero);
        for (int half = 0; half < 2; ++half) {
            const __m128i vh = half ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v);
            const __m128i th = half ? _mm256_extracti128_si256(transparent, 1) : _mm256_castsi256_si128(transparent);
            // The mask is sign-extended so that it covers the flag bit too: transparent pixels
            // come out as a full 0.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8 * half),
                                _mm256_andnot_si256(_mm256_cvtepi16_epi32(th), _mm256_or_si256(_mm256_cvtepu16_epi32(vh), flag)));
        }
    }
    TintRuleRowScalar(s + i, rule, out + i, n - i);
}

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
    // Rounds within double, so it does not depend on the value fitting a 32-bit integer as the
    // SSE2 form does.
    static D Trunc(D a) {
        return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static void Store(int32_t* out, D a) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(a));
    }
    using I = __m256i;
    // The upper half is undefined after the cast. Join uses only the low halves, so a value from
    // here must go through it before all eight lanes count.
    static I ToInt(D a) { return _mm256_castsi128_si256(_mm256_cvttpd_epi32(a)); }
    static I Join(I low, I high) { return _mm256_inserti128_si256(low, _mm256_castsi256_si128(high), 1); }
    static I Set1x32(int32_t v) { return _mm256_set1_epi32(v); }
    static I And32(I a, I b) { return _mm256_and_si256(a, b); }
    static I Add32(I a, I b) { return _mm256_add_epi32(a, b); }
    static I Abs32(I a) { return _mm256_abs_epi32(a); }
    static I Mullo32(I a, I b) { return _mm256_mullo_epi32(a, b); }
    static void Store32(int32_t* out, I a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a); }
    static I Xor32(I a, I b) { return _mm256_xor_si256(a, b); }
    static I Or32(I a, I b) { return _mm256_or_si256(a, b); }
    static I AndNot32(I a, I b) { return _mm256_andnot_si256(a, b); }
    static I CmpGt32(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    static __m128i MakeCount(int n) { return _mm_cvtsi32_si128(n); }
    static I Sll32(I a, __m128i n) { return _mm256_sll_epi32(a, n); }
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
using avx2lanes::IndexAvx2;
#endif

using sse2lanes::IndexSse2;

}  // namespace

void WidenRowSse2(const uint16_t* s, uint32_t* out, int n) { sse2lanes::WidenRow(s, out, n); }
void StoreRowSse2(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    sse2lanes::StoreRow(source, index, d, n);
}
// Turns the run-time mapping into a template argument, once per row.
void IndexRowSse2(Mapping m, const RotateRow& r, int32_t* index, int n) {
    switch (m) {
        case Mapping::Plain: IndexSse2<Mapping::Plain>(r, index, n); break;
        case Mapping::Tile: IndexSse2<Mapping::Tile>(r, index, n); break;
        case Mapping::Zoom: IndexSse2<Mapping::Zoom>(r, index, n); break;
        case Mapping::ZoomTile: IndexSse2<Mapping::ZoomTile>(r, index, n); break;
    }
}
#else
// Without the intrinsics the SSE2 names still exist and run the scalar rule, so the code that
// selects kernels needs no conditions of its own.
void WidenRowSse2(const uint16_t* s, uint32_t* out, int n) { WidenRowScalar(s, out, n); }
void StoreRowSse2(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    StoreRowScalar(source, index, d, n);
}
void IndexRowSse2(Mapping m, const RotateRow& r, int32_t* index, int n) { IndexRowScalar(m, r, index, n); }
#endif

#if OX_AVX2_INTRINSICS
void WidenRowAvx2(const uint16_t* s, uint32_t* out, int n) { avx2lanes::WidenRow(s, out, n); }
void TintRowAvx2(const uint16_t* s, const uint16_t* table, uint32_t* out, int n) { avx2lanes::TintRow(s, table, out, n); }
void TintRuleRowAvx2(const uint16_t* s, const TintRule& rule, uint32_t* out, int n) {
    avx2lanes::TintRuleRow(s, rule, out, n);
}
void StoreRowAvx2(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    avx2lanes::StoreRow(source, index, d, n);
}
void IndexRowTabledAvx2(const RotateRow& r, const AxisTables& t, int32_t* index, int n) {
    avx2lanes::IndexTabled(r, t, index, n);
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
void WidenRowAvx2(const uint16_t* s, uint32_t* out, int n) { WidenRowScalar(s, out, n); }
void TintRowAvx2(const uint16_t* s, const uint16_t* table, uint32_t* out, int n) { TintRowScalar(s, table, out, n); }
void TintRuleRowAvx2(const uint16_t* s, const TintRule& rule, uint32_t* out, int n) { TintRuleRowScalar(s, rule, out, n); }
void StoreRowAvx2(const uint32_t* source, const int32_t* index, uint16_t* d, int n) {
    StoreRowScalar(source, index, d, n);
}
void IndexRowTabledAvx2(const RotateRow& r, const AxisTables& t, int32_t* index, int n) {
    IndexRowTabledScalar(r, t, index, n);
}
void IndexRowAvx2(Mapping m, const RotateRow& r, int32_t* index, int n) { IndexRowScalar(m, r, index, n); }
#endif

void IndexRow(Mapping m, const RotateRow& r, int32_t* index, int n) {
    const platform::cpu::Simd level = platform::cpu::Level();
    // The range test is made for each row, so one row too large for 32-bit lanes falls back to
    // 64-bit arithmetic without affecting the others.
    if (level == platform::cpu::Simd::Scalar || !RowFitsLanes(r, n)) return IndexRowScalar(m, r, index, n);
    // On wasm the SSE2 lanes measured 4 times slower than the scalar rule (web
    // bench, a zoomed tiled 800 x 600 screen: 15.5 ms against 3.9).
    const auto sse2 = OX_SSE2_UNLESS_WASM(IndexRowSse2, IndexRowScalar);
    (level >= platform::cpu::Simd::Avx2 ? IndexRowAvx2 : sse2)(m, r, index, n);
}

}  // namespace oxDraw::rotate
