// The references and the spread-form kernels of the glow and the back-buffer
// filters.
#include "engine/effects/filter_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/simd_lanes.h"
#include "platform/cpu.h"

namespace oxDraw::filters {

namespace {

// Rebuilds three 5-bit components at the screen's 5-bit shifts.
uint16_t Placed(const PixelInfo& pf, int r, int g, int b) {
    return static_cast<uint16_t>((static_cast<uint32_t>(r) << pf.shift5[0]) |
                                 (static_cast<uint32_t>(g) << pf.shift5[1]) |
                                 (static_cast<uint32_t>(b) << pf.shift5[2]));
}

// Mean of four pixels from their table splits, lowered where asked.
uint16_t MeanReference(uint16_t a, uint16_t b, uint16_t c, uint16_t d, const int lower[3]) {
    const uint8_t *sa = EFFECTS.split[a], *sb = EFFECTS.split[b], *sc = EFFECTS.split[c], *sd = EFFECTS.split[d];
    int m[3];
    for (int ch = 0; ch < 3; ++ch) {
        // Four components add up to at most 124, and the shift truncates: 10, 11, 11 and 11 sum to
        // 43 and give 10, or 9 when lowered. A mean of 0 stays 0 instead of going negative and
        // spilling into other channels.
        m[ch] = (sa[ch] + sb[ch] + sc[ch] + sd[ch]) >> 2;
        if (lower[ch] && m[ch] > 0) --m[ch];
    }
    return Placed(DRAW.pf, m[0], m[1], m[2]);
}

// Packs the flags into one word with a 1 at the bottom of each chosen channel's field, so one
// subtraction can lower all three. The result is 0 when no channel is asked for, which BlurFast
// uses to pick the loop without lowering.
uint32_t LowerUnits(const Spread& sp, const int lower[3]) {
    return (lower[0] ? sp.unit[0] : 0) | (lower[1] ? sp.unit[1] : 0) | (lower[2] ? sp.unit[2] : 0);
}

}  // namespace

// Fills the masks and units with which a pixel is handled as one 32-bit word: red and blue stay in
// place and green moves up 16 bits, which leaves empty bits above each field for sums. In a 5-6-5
// layout blue starts at bit 0, red at 11 and green at 22. Returns false, with sp untouched, when
// MakeLayout5 rejects the channel masks.
bool MakeSpread(const PixelInfo& pf, Spread* sp) {
    colour::Layout5 layout;
    if (!colour::MakeLayout5(pf.mask, &layout)) return false;
    // The 5-bit fields as the spread form takes them (green by its top five bits).
    sp->rbMask = layout.field[0] | layout.field[2];
    sp->gMask = layout.field[1];
    sp->topBit = layout.topBitZero ? 0x8000 : 0;
    const uint32_t r = pf.shift5[0], g = pf.shift5[1] + 16;
    sp->unit[0] = 1u << r, sp->unit[1] = 1u << g, sp->unit[2] = 1u;
    sp->fields = (31u << r) | (31u << g) | 31u;
    sp->carries = (32u << r) | (32u << g) | 32u;
    return true;
}

// Steps to the next entry of the random table. After the last one it draws once from std::rand and
// restarts at an entry from 0 to 999, so the fast filters must wrap at the same point as the
// references to leave the generator in the same state.
int NextRandom(int position) {
    ++position;
    return position > kRandomSize - 1 ? std::rand() % 1000 : position;
}

// ---- glow ----

void GlowReference(const EffectView& v, const GlowArgs& g, int* randomPos) {
    const EffectArea& a = v.area;
    const ClipRect& b = v.bounds;
    const PixelInfo& pf = DRAW.pf;
    // Adds light to one back-buffer pixel, each component capped at 31. The pixel is read again
    // each time, so light from several sources accumulates.
    auto apply = [&](int tx, int ty, const int light[3]) {
        uint16_t* t = v.back.At(tx, ty);
        const uint8_t* s = EFFECTS.split[*t];
        *t = Placed(pf, std::min(s[0] + light[0], 31), std::min(s[1] + light[1], 31), std::min(s[2] + light[2], 31));
    };
    for (int r = 0; r < a.h; ++r)
        for (int c = 0; c < a.w; ++c) {
            const uint16_t p = *v.source.At(a.sx + c, a.sy + r);
            if (p == 0) continue;
            const int X = a.x + c, Y = a.y + r;
            if (g.drawSource) *v.back.At(X, Y) = p;
            int light[3];
            for (int ch = 0; ch < 3; ++ch) light[ch] = EFFECTS.split[p][ch] >> g.shift[ch];
            // One entry is taken per opaque pixel, even if its light is already spent; the
            // position wraps to 0 here, not through NextRandom.
            const int n = EFFECTS.random[*randomPos];
            *randomPos = (*randomPos + 1) % kRandomSize;
            for (int& l : light) l = l >= n ? l - n : 0;
            // The light is weakened before it is applied. A strongest component of 20 with shift 1
            // and flicker 2 starts at 8, so the steps carry 7 down to 1 and the eighth breaks out.
            // A start of 31 is spent at k = 30, so the bound cuts nothing off.
            for (int k = 0; k <= 30; ++k) {
                for (int& l : light)
                    if (l > 0) --l;
                if (light[0] + light[1] + light[2] == 0) break;
                // Sideways offsets start at 0 but row offsets at 1: in step 0 the diagonal rays
                // hit the same pixel straight above or below as the vertical ray.
                const bool left = X - k >= b.left, right = X + k < b.right;
                if (Y - k - 1 >= b.top) {
                    if (g.directions & 64) apply(X, Y - k - 1, light);
                    if ((g.directions & 32) && left) apply(X - k, Y - k - 1, light);
                    if ((g.directions & 128) && right) apply(X + k, Y - k - 1, light);
                }
                if (Y + k + 1 < b.bottom) {
                    if (g.directions & 2) apply(X, Y + k + 1, light);
                    if ((g.directions & 1) && left) apply(X - k, Y + k + 1, light);
                    if ((g.directions & 4) && right) apply(X + k, Y + k + 1, light);
                }
                if ((g.directions & 8) && left) apply(X - k, Y, light);
                if ((g.directions & 16) && right) apply(X + k, Y, light);
            }
        }
}

// Saturating additions commute, so each source pixel may send its light one
// direction after the other instead of one step after the other: only the
// order of the source pixels (whose copies replace earlier light) matters.
namespace {

// Per source pixel of the row being lit: its light's three components (0
// for transparent pixels and spent light).
uint16_t g_light[3][16384];

// Same result as GlowReference, with the work regrouped by row. The first pass over a row copies
// its pixels in order, sends the sideways light and notes each starting light in g_light; the
// second sends the six other rays one step at a time through the row kernel. Rows must run top to
// bottom, because a later row's copies replace light that earlier rows threw onto them.
template <bool Top>
void GlowAs(const EffectView& v, const GlowArgs& g, const Spread& sp, int* randomPos) {
    const EffectArea& a = v.area;
    const ClipRect& b = v.bounds;
    const int none[3] = {0, 0, 0};
    const RowSetup setup = MakeRowSetup(DRAW.pf, none, 0, false);
    const GlowRowFn lightRow = GlowRow();
    const uint16_t* lights[3] = {g_light[0], g_light[1], g_light[2]};
    // A component starts at 31 at most and loses 1 before its first use, so there are at most 30
    // steps.
    uint32_t light[31];
    for (int r = 0; r < a.h; ++r) {
        const uint16_t* src = v.source.At(a.sx, a.sy + r);
        const int Y = a.y + r;
        // First, in the frame's order, the copies and the light along the
        // row itself: a later copy replaces earlier light there.
        int longest = 0;
        for (int c = 0; c < a.w; ++c) {
            // Cleared for transparent pixels too: the buffer still holds the previous row's light,
            // and the kernels read straight across the gaps.
            g_light[0][c] = g_light[1][c] = g_light[2][c] = 0;
            const uint16_t p = src[c];
            if (p == 0) continue;
            const int X = a.x + c;
            uint16_t* here = v.back.At(X, Y);
            if (g.drawSource) *here = p;
            const uint8_t* split = EFFECTS.split[p];
            const int n = EFFECTS.random[*randomPos];
            *randomPos = *randomPos + 1 == kRandomSize ? 0 : *randomPos + 1;
            int l[3], strongest = 0;
            for (int ch = 0; ch < 3; ++ch) {
                l[ch] = split[ch] >> g.shift[ch];
                l[ch] = l[ch] >= n ? l[ch] - n : 0;
                strongest = std::max(strongest, l[ch]);
            }
            // Step k carries each component less k + 1; the light ends when
            // the strongest one is spent.
            const int steps = strongest - 1;
            // A strongest component of 1 or 0 is spent before step 0. Its random entry has been
            // used up by then, as in the reference.
            if (steps <= 0) continue;
            for (int ch = 0; ch < 3; ++ch) g_light[ch][c] = static_cast<uint16_t>(l[ch]);
            longest = std::max(longest, steps);
            if (!(g.directions & (8 | 16))) continue;
            // Components run out separately: starts of 5, 2 and 0 give 4, 1, 0 in step 0 and 3, 0,
            // 0 in step 1.
            for (int k = 0; k < steps; ++k)
                light[k] = sp.Pack(std::max(l[0] - k - 1, 0), std::max(l[1] - k - 1, 0), std::max(l[2] - k - 1, 0));
            if (g.directions & 8) {
                // Step k lands on X - k, so steps up to X - b.left stay inside: with X 12 and the
                // edge at 10, three steps fit.
                const int count = std::min(steps, X - b.left + 1);
                for (int k = 0; k < count; ++k) here[-k] = sp.Rebuild(sp.AddCappedForRebuild(sp.SplitAs<Top>(here[-k]), light[k]));
            }
            if (g.directions & 16) {
                const int count = std::min(steps, b.right - X);
                for (int k = 0; k < count; ++k) here[k] = sp.Rebuild(sp.AddCappedForRebuild(sp.SplitAs<Top>(here[k]), light[k]));
            }
        }
        // Then the light into the rows above and below, step by step for
        // the whole row at once: no copy of this row lands there.
        struct Ray {
            int bit, dx, dy;
        };
        // Direction bit, sideways move per step, and row side. The two sideways directions are
        // absent because the first pass has already sent them.
        static constexpr Ray kRays[] = {{64, 0, -1}, {32, -1, -1}, {128, 1, -1}, {2, 0, 1}, {1, -1, 1}, {4, 1, 1}};
        for (const Ray& ray : kRays) {
            if (!(g.directions & ray.bit)) continue;
            for (int k = 0; k < longest; ++k) {
                const int ty = Y + ray.dy * (k + 1);
                // Further steps only move further away, so the ray ends here for the whole row.
                if (ty < b.top || ty >= b.bottom) break;
                // Source columns whose target column X + dx k lies in the clip.
                const int shift = ray.dx * k;
                // With a.x 10, the clip edge at 8 and a ray going left, step 5 shifts by -5 and
                // from becomes 3: column 3 stands at 13 and lands on 8.
                const int from = std::max(0, b.left - a.x - shift), to = std::min(a.w, b.right - a.x - shift);
                if (from >= to) continue;
                const uint16_t* part[3] = {lights[0] + from, lights[1] + from, lights[2] + from};
                // The kernel subtracts k + 1 from the stored light, the weakening the reference
                // does step by step; columns whose light is spent stay unchanged.
                lightRow(v.back.At(a.x + from + shift, ty), part, static_cast<size_t>(to - from), k + 1, setup);
            }
        }
    }
}

}  // namespace

void GlowFast(const EffectView& v, const GlowArgs& g, const Spread& sp, int* randomPos) {
    if (sp.topBit) GlowAs<true>(v, g, sp, randomPos);
    else GlowAs<false>(v, g, sp, randomPos);
}

// ---- blur ----

void BlurReference(const LockedPixels& p, const Area& a, const int lower[3]) {
    // Works in place, so the left and upper neighbours may already be blurred while the right and
    // lower ones are still old. The fast form has to keep this dependence. The outermost rows and
    // columns are read but not changed.
    for (int j = 1; j < a.h - 1; ++j)
        for (int i = 1; i < a.w - 1; ++i) {
            const int X = a.x + i, Y = a.y + j;
            *p.At(X, Y) = MeanReference(*p.At(X - 1, Y), *p.At(X + 1, Y), *p.At(X, Y - 1), *p.At(X, Y + 1), lower);
        }
}

namespace {

constexpr int kMaxRow = 16384;  // no surface is wider
// Per inner pixel of a blur row: the spread sum of its right, upper and
// lower neighbours.
uint32_t g_blurSum[kMaxRow];

// Per inner pixel of a blur row without lowering: its quarter in spread
// form, bits outside the fields not yet cleared.
uint32_t g_blurQuarter[kMaxRow];

// The left neighbour is the pixel just written: it is kept split, and the
// chain from one pixel to the next is an add, the quarter and the lowering
// (taken from the sum: a quarter is above 0 when the sum is 4 or more). The
// other three neighbours are summed for the whole row beforehand.
template <bool Top>
void BlurLoweredAs(const LockedPixels& p, const Area& a, uint32_t lowerUnits, const Spread& sp) {
    const uint32_t four = (sp.unit[0] + sp.unit[1] + sp.unit[2]) * 124;  // carries out of 7 bits from 4 up
    const size_t n = static_cast<size_t>(a.w - 2);
    const BlurSumRowFn sums = BlurSumRow();
    for (int j = 1; j < a.h - 1; ++j) {
        uint16_t* row = p.At(a.x, a.y + j);
        sums(row + 2, row - p.step + 1, row + p.step + 1, g_blurSum, n, sp);
        uint32_t left = sp.SplitAs<Top>(row[0]);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t sum = left + g_blurSum[i];
            uint32_t m = sp.Quarter(sum);
            m -= ((sum + four) >> 7) & lowerUnits;
            row[i + 1] = sp.RebuildFields(m);
            left = m;
        }
    }
}

// Without lowering, k steps collapse into one: floor((floor((m + a) / 4) +
// b) / 4) = floor((m + a + 4b) / 16) for whole numbers, and so on, so that
// step k is floor((m + a1 + 4 a2 + ... + 4^(k-1) ak) / 4^k) and the chain
// is one add, shift and mask per k pixels; the pixels between come from
// the same weighted sums, off the chain. Per field the sum is at most
// 31 + 93 (1 + 4 + ... + 4^(k-1)) = 31 4^k: 9 bits for two steps, 11 for
// three, and shifted down by 2k a field's bits stay clear of the field
// below, so one mask clears what the field above brought down. Three steps
// need the fields 11 bits apart (5-6-5; green's sum then reaches bit 32,
// hence 64 bits); two fit either layout. With vectors the quarters are
// kept and turned into pixels in one pass afterwards (Quartered); without,
// each pixel is written at once.
template <bool Top, bool Quartered>
void BlurPlainAs(const LockedPixels& p, const Area& a, const Spread& sp) {
    const size_t n = static_cast<size_t>(a.w - 2);
    const BlurSumRowFn sums = BlurSumRow();
    const bool three = sp.ThreeStepsFit();
    const BlurPixelsRowFn pixels = BlurPixelsRow();
    const uint64_t fields = sp.fields;
    for (int j = 1; j < a.h - 1; ++j) {
        uint16_t* row = p.At(a.x, a.y + j);
        auto put = [&](size_t i, uint64_t quarter) {
            if constexpr (Quartered) g_blurQuarter[i] = static_cast<uint32_t>(quarter);
            else row[i + 1] = sp.RebuildFields(static_cast<uint32_t>(quarter & fields));
        };
        sums(row + 2, row - p.step + 1, row + p.step + 1, g_blurSum, n, sp);
        uint64_t m = sp.SplitAs<Top>(row[0]);
        size_t i = 0;
        if (three)
            for (; i + 3 <= n; i += 3) {
                // The weighted sums first, so that the chain through m is
                // one add, shift and mask.
                const uint64_t a = g_blurSum[i], ab = a + 4 * uint64_t{g_blurSum[i + 1]};
                const uint64_t abc = ab + 16 * uint64_t{g_blurSum[i + 2]};
                put(i, Spread::Steps(m, a, 1));
                put(i + 1, Spread::Steps(m, ab, 2));
                m = Spread::Steps(m, abc, 3) & fields;
                put(i + 2, m);
            }
        for (; i + 2 <= n; i += 2) {
            const uint64_t a = g_blurSum[i], ab = a + 4 * uint64_t{g_blurSum[i + 1]};
            put(i, Spread::Steps(m, a, 1));
            m = Spread::Steps(m, ab, 2) & fields;
            put(i + 1, m);
        }
        for (; i < n; ++i) {
            m = Spread::Steps(m, g_blurSum[i], 1) & fields;
            put(i, m);
        }
        if constexpr (Quartered) pixels(g_blurQuarter, row + 1, n, sp);
    }
}

}  // namespace

