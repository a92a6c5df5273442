// Row kernels of the translucent effects: the scalar references and branch-free
// select loops over SSE2 (always there on x86-64) and AVX2, chosen by
// platform::cpu::Level(). A vector kernel computes a whole block of pixels and
// puts the destination's own value back wherever the source pixel is 0.
#include "engine/effects/translucent_kernels.h"

#include <cmath>
#include <initializer_list>

#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/simd_lanes.h"
#include "platform/cpu.h"

namespace oxDraw::translucent {

// ---- half mix ----

void HalfRowScalar(const uint16_t* s, uint16_t* d, size_t n, uint16_t halfMask) {
    for (size_t i = 0; i < n; ++i)
        if (s[i] != 0) d[i] = static_cast<uint16_t>(((s[i] >> 1) & halfMask) + ((d[i] >> 1) & halfMask));
}


// ---- cross-fade ----

void FadeRowTable(const uint16_t* s, uint16_t* d, size_t n, const int levelIndex[3]) {
    const uint16_t* fade[3];
    // Each pointer is moved to the start of its channel's block for the wanted level, so the pixel
    // loop only adds source x 32 + destination. Source 3 over destination 5 reads entry 3 x 32 + 5
    // = 101.
    for (int ch = 0; ch < 3; ++ch) fade[ch] = EFFECTS.crossFade + FadeIndex(ch, levelIndex[ch], 0, 0);
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint8_t* sc = EFFECTS.split[s[i]];
        const uint8_t* dc = EFFECTS.split[d[i]];
        // The entries are combined without a shift, so each must already sit in its channel's bit
        // position. The destination pixel is split before it is overwritten.
        d[i] = fade[0][sc[0] * 32 + dc[0]] | fade[1][sc[1] * 32 + dc[1]] | fade[2][sc[2] * 32 + dc[2]];
    }
}

// Turns the fade into two saturating subtractions per channel. On false the setup has not been
// written, and the caller must use FadeRowTable instead, as BlendEffect does.
bool MakeFadeSetup(const uint32_t mask[3], const int levelIndex[3], FadeSetup* setup) {
    colour::Layout5 layout;
    if (!colour::MakeLayout5(mask, &layout)) return false;
    setup->topBitZero = layout.topBitZero;
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t shift = layout.shift5[ch];
        setup->channel[ch] = layout.field[ch];
        // The two losses add up to 31 steps, placed where the channel lies in the pixel. With
        // level index 10 the source loses 10 and the destination 21, so two full values of 31
        // leave 21 + 10 = 31 and the sum cannot carry into the next channel. The index must lie in
        // 0..31, or the destination's loss would wrap.
        setup->sourceLoss[ch] = static_cast<uint16_t>(static_cast<uint32_t>(levelIndex[ch]) << shift);
        setup->destLoss[ch] = static_cast<uint16_t>(static_cast<uint32_t>(31 - levelIndex[ch]) << shift);
    }
    return true;
}

namespace {
// Stops at 0 where a plain unsigned subtraction would wrap, exactly as the saturating subtraction
// of the vector rows does.
inline uint16_t SubFloor(uint16_t v, uint16_t loss) { return v > loss ? static_cast<uint16_t>(v - loss) : 0; }
}  // namespace

void FadeRowScalar(const uint16_t* s, uint16_t* d, size_t n, const FadeSetup& f) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        uint16_t sv = s[i], dv = d[i];
        if (f.topBitZero) {
            if (sv & 0x8000) sv = 0;
            if (dv & 0x8000) dv = 0;
        }
        uint16_t out = 0;
        for (int ch = 0; ch < 3; ++ch)
            out |= static_cast<uint16_t>(SubFloor(sv & f.channel[ch], f.sourceLoss[ch]) +
                                         SubFloor(dv & f.channel[ch], f.destLoss[ch]));
        d[i] = out;
    }
}

// ---- the vector half mix and cross-fade: one body per instruction set ----

// Where the build has not a set's vectors: the scalar forms under its names.
#define OX_SCALAR_KERNELS                                                                                  \
    void HalfRow(const uint16_t* s, uint16_t* d, size_t n, uint16_t m) { HalfRowScalar(s, d, n, m); }     \
    void FadeRow(const uint16_t* s, uint16_t* d, size_t n, const FadeSetup& f) { FadeRowScalar(s, d, n, f); } \
    void AlphaRowPair(const uint16_t* s, uint16_t* d, size_t n, const AlphaPair& r) { AlphaRowPairScalar(s, d, n, r); }