void BlurFast(const LockedPixels& p, const Area& a, const int lower[3], const Spread& sp) {
    if (a.w < 3 || a.h < 3) return;
    const uint32_t units = LowerUnits(sp, lower);
    const bool quartered = platform::cpu::Has(platform::cpu::Simd::Sse2);
    if (sp.topBit) {
        if (units) BlurLoweredAs<true>(p, a, units, sp);
        else if (quartered) BlurPlainAs<true, true>(p, a, sp);
        else BlurPlainAs<true, false>(p, a, sp);
    } else {
        if (units) BlurLoweredAs<false>(p, a, units, sp);
        else if (quartered) BlurPlainAs<false, true>(p, a, sp);
        else BlurPlainAs<false, false>(p, a, sp);
    }
}

// ---- fire ----

void FireReference(const LockedPixels& p, const Area& a, const int lower[3], int* counter, int* randomPos) {
    // Counter and random position belong to the caller and carry on from row to row. Each pixel
    // reads up to two rows down, so the last inner row reads the row just below the rectangle,
    // which must exist.
    for (int j = 1; j < a.h - 1; ++j)
        for (int i = 1; i < a.w - 1; ++i) {
            const int X = a.x + i, Y = a.y + j;
            // Rises before the comparison, and the table position moves on only with a copy, so an
            // entry of 2 is met twice: first it averages, then, with the counter at 2, it copies.
            ++*counter;
            if (*counter >= EFFECTS.random[*randomPos]) {
                *p.At(X, Y) = *p.At(X, Y + 1);
                *counter = 0;
                *randomPos = NextRandom(*randomPos);
            } else {
                *p.At(X, Y) =
                    MeanReference(*p.At(X - 1, Y + 1), *p.At(X + 1, Y + 1), *p.At(X, Y), *p.At(X, Y + 2), lower);
            }
        }
}

namespace {

// Per inner pixel of a row: 1 when it is averaged, 0 when it is copied.
uint8_t g_averaged[kMaxRow + 2];

// The fire filter's choices are a fixed function of the random table: from
// counter 0, an entry of 0 or 1 copies the next pixel, an entry of 2
// averages it and copies the one after. Spelt out once for the whole table,
// a row's choices are a copy of the stretch that starts at its position.
struct FirePattern {
    uint8_t table[kRandomSize];            // the random table it was made from
    bool built;
    int length;                            // pixels of the whole table's choices
    int start[kRandomSize];                // first pixel of each entry
    uint8_t averaged[2 * kRandomSize];     // 1 averaged, 0 copied
    uint16_t entry[2 * kRandomSize + 1];   // the entry each pixel belongs to (kRandomSize at the end)
    uint8_t second[2 * kRandomSize + 1];   // 1 for the copy after an averaged pixel
};
FirePattern g_fire;

const FirePattern& FirePatternNow() {
    if (g_fire.built && std::memcmp(g_fire.table, EFFECTS.random, kRandomSize) == 0) return g_fire;
    std::memcpy(g_fire.table, EFFECTS.random, kRandomSize);
    int o = 0;
    for (int e = 0; e < kRandomSize; ++e) {
        g_fire.start[e] = o;
        const bool twice = EFFECTS.random[e] == 2;
        if (twice) {
            g_fire.averaged[o] = 1, g_fire.entry[o] = static_cast<uint16_t>(e), g_fire.second[o] = 0;
            ++o;
        }
        g_fire.averaged[o] = 0, g_fire.entry[o] = static_cast<uint16_t>(e), g_fire.second[o] = twice;
        ++o;
    }
    g_fire.entry[o] = kRandomSize, g_fire.second[o] = 0;
    g_fire.length = o;
    g_fire.built = true;
    return g_fire;
}

// The fire filter's choices for n pixels, from the pattern of the current
// table (FirePatternNow, asked once per call of the filter, not per row: its
// comparison of the whole table costs about as much as a row's work). The
// counter is 0 or 1 between pixels: 1 only when a row ended between an
// averaged pixel and its copy.
void FireChoices(const FirePattern& f, int n, int* counter, int* randomPos) {
    int i = 0, pos = *randomPos;
    if (*counter >= 1 && n > 0) {
        g_averaged[i++] = 0;
        *counter = 0;
        pos = NextRandom(pos);
    }
    while (i < n) {
        const int from = f.start[pos], take = std::min(n - i, f.length - from);
        std::memcpy(g_averaged + i, f.averaged + from, static_cast<size_t>(take));
        i += take;
        const int end = from + take;
        if (end == f.length) {
            pos = NextRandom(kRandomSize - 1);
        } else {
            pos = f.entry[end];
            *counter = f.second[end];
        }
    }
    *randomPos = pos;
}

}  // namespace