#define OX_LANES_BODY "engine/effects/translucent_kernels_body.inc"
#include "engine/effects/simd_bodies.inc"

// ---- opacity mix ----

namespace {
// Single-precision weights, products and the sum in double, truncated.
inline uint32_t MixChannel(uint32_t sc, uint32_t dc, float a, float w) {
    return static_cast<uint32_t>(static_cast<double>(sc) * static_cast<double>(a) +
                                 static_cast<double>(dc) * static_cast<double>(w));
}

// Every source pixel that is not 0 over its destination, by the native split:
// mix(ch, sc, dc, i) gives channel ch of pixel i, placed at its shift here.
template <class Mix>
inline void MixRow(const uint16_t* s, uint16_t* d, size_t n, const uint32_t shift[3], const uint32_t max[3], Mix mix) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch)
            out |= mix(ch, (s[i] >> shift[ch]) & max[ch], (d[i] >> shift[ch]) & max[ch], i) << shift[ch];
        d[i] = static_cast<uint16_t>(out);
    }
}
}  // namespace

void AlphaRowDirect(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& m) {
    MixRow(s, d, n, m.shift, m.max,
           [&](int ch, uint32_t sc, uint32_t dc, size_t) { return MixChannel(sc, dc, m.a[ch], m.w[ch]); });
}

void BuildAlphaTable(const AlphaMix& m, AlphaTable* table) {
    for (int ch = 0; ch < 3; ++ch) {
        // The side follows the channel's width, so a 5-6-5 layout fills 1024 + 4096 + 1024 = 6144
        // entries. AlphaRowTable must work out the same side, or it would read other pairs'
        // results.
        const uint32_t side = m.max[ch] + 1;
        for (uint32_t sc = 0; sc < side; ++sc)
            for (uint32_t dc = 0; dc < side; ++dc)
                table->entry[ch][sc * side + dc] = static_cast<uint16_t>(MixChannel(sc, dc, m.a[ch], m.w[ch]) << m.shift[ch]);
    }
}

void AlphaRowTable(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& m, const AlphaTable& t) {
    uint32_t side[3];
    for (int ch = 0; ch < 3; ++ch) side[ch] = m.max[ch] + 1;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t sc = (s[i] >> m.shift[ch]) & m.max[ch];
            const uint32_t dc = (d[i] >> m.shift[ch]) & m.max[ch];
            out |= t.entry[ch][sc * side[ch] + dc];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

#if OX_AVX2_INTRINSICS
// The rule itself, four channel values at a time in double precision: the
// same conversions, products, sum and truncation as AlphaRowDirect (separate
// multiply and add, never fused), so every pixel comes out the same.
__attribute__((target("avx2"))) void AlphaRowAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& m) {
    __m128i shift[3];
    __m256i max[3];
    __m256d a[3], w[3];
    for (int ch = 0; ch < 3; ++ch) {
        shift[ch] = _mm_cvtsi32_si128(static_cast<int>(m.shift[ch]));
        max[ch] = _mm256_set1_epi32(static_cast<int>(m.max[ch]));
        a[ch] = _mm256_set1_pd(static_cast<double>(m.a[ch]));
        w[ch] = _mm256_set1_pd(static_cast<double>(m.w[ch]));
    }
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i sRaw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dRaw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m256i sv = _mm256_cvtepu16_epi32(sRaw);
        const __m256i dv = _mm256_cvtepu16_epi32(dRaw);
        __m256i out = _mm256_setzero_si256();
        for (int ch = 0; ch < 3; ++ch) {
            const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(sv, shift[ch]), max[ch]);
            const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(dv, shift[ch]), max[ch]);
            const __m256d low = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(sc)), a[ch]),
                                              _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(dc)), w[ch]));
            const __m256d high =
                _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(sc, 1)), a[ch]),
                              _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(dc, 1)), w[ch]));
            const __m256i c = _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
            out = _mm256_or_si256(out, _mm256_sll_epi32(c, shift[ch]));
        }
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_blendv_epi8(packed, dRaw, _mm_cmpeq_epi16(sRaw, zero)));
    }
    AlphaRowDirect(s + i, d + i, n - i, m);
}
#else
void AlphaRowAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaMix& m) { AlphaRowDirect(s, d, n, m); }
#endif

// ---- opacity mix as an integer sum ----