void FireFast(const LockedPixels& p, const Area& a, const int lower[3], const Spread&, int* counter,
              int* randomPos) {
    const int n = a.w - 2;
    if (n <= 0) return;
    const RowSetup setup = MakeRowSetup(DRAW.pf, lower, 0, false);
    const FireRowFn fire = FireRow();
    const FirePattern& pattern = FirePatternNow();
    for (int j = 1; j < a.h - 1; ++j) {
        FireChoices(pattern, n, counter, randomPos);
        uint16_t* row = p.At(a.x + 1, a.y + j);
        fire(row, row + p.step, row + 2 * p.step, g_averaged, static_cast<size_t>(n), setup);
    }
}

// ---- noise ----

void NoiseReference(const LockedPixels& p, const Area& a, int shift, const int add[3], int* randomPos) {
    for (int r = 0; r < a.h; ++r)
        for (int c = 0; c < a.w; ++c) {
            // An entry of 0, 1 or 2 with shift 3 brightens by 0, 8 or 16, the same amount in each
            // chosen channel.
            const int n = EFFECTS.random[*randomPos] << shift;
            *randomPos = NextRandom(*randomPos);
            uint16_t* t = p.At(a.x + c, a.y + r);
            const uint8_t* s = EFFECTS.split[*t];
            int v[3];
            // Channels left alone are rebuilt from their five bits as well, so a 6-bit green loses
            // its lowest bit even there.
            for (int ch = 0; ch < 3; ++ch) v[ch] = add[ch] ? std::min(s[ch] + n, 31) : s[ch];
            *t = Placed(DRAW.pf, v[0], v[1], v[2]);
        }
}

// Same result as NoiseReference; a row is cut into runs wherever the random table ends. From
// position 9900 a row of 640 pixels takes 100 entries, then goes on at a newly drawn position.
void NoiseFast(const LockedPixels& p, const Area& a, int shift, const int add[3], const Spread&, int* randomPos) {
    const RowSetup setup = MakeRowSetup(DRAW.pf, add, shift, true);
    const NoiseRowFn noise = NoiseRow();
    int pos = *randomPos;
    for (int r = 0; r < a.h; ++r) {
        uint16_t* row = p.At(a.x, a.y + r);
        int c = 0;
        while (c < a.w) {
            // Random values run on through the table, across rows.
            const int run = std::min(a.w - c, kRandomSize - pos);
            noise(row + c, EFFECTS.random + pos, static_cast<size_t>(run), setup);
            c += run;
            pos += run;
            // Brings pos back inside the table before the next run, so run is at least 1 and the
            // loop advances.
            if (pos == kRandomSize) pos = NextRandom(kRandomSize - 1);
        }
    }
    *randomPos = pos;
}

// ---- circular mosaic ----

namespace {

// The mosaic's extent on one axis: from -radius (or the screen's edge) up to
// radius (or the other edge), exclusive.
void Extent(int64_t centre, int64_t radius, int64_t size, int64_t* from, int64_t* to) {
    *from = centre - radius < 0 ? -centre : -radius;
    *to = centre + radius >= size ? size - centre : radius;
}

// Walks the blocks over the circle's bounding square cut to the screen and hands row one line of a
// block at a time: first column, end column and line relative to the centre, with the block's
// colour. A circle wholly off the screen gives empty ranges, so nothing is read. The screen size
// has to fit within the surface, because positions are held to it and not to the surface's own
// size.
template <class Row>
void MosaicBlocks(const LockedPixels& p, int screenW, int screenH, int x, int y, int radius, int size, Row&& row) {
    int64_t dx0, dx1, dy0, dy1;
    // With centre 5, radius 20 and size 640 the range is -5 to 20; with centre 630 it is -20 to
    // 10.
    Extent(x, radius, screenW, &dx0, &dx1);
    Extent(y, radius, screenH, &dy0, &dy1);
    for (int64_t dy = dy0; dy < dy1; dy += size)
        for (int64_t dx = dx0; dx < dx1; dx += size) {
            // The colour is the block's top-left pixel, read before the block is written; that
            // corner may itself lie outside the circle.
            const uint16_t colour = *p.At(static_cast<int>(x + dx), static_cast<int>(y + dy));
            // Blocks are cut at the screen's edge but not at the circle's, so the last one may
            // reach beyond radius; the callback's circle test drops the rest.
            const int64_t bw = x + dx + size >= screenW ? screenW - x - dx : size;
            const int64_t bh = y + dy + size >= screenH ? screenH - y - dy : size;
            for (int64_t k = 0; k < bh; ++k) row(dx, dx + bw, dy + k, colour);
        }
}

}  // namespace