namespace {

// Twenty-six fraction bits leave six whole bits in a 32-bit sum, just enough for channel values up
// to 63.
constexpr double kAlphaScale = 67108864.0;  // 2^26

// The rule for every pair of channel values up to max, by the given weights.
bool IntRuleHolds(uint32_t A, uint32_t B, float a, float w, uint32_t max) {
    // At most 64 x 64 = 4096 pairs are tried, stopping at the first mismatch. The caller must have
    // checked that the sums fit 32 bits, as a wrapped sum would make the comparison meaningless.
    for (uint32_t sc = 0; sc <= max; ++sc)
        for (uint32_t dc = 0; dc <= max; ++dc)
            if (((sc * A + dc * B) >> 26) != MixChannel(sc, dc, a, w)) return false;
    return true;
}

// A_c, B_c for one channel; false when none is known to give the rule.
bool ChannelInt(float a, float w, uint32_t max, bool search, uint32_t* A, uint32_t* B) {
    // Written as a negated range test so that a NaN weight fails as well. A channel above 63 would
    // break the 32-bit bound below.
    if (!(a >= 0.0f && a <= 1.0f && w >= 0.0f && w <= 1.0f) || max > 63) return false;
    const double sa = static_cast<double>(a) * kAlphaScale, sw = static_cast<double>(w) * kAlphaScale;
    const double fa = std::floor(sa), fw = std::floor(sw);
    // 63 x (A + B) must stay below 2^32.
    auto fits = [](double x, double y) { return 63.0 * (x + y) < 4294967296.0; };
    // Both weights are whole multiples of 2^-26, so the integer sum is exact and no pairs need
    // trying: 0.25 and 0.75 become 16777216 and 50331648. Every float from 0.125 to 1 scales to a
    // whole number, so only smaller weights can get past this branch.
    if (fa == sa && fw == sw) {
        if (!fits(sa, sw)) return false;
        *A = static_cast<uint32_t>(sa), *B = static_cast<uint32_t>(sw);
        return true;
    }
    if (!search) return false;
    // Rounding up comes first because weights cut down can fall just short of a whole result: with
    // A + B = 2^26 - 1, two values of 31 give 30 instead of 31. A and B are written only once a
    // pair has passed every test.
    for (double x : {std::ceil(sa), fa})
        for (double y : {std::ceil(sw), fw})
            if (fits(x, y) && IntRuleHolds(static_cast<uint32_t>(x), static_cast<uint32_t>(y), a, w, max)) {
                *A = static_cast<uint32_t>(x), *B = static_cast<uint32_t>(y);
                return true;
            }
    return false;
}

}  // namespace

// On false the rule may already hold some channels, so it must not be used; AlphaEffect records
// the failure in intFound and takes another path.
bool MakeAlphaInt(const AlphaMix& m, bool search, AlphaInt* rule) {
    for (int ch = 0; ch < 3; ++ch) {
        // Channels that share their weights share the answer.
        int same = -1;
        // A pair proven up to a larger maximum also holds for every smaller one, but not the
        // reverse. With equal weights and maxima 31, 63, 31, the second channel is worked out anew
        // and the third copies it.
        for (int k = 0; k < ch; ++k)
            if (m.a[k] == m.a[ch] && m.w[k] == m.w[ch] && m.max[k] >= m.max[ch]) same = k;
        if (same >= 0) {
            rule->A[ch] = rule->A[same], rule->B[ch] = rule->B[same];
        } else if (!ChannelInt(m.a[ch], m.w[ch], m.max[ch], search, &rule->A[ch], &rule->B[ch])) {
            return false;
        }
        rule->shift[ch] = m.shift[ch];
        rule->max[ch] = m.max[ch];
    }
    return true;
}

// ---- opacity mix as one multiply-add per channel ----