void MosaicReference(const LockedPixels& p, int screenW, int screenH, int x, int y, int radius, int size) {
    MosaicBlocks(p, screenW, screenH, x, y, radius, size, [&](int64_t e0, int64_t e1, int64_t yy, uint16_t colour) {
        for (int64_t e = e0; e < e1; ++e)
            if (static_cast<int64_t>(std::sqrt(static_cast<double>(e * e + yy * yy))) < radius)
                *p.At(static_cast<int>(x + e), static_cast<int>(y + yy)) = colour;
    });
}

// trunc(sqrt(e^2 + yy^2)) < radius holds exactly when e^2 + yy^2 < radius^2:
// each block row is one span of columns.
void MosaicFast(const LockedPixels& p, int screenW, int screenH, int x, int y, int radius, int size) {
    // 64-bit, as the square of a radius above 46340 does not fit an int.
    const int64_t r2 = static_cast<int64_t>(radius) * radius;
    MosaicBlocks(p, screenW, screenH, x, y, radius, size, [&](int64_t e0, int64_t e1, int64_t yy, uint16_t colour) {
        const int64_t room = r2 - yy * yy;  // e^2 must stay below this
        // This line of the block lies wholly outside the circle; leaving here also keeps the
        // square root's argument from going negative.
        if (room <= 0) return;
        // The loops after the square root repair any rounding, leaving the largest e with e * e <=
        // room - 1. Radius 5 and yy 3 leave room 16 and reach 3: columns -3 to 3 are filled, and 4
        // is out, since 16 + 9 is 25.
        int64_t reach = static_cast<int64_t>(std::sqrt(static_cast<double>(room - 1)));
        while (reach * reach > room - 1) --reach;
        while ((reach + 1) * (reach + 1) <= room - 1) ++reach;
        const int64_t from = std::max(e0, -reach), to = std::min(e1, reach + 1);
        if (from >= to) return;
        std::fill_n(p.At(static_cast<int>(x + from), static_cast<int>(y + yy)), to - from, colour);
    });
}

// ---- row kernels ----

RowSetup MakeRowSetup(const PixelInfo& pf, const int channel[3], int shift, bool noise) {
    RowSetup s{};
    for (int ch = 0; ch < 3; ++ch) {
        s.shift5[ch] = static_cast<uint16_t>(pf.shift5[ch]);
        // 1 is an amount for the fire kernels to subtract, 0xFFFF a mask for the noise kernels to
        // AND with.
        s.channel[ch] = channel[ch] ? (noise ? 0xFFFF : 1) : 0;
    }
    // The scalar kernels need no such flag: their table lookup gives 0 for 5-5-5 pixels with bit
    // 15 set, which the vector kernels have to imitate.
    s.top = pf.mask[0] == 0x7C00 ? 0x8000 : 0;
    s.shift = static_cast<uint16_t>(shift);
    return s;
}

// Also handles the pixels left over by the vector forms, so all forms must agree bit for bit. rnd
// has to hold n entries.
void NoiseRowScalar(uint16_t* row, const uint8_t* rnd, size_t n, const RowSetup& s) {
    for (size_t i = 0; i < n; ++i) {
        const int v = rnd[i] << s.shift;
        const uint8_t* c = EFFECTS.split[row[i]];
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch)
            out |= static_cast<uint32_t>(s.channel[ch] ? std::min(c[ch] + v, 31) : c[ch]) << s.shift5[ch];
        row[i] = static_cast<uint16_t>(out);
    }
}

// Reads below[-1] to below[n], so the caller must supply one valid pixel on either side. No pixel
// of row depends on another one in it, which is what lets the vector forms work in groups.
void FireRowScalar(uint16_t* row, const uint16_t* below, const uint16_t* below2, const uint8_t* averaged, size_t n,
                   const RowSetup& s) {
    const int lower[3] = {s.channel[0], s.channel[1], s.channel[2]};
    for (size_t i = 0; i < n; ++i)
        row[i] = averaged[i] ? MeanReference(below[i - 1], below[i + 1], row[i], below2[i], lower) : below[i];
}

// Adds light weakened by s to n pixels. The subtraction is done in int, so light smaller than s
// ends at 0 instead of wrapping.
void GlowRowScalar(uint16_t* t, const uint16_t* const light[3], size_t n, int s, const RowSetup& setup) {
    for (size_t i = 0; i < n; ++i) {
        int l[3];
        for (int ch = 0; ch < 3; ++ch) l[ch] = std::max(light[ch][i] - s, 0);
        // An unlit pixel keeps its exact bits; rebuilding it would drop a sixth green bit or the
        // top bit.
        if (l[0] + l[1] + l[2] == 0) continue;
        const uint8_t* c = EFFECTS.split[t[i]];
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= static_cast<uint32_t>(std::min(c[ch] + l[ch], 31)) << setup.shift5[ch];
        t[i] = static_cast<uint16_t>(out);
    }
}