namespace {

// A_c, B_c and k for one channel; false when none of the candidates gives the
// rule. The rule's results for every pair are computed once; each candidate
// is then checked against all of them (most fail on the first few pairs).
bool ChannelPair(float a, float w, uint32_t max, uint32_t* A, uint32_t* B, uint32_t* k) {
    if (!(a >= 0.0f && a <= 1.0f && w >= 0.0f && w <= 1.0f) || max > 63) return false;
    const uint32_t side = max + 1;
    uint8_t want[64 * 64];
    for (uint32_t sc = 0; sc < side; ++sc)
        for (uint32_t dc = 0; dc < side; ++dc) want[sc * side + dc] = static_cast<uint8_t>(MixChannel(sc, dc, a, w));
    auto holds = [&](uint32_t x, uint32_t y, uint32_t bits) {
        for (uint32_t sc = 0; sc < side; ++sc)
            for (uint32_t dc = 0; dc < side; ++dc)
                if (((sc * x + dc * y) >> bits) != want[sc * side + dc]) return false;
        return true;
    };
    constexpr double kLimit = 32767.0;  // a signed 16-bit factor
    for (uint32_t bits = 0; bits <= 15; ++bits) {
        const double scale = static_cast<double>(1u << bits);
        const double fa = std::floor(static_cast<double>(a) * scale), fw = std::floor(static_cast<double>(w) * scale);
        // The nearest whole numbers and one step beyond each.
        for (double x = fa - 1.0; x <= fa + 2.0; x += 1.0)
            for (double y = fw - 1.0; y <= fw + 2.0; y += 1.0) {
                if (x < 0.0 || y < 0.0 || x > kLimit || y > kLimit) continue;
                if (holds(static_cast<uint32_t>(x), static_cast<uint32_t>(y), bits)) {
                    *A = static_cast<uint32_t>(x), *B = static_cast<uint32_t>(y), *k = bits;
                    return true;
                }
            }
    }
    return false;
}

}  // namespace

bool MakeAlphaPair(const AlphaMix& m, AlphaPair* rule) {
    for (int ch = 0; ch < 3; ++ch) {
        int same = -1;
        for (int c = 0; c < ch; ++c)
            if (m.a[c] == m.a[ch] && m.w[c] == m.w[ch] && m.max[c] >= m.max[ch]) same = c;
        if (same >= 0) {
            rule->A[ch] = rule->A[same], rule->B[ch] = rule->B[same], rule->k[ch] = rule->k[same];
        } else if (!ChannelPair(m.a[ch], m.w[ch], m.max[ch], &rule->A[ch], &rule->B[ch], &rule->k[ch])) {
            return false;
        }
        rule->shift[ch] = m.shift[ch];
        rule->max[ch] = m.max[ch];
    }
    return true;
}

void AlphaRowPairScalar(const uint16_t* s, uint16_t* d, size_t n, const AlphaPair& r) {
    MixRow(s, d, n, r.shift, r.max,
           [&](int ch, uint32_t sc, uint32_t dc, size_t) { return (sc * r.A[ch] + dc * r.B[ch]) >> r.k[ch]; });
}

namespace {
// The lanes of one rule: every pixel takes the same pair.
struct UniformLanes {
    uint32_t A[3][8], B[3][8];  // eight copies, so that a vector load reads them
    // Holds pointers into this object's own A and B, so a copy would go on reading the original's
    // arrays. The rows below keep one local object alive for the whole call.
    AlphaLanes lanes;
    explicit UniformLanes(const AlphaInt& r) {
        for (int ch = 0; ch < 3; ++ch) {
            for (int i = 0; i < 8; ++i) A[ch][i] = r.A[ch], B[ch][i] = r.B[ch];
            lanes.A[ch] = A[ch], lanes.B[ch] = B[ch];
            lanes.shift[ch] = r.shift[ch], lanes.max[ch] = r.max[ch];
        }
        // A step of 0 keeps every pixel index at the same place, so each block reads the same
        // eight copies and each scalar pixel reads the first.
        lanes.step = 0;
    }
};
}  // namespace

void AlphaRowInt(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& r) {
    const UniformLanes u(r);
    AlphaRowLanes(s, d, n, u.lanes);
}

void AlphaRowIntAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& r) {
    const UniformLanes u(r);
    AlphaRowLanesAvx2(s, d, n, u.lanes);
}

void AlphaRowLanes(const uint16_t* s, uint16_t* d, size_t n, const AlphaLanes& r) {
    MixRow(s, d, n, r.shift, r.max, [&](int ch, uint32_t sc, uint32_t dc, size_t i) {
        return (sc * r.A[ch][i * r.step] + dc * r.B[ch][i * r.step]) >> 26;
    });
}