void BlurSumRowScalar(const uint16_t* right, const uint16_t* up, const uint16_t* down, uint32_t* sum, size_t n,
                      const Spread& sp) {
    for (size_t i = 0; i < n; ++i) sum[i] = sp.Split(right[i]) + sp.Split(up[i]) + sp.Split(down[i]);
}

void BlurPixelsRowScalar(const uint32_t* quarter, uint16_t* row, size_t n, const Spread& sp) {
    for (size_t i = 0; i < n; ++i) row[i] = sp.RebuildFields(quarter[i] & sp.fields);
}

#if defined(__x86_64__) || defined(__i386__)
// The fields' low and high halves are disjoint, so their signed sum has the
// pixel's bits and fits the signed 16-bit narrowing, which keeps the pixels
// in order in 128-bit registers (so this one form serves with AVX2 too).
void BlurPixelsRowSse2(const uint32_t* quarter, uint16_t* row, size_t n, const Spread& sp) {
    using namespace lanes::sse2;
    const V fields = Set1x32(sp.fields), ones = Set1(1);
    auto halves = [&](const uint32_t* q) {
        return MulAddPairs(And(Load(reinterpret_cast<const uint16_t*>(q)), fields), ones);
    };
    size_t i = 0;
    for (; i + 2 * kLanes32 <= n; i += 2 * kLanes32)
        Store(row + i, PackS32(halves(quarter + i), halves(quarter + i + kLanes32)));
    BlurPixelsRowScalar(quarter + i, row + i, n - i, sp);
}
#else
void BlurPixelsRowSse2(const uint32_t* quarter, uint16_t* row, size_t n, const Spread& sp) {
    BlurPixelsRowScalar(quarter, row, n, sp);
}
#endif

// ---- the vector row kernels: one body per instruction set ----

// Where the build has not a set's vectors: the scalar forms under its names.
#define OX_SCALAR_KERNELS                                                                                       \
    void BlurSumRow(const uint16_t* right, const uint16_t* up, const uint16_t* down, uint32_t* sum, size_t n,   \
                    const Spread& sp) {                                                                         \
        BlurSumRowScalar(right, up, down, sum, n, sp);                                                          \
    }                                                                                                           \
    void GlowRow(uint16_t* t, const uint16_t* const light[3], size_t n, int s, const RowSetup& setup) {         \
        GlowRowScalar(t, light, n, s, setup);                                                                   \
    }                                                                                                           \
    void NoiseRow(uint16_t* row, const uint8_t* rnd, size_t n, const RowSetup& s) { NoiseRowScalar(row, rnd, n, s); } \
    void FireRow(uint16_t* row, const uint16_t* below, const uint16_t* below2, const uint8_t* averaged, size_t n, \
                 const RowSetup& s) {                                                                           \
        FireRowScalar(row, below, below2, averaged, n, s);                                                      \
    }
#define OX_LANES_BODY "engine/effects/filter_kernels_body.inc"
#include "engine/effects/simd_bodies.inc"

// On wasm the SSE2 noise and fire rows measured slower than their scalar rows
// (web bench, an 800 x 600 screen: 1277 us against 1080, 2333 against 1500);
// the glow (1107 against 1153) and the blur sums (145 against 247) faster.
NoiseRowFn NoiseRow() {
    return platform::cpu::Choose<NoiseRowFn>(NoiseRowScalar, OX_SSE2_UNLESS_WASM(sse2::NoiseRow, NoiseRowScalar),
                                             avx2::NoiseRow);
}
FireRowFn FireRow() {
    return platform::cpu::Choose<FireRowFn>(FireRowScalar, OX_SSE2_UNLESS_WASM(sse2::FireRow, FireRowScalar),
                                            avx2::FireRow);
}
GlowRowFn GlowRow() { return platform::cpu::Choose<GlowRowFn>(GlowRowScalar, sse2::GlowRow, avx2::GlowRow); }
BlurSumRowFn BlurSumRow() {
    return platform::cpu::Choose<BlurSumRowFn>(BlurSumRowScalar, sse2::BlurSumRow, avx2::BlurSumRow);
}

BlurPixelsRowFn BlurPixelsRow() {
    return platform::cpu::Choose<BlurPixelsRowFn>(BlurPixelsRowScalar, BlurPixelsRowSse2, BlurPixelsRowSse2);
}

}  // namespace oxDraw::filters