#if OX_SSE2_INTRINSICS
// s x A + d x B with A = Ah x 2^13 + Al (and B likewise; all halves below
// 2^13 + 1, so that they are signed 16-bit factors): (s x Ah + d x Bh) << 13
// plus s x Al + d x Bl, each a multiply-add of interleaved (s, d) pairs.
void AlphaRowIntSse2(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& r) {
    __m128i shift[3], max[3], high[3], low[3];
    for (int ch = 0; ch < 3; ++ch) {
        shift[ch] = _mm_cvtsi32_si128(static_cast<int>(r.shift[ch]));
        max[ch] = _mm_set1_epi16(static_cast<short>(r.max[ch]));
        high[ch] = _mm_set1_epi32(static_cast<int>((r.B[ch] >> 13) << 16 | (r.A[ch] >> 13)));
        low[ch] = _mm_set1_epi32(static_cast<int>((r.B[ch] & 0x1FFF) << 16 | (r.A[ch] & 0x1FFF)));
    }
    auto half = [](__m128i pairs, __m128i hi, __m128i lo) {
        const __m128i sum = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(pairs, hi), 13), _mm_madd_epi16(pairs, lo));
        return _mm_srli_epi32(sum, 26);
    };
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i sRaw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dRaw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i out = zero;
        for (int ch = 0; ch < 3; ++ch) {
            const __m128i sc = _mm_and_si128(_mm_srl_epi16(sRaw, shift[ch]), max[ch]);
            const __m128i dc = _mm_and_si128(_mm_srl_epi16(dRaw, shift[ch]), max[ch]);
            const __m128i c = _mm_packs_epi32(half(_mm_unpacklo_epi16(sc, dc), high[ch], low[ch]),
                                              half(_mm_unpackhi_epi16(sc, dc), high[ch], low[ch]));
            out = _mm_or_si128(out, _mm_sll_epi16(c, shift[ch]));
        }
        const __m128i clear = _mm_cmpeq_epi16(sRaw, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(clear, dRaw), _mm_andnot_si128(clear, out)));
    }
    AlphaRowInt(s + i, d + i, n - i, r);
}
#else
void AlphaRowIntSse2(const uint16_t* s, uint16_t* d, size_t n, const AlphaInt& r) { AlphaRowInt(s, d, n, r); }
#endif

#if OX_AVX2_INTRINSICS
__attribute__((target("avx2"))) void AlphaRowLanesAvx2(const uint16_t* s, uint16_t* d, size_t n,
                                                       const AlphaLanes& r) {
    __m128i shift[3];
    __m256i max[3];
    for (int ch = 0; ch < 3; ++ch) {
        shift[ch] = _mm_cvtsi32_si128(static_cast<int>(r.shift[ch]));
        max[ch] = _mm256_set1_epi32(static_cast<int>(r.max[ch]));
    }
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i sRaw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dRaw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m256i sv = _mm256_cvtepu16_epi32(sRaw);
        const __m256i dv = _mm256_cvtepu16_epi32(dRaw);
        __m256i out = _mm256_setzero_si256();
        for (int ch = 0; ch < 3; ++ch) {
            const __m256i A = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.A[ch] + i * r.step));
            const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.B[ch] + i * r.step));
            const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(sv, shift[ch]), max[ch]);
            const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(dv, shift[ch]), max[ch]);
            const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(sc, A), _mm256_mullo_epi32(dc, B));
            out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_srli_epi32(sum, 26), shift[ch]));
        }
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_blendv_epi8(packed, dRaw, _mm_cmpeq_epi16(sRaw, zero)));
    }
    AlphaLanes rest = r;
    for (int ch = 0; ch < 3; ++ch) rest.A[ch] += i * r.step, rest.B[ch] += i * r.step;
    AlphaRowLanes(s + i, d + i, n - i, rest);
}

#else
void AlphaRowLanesAvx2(const uint16_t* s, uint16_t* d, size_t n, const AlphaLanes& r) { AlphaRowLanes(s, d, n, r); }
#endif

// ---- dispatch ----

HalfRowFn HalfRow() { return platform::cpu::Choose<HalfRowFn>(HalfRowScalar, sse2::HalfRow, avx2::HalfRow); }
FadeRowFn FadeRow() { return platform::cpu::Choose<FadeRowFn>(FadeRowScalar, sse2::FadeRow, avx2::FadeRow); }
AlphaIntRowFn AlphaIntRow() {
    // On wasm the SSE2 sum measured slower than the scalar row (web bench, an
    // 800 x 600 screen: 1716 us against 1131).
    return platform::cpu::Choose<AlphaIntRowFn>(AlphaRowInt, OX_SSE2_UNLESS_WASM(AlphaRowIntSse2, AlphaRowInt),
                                                AlphaRowIntAvx2);
}
AlphaPairRowFn AlphaPairRow() {
    return platform::cpu::Choose<AlphaPairRowFn>(AlphaRowPairScalar, sse2::AlphaRowPair, avx2::AlphaRowPair);
}

}  // namespace oxDraw::translucent
