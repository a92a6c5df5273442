// The references and in-place scalar forms of the colour kernels, and the
// choice of vector kernels.
#include "engine/effects/colour_kernels.h"

#include "engine/effects/effect_tables.h"
#include "platform/cpu.h"

namespace oxDraw::colour {

// Accepts exactly the 5-6-5 and 5-5-5 masks. On false the layout is left unfilled, and callers
// must take the table form instead.
bool MakeLayout5(const uint32_t mask[3], Layout5* layout) {
    if (mask[0] == 0xF800 && mask[1] == 0x07E0 && mask[2] == 0x001F) {
        // Green has six bits here, from bit 5 up. A shift of 6 keeps the upper five, so all
        // channels share the range 0..31 and the lowest green bit is dropped.
        layout->shift5[0] = 11, layout->shift5[1] = 6, layout->shift5[2] = 0;
        layout->topBitZero = false;
    } else if (mask[0] == 0x7C00 && mask[1] == 0x03E0 && mask[2] == 0x001F) {
        layout->shift5[0] = 10, layout->shift5[1] = 5, layout->shift5[2] = 0;
        layout->topBitZero = true;
    } else {
        return false;
    }
    // Each field is the channel's mask and also its largest value in place: green in 5-6-5 gives
    // 31 << 6 = 0x07C0.
    for (int ch = 0; ch < 3; ++ch) layout->field[ch] = static_cast<uint16_t>(31u << layout->shift5[ch]);
    return true;
}

namespace {

// The pixel as the split table sees it: 5-5-5 pixels with the top bit set
// have no entry and split to black.
inline uint16_t Splittable(uint16_t v, const Layout5& l) { return l.topBitZero && (v & 0x8000) ? 0 : v; }
inline uint32_t Component(uint16_t v, const Layout5& l, int ch) { return (v >> l.shift5[ch]) & 31u; }
// Subtraction that stops at 0. It works on fields still in place as long as both operands carry
// the same shift, since no borrow can then reach a lower channel.
inline uint16_t SubFloor(uint32_t v, uint32_t loss) { return static_cast<uint16_t>(v > loss ? v - loss : 0); }

}  // namespace

// ---- additive ----

void AddRowTable(const uint16_t* s, uint16_t* d, size_t n, const int levelIndex[3]) {
    const uint16_t* add[3];
    // Each pointer is moved to its channel's block for the level once per row, so the loop only
    // has to add source * 32 + background.
    for (int ch = 0; ch < 3; ++ch) add[ch] = EFFECTS.additive + FadeIndex(ch, levelIndex[ch], 0, 0);
    for (size_t i = 0; i < n; ++i) {
        // A source pixel of 0 is transparent and leaves the background as it is. The other kernels
        // here keep the same rule.
        if (s[i] == 0) continue;
        const uint8_t* sc = EFFECTS.split[s[i]];
        const uint8_t* dc = EFFECTS.split[d[i]];
        d[i] = add[0][sc[0] * 32 + dc[0]] | add[1][sc[1] * 32 + dc[1]] | add[2][sc[2] * 32 + dc[2]];
    }
}

// Moves the amounts to their field positions so that the rows can subtract without unpacking: 3
// for green in 5-6-5 becomes 3 << 6 = 192. Amounts must lie in 0..31, or they would spill out of
// their field.
void MakeLossSetup(const Layout5& layout, const int amount[3], LossSetup* setup) {
    setup->layout = layout;
    for (int ch = 0; ch < 3; ++ch)
        setup->loss[ch] = static_cast<uint16_t>(static_cast<uint32_t>(amount[ch]) << layout.shift5[ch]);
}

void AddRowScalar(const uint16_t* s, uint16_t* d, size_t n, const AddSetup& a) {
    const Layout5& l = a.layout;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint16_t sv = Splittable(s[i], l), dv = Splittable(d[i], l);
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            // The sum is held in 32 bits because the top channel can pass 16. In 5-6-5, red 20
            // less a loss of 4, plus a background of 18, is 34 << 11 = 69632, above the field's
            // 63488, so it is capped at 31.
            const uint32_t sum = SubFloor(sv & l.field[ch], a.loss[ch]) + (dv & l.field[ch]);
            out |= sum < l.field[ch] ? sum : l.field[ch];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// ---- subtractive ----

void SubtractRowTable(const uint16_t* s, uint16_t* d, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        // The source's red is the darkening amount for all three background channels; its green
        // and blue are ignored.
        const int red = EFFECTS.split[s[i]][0];
        const uint8_t* dc = EFFECTS.split[d[i]];
        d[i] = EFFECTS.darken[DarkenIndex(0, dc[0], red)] | EFFECTS.darken[DarkenIndex(1, dc[1], red)] |
               EFFECTS.darken[DarkenIndex(2, dc[2], red)];
    }
}

void SubtractRowScalar(const uint16_t* s, uint16_t* d, size_t n, const Layout5& l) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        // Red is unpacked because it must be shifted anew to each channel's position. A source red
        // of 6 turns a background of (10, 4, 31) into (4, 0, 25).
        const uint32_t red = Component(Splittable(s[i], l), l, 0);
        const uint16_t dv = Splittable(d[i], l);
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= SubFloor(dv & l.field[ch], red << l.shift5[ch]);
        d[i] = static_cast<uint16_t>(out);
    }
}

// ---- brightness ----

void BrightRowTable(const uint16_t* s, uint16_t* d, size_t n, const int amount[3]) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint8_t* sc = EFFECTS.split[s[i]];
        d[i] = EFFECTS.darken[DarkenIndex(0, sc[0], amount[0])] | EFFECTS.darken[DarkenIndex(1, sc[1], amount[1])] |
               EFFECTS.darken[DarkenIndex(2, sc[2], amount[2])];
    }
}

void BrightRowScalar(const uint16_t* s, uint16_t* d, size_t n, const BrightSetup& b) {
    const Layout5& l = b.layout;
    // wasm's vectorised form of this loop took 1.7 times as long (web bench).
    OX_KEEP_SCALAR_ON_WASM
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint16_t sv = Splittable(s[i], l);
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= SubFloor(sv & l.field[ch], b.loss[ch]);
        d[i] = static_cast<uint16_t>(out);
    }
}

// ---- grey ----

void GreyRowTable(const uint16_t* s, uint16_t* d, size_t n, const uint32_t shift5[3]) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint8_t* sc = EFFECTS.split[s[i]];
        // The table is indexed by the sum of the three components, not by their average, so the
        // division is already part of the entry.
        const uint32_t t = EFFECTS.grey[sc[0] + sc[1] + sc[2]];
        d[i] = static_cast<uint16_t>((t << shift5[0]) | (t << shift5[1]) | (t << shift5[2]));
    }
}

void GreyRowScalar(const uint16_t* s, uint16_t* d, size_t n, const Layout5& l) {
    // wasm's vectorised form of this loop (its divide by 3 in lanes) took 3.5
    // times as long (web bench).
    OX_KEEP_SCALAR_ON_WASM
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint16_t sv = Splittable(s[i], l);
        const uint32_t t = (Component(sv, l, 0) + Component(sv, l, 1) + Component(sv, l, 2)) / 3;
        d[i] = static_cast<uint16_t>((t << l.shift5[0]) | (t << l.shift5[1]) | (t << l.shift5[2]));
    }
}

// ---- cross-fade with its own level indices for every pixel ----

void FadeRowLanesScalar(const uint16_t* s, uint16_t* d, size_t n, const FadeLanes& f) {
    const Layout5& l = f.layout;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        const uint16_t sv = Splittable(s[i], l), dv = Splittable(d[i], l);
        uint32_t out = 0;
        // The losses are already shifted into place and are looked up per pixel as well as per
        // channel. The sum is not capped, so each pair must leave at most 31 together; more would
        // carry into the next channel.
        for (int ch = 0; ch < 3; ++ch)
            out |= SubFloor(sv & l.field[ch], f.sourceLoss[ch][i]) + SubFloor(dv & l.field[ch], f.destLoss[ch][i]);
        d[i] = static_cast<uint16_t>(out);
    }
}

// ---- kept channels ----

void ChannelsRowScalar(const uint16_t* s, uint16_t* d, size_t n, uint16_t mask) {
    // wasm's vectorised form of this loop took 1.2 times as long (web bench).
    OX_KEEP_SCALAR_ON_WASM
    for (size_t i = 0; i < n; ++i)
        if (s[i] != 0) d[i] = static_cast<uint16_t>(s[i] & mask);
}

// ---- shade ----

void ShadeRowDirect(const uint16_t* s, uint16_t* d, size_t n, const ShadeMix& m) {
    // Uses each channel's full width through shift and max, so a six-bit green keeps all its bits.
    // The product is cut down, not rounded: 31 * 0.5 gives 15. MakeShadeSetup takes this result as
    // the one to match.
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t v = (s[i] >> m.shift[ch]) & m.max[ch];
            out |= static_cast<uint32_t>(static_cast<double>(v) * static_cast<double>(m.factor[ch])) << m.shift[ch];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// Replaces the floating-point product by an integer multiply and a 16-bit shift that give the same
// result for every channel value. On false the setup may be partly filled and must not be used.
bool MakeShadeSetup(const ShadeMix& m, ShadeSetup* setup) {
    for (int ch = 0; ch < 3; ++ch) {
        // The limit of 63 keeps v inside want[64]. The factor test is written as a negated range
        // so that a NaN fails it too.
        if (m.max[ch] > 63 || !(m.factor[ch] >= 0.0f && m.factor[ch] <= 1.0f)) return false;
        // The rule for every channel value; the multiplier must satisfy
        // k * 65536 <= v * mul < (k + 1) * 65536 for each of them. Between two
        // fractions with denominators up to 63 lies more than 16 / 65536, so
        // a multiplier always exists; it is checked all the same.
        uint32_t want[64];
        // Every v narrows the range of usable multipliers. For max 31 and factor 0.5, v = 2 must
        // give 1 and raises low to 32768, while v = 31 must give 15 and lowers high to 33825; low
        // is then taken.
        uint64_t low = 0, high = UINT64_MAX;
        for (uint32_t v = 0; v <= m.max[ch]; ++v) {
            want[v] = static_cast<uint32_t>(static_cast<double>(v) * static_cast<double>(m.factor[ch]));
            if (v == 0) continue;
            const uint64_t from = (uint64_t{want[v]} * 65536 + v - 1) / v;    // ceil(k * 65536 / v)
            const uint64_t to = ((uint64_t{want[v]} + 1) * 65536 - 1) / v;  // last mul below (k + 1) * 65536 / v
            if (from > low) low = from;
            if (to < high) high = to;
        }
        if (low > high) return false;
        setup->shift[ch] = m.shift[ch];
        setup->max[ch] = static_cast<uint16_t>(m.max[ch]);
        // A factor of 1 needs the multiplier 65536, which does not fit in 16 bits. The whole mask
        // then passes v through unchanged and the multiplier is 0, so the two terms never both
        // contribute.
        setup->whole[ch] = low >= 65536 ? 0xFFFF : 0;
        setup->mul[ch] = low >= 65536 ? 0 : static_cast<uint16_t>(low);
        for (uint32_t v = 0; v <= m.max[ch]; ++v) {
            // The same expression as in ShadeRowScalar; a change to one has to be made in the
            // other, or this check proves nothing.
            const uint32_t got = ((v * setup->mul[ch]) >> 16) + (v & setup->whole[ch]);
            if (got != want[v]) return false;
        }
    }
    return true;
}

// Integer form of ShadeRowDirect. With a multiplier of 32768, v = 31 gives (31 * 32768) >> 16 =
// 15.
void ShadeRowScalar(const uint16_t* s, uint16_t* d, size_t n, const ShadeSetup& z) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == 0) continue;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t v = (s[i] >> z.shift[ch]) & z.max[ch];
            out |= (((v * z.mul[ch]) >> 16) + (v & z.whole[ch])) << z.shift[ch];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// ---- mirrored copy ----

void MirrorRowScalar(const uint16_t* s, uint16_t* d, size_t n, bool reversed) {
    for (size_t k = 0; k < n; ++k) {
        // Reversed, d[0] takes s[n - 1]. The rows must not be the same memory in that case, since
        // the second half would read pixels already replaced.
        const uint16_t v = reversed ? s[n - 1 - k] : s[k];
        if (v != 0) d[k] = v;
    }
}

// ---- edge smoothing ----

void SmoothRowTable(const SmoothRows& rows, size_t n, const uint32_t shift5[3]) {
    // Averages an outline pixel with the background under each of its transparent left, right,
    // upper and lower neighbours, so count ends between 1 and 5. Those background pixels are
    // skipped by this loop, which is why writing into the same row does not disturb later
    // averages.
    for (size_t c = 0; c < n; ++c) {
        if (rows.s[c] == 0) continue;
        uint32_t sum[3], count = 1;
        for (int ch = 0; ch < 3; ++ch) sum[ch] = EFFECTS.split[rows.s[c]][ch];
        auto add = [&](uint16_t background) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += EFFECTS.split[background][ch];
            ++count;
        };
        if (c > 0 && rows.s[c - 1] == 0) add(rows.d[c - 1]);
        if (c + 1 < n && rows.s[c + 1] == 0) add(rows.d[c + 1]);
        if (rows.sUp && rows.sUp[c] == 0) add(rows.dUp[c]);
        if (rows.sDown && rows.sDown[c] == 0) add(rows.dDown[c]);
        // Copying instead of repacking also keeps bits that the five-bit components do not hold,
        // such as the lowest green bit of 5-6-5.
        if (count == 1) {  // inside the object: the pixel as it is
            rows.d[c] = rows.s[c];
            continue;
        }
        // A red of 20 beside two transparent neighbours with background reds 10 and 6 becomes (20
        // + 10 + 6) / 3 = 12.
        rows.d[c] = static_cast<uint16_t>(((sum[0] / count) << shift5[0]) | ((sum[1] / count) << shift5[1]) |
                                          ((sum[2] / count) << shift5[2]));
    }
}

// Handles columns [from, to) only but tests neighbours against the whole row length n, so a row
// can be done in pieces without false edges at the joins.
void SmoothSpanScalar(const SmoothRows& rows, size_t n, size_t from, size_t to, const Layout5& l) {
    for (size_t c = from; c < to; ++c) {
        const uint16_t s = rows.s[c];
        if (s == 0) continue;
        uint32_t sum[3], count = 1;
        const uint16_t sv = Splittable(s, l);
        for (int ch = 0; ch < 3; ++ch) sum[ch] = Component(sv, l, ch);
        auto add = [&](uint16_t background) {
            const uint16_t b = Splittable(background, l);
            for (int ch = 0; ch < 3; ++ch) sum[ch] += Component(b, l, ch);
            ++count;
        };
        if (c > 0 && rows.s[c - 1] == 0) add(rows.d[c - 1]);
        if (c + 1 < n && rows.s[c + 1] == 0) add(rows.d[c + 1]);
        if (rows.sUp && rows.sUp[c] == 0) add(rows.dUp[c]);
        if (rows.sDown && rows.sDown[c] == 0) add(rows.dDown[c]);
        if (count == 1) {
            rows.d[c] = s;
            continue;
        }
        rows.d[c] = static_cast<uint16_t>(((sum[0] / count) << l.shift5[0]) | ((sum[1] / count) << l.shift5[1]) |
                                          ((sum[2] / count) << l.shift5[2]));
    }
}

void SmoothRowScalar(const SmoothRows& rows, size_t n, const Layout5& l) { SmoothSpanScalar(rows, n, 0, n, l); }

// ---- box blur ----

void BlurRectTable(const uint16_t* src, ptrdiff_t srcStep, uint16_t* dst, ptrdiff_t dstStep, int w, int h, int nx,
                   int ny, const uint32_t shift5[3]) {
    const uint32_t area = static_cast<uint32_t>(nx * ny);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // A source pixel of 0 is not written, yet it still counts as black in the windows of
            // its neighbours and darkens them.
            if (src[r * srcStep + c] == 0) continue;
            // The window reaches right and down from the pixel. Near the far edges it is pushed
            // back to stay whole: with w = 10 and nx = 4, column 8 uses columns 6..9. This needs
            // nx <= w and ny <= h, or the start would be negative.
            const int c0 = c + nx > w ? w - nx : c;
            const int r0 = r + ny > h ? h - ny : r;
            uint32_t sum[3] = {0, 0, 0};
            for (int y = r0; y < r0 + ny; ++y)
                for (int x = c0; x < c0 + nx; ++x)
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += EFFECTS.split[src[y * srcStep + x]][ch];
            dst[r * dstStep + c] = static_cast<uint16_t>(((sum[0] / area) << shift5[0]) |
                                                         ((sum[1] / area) << shift5[1]) | ((sum[2] / area) << shift5[2]));
        }
}

void Blur2RowScalar(const uint16_t* a, const uint16_t* b, const uint16_t* s, uint16_t* d, size_t w, const Layout5& l) {
    for (size_t c = 0; c < w; ++c) {
        if (s[c] == 0) continue;
        // The last column shares the window of the one before it. The width must be at least 2, or
        // w - 2 would wrap around.
        const size_t c0 = c + 2 > w ? w - 2 : c;
        const uint16_t p[4] = {Splittable(a[c0], l), Splittable(a[c0 + 1], l), Splittable(b[c0], l),
                               Splittable(b[c0 + 1], l)};
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t sum = Component(p[0], l, ch) + Component(p[1], l, ch) + Component(p[2], l, ch) +
                                 Component(p[3], l, ch);
            out |= (sum >> 2) << l.shift5[ch];
        }
        d[c] = static_cast<uint16_t>(out);
    }
}

// Adds one row to the running column sums and, when sub is given, takes another out. A null sub is
// for the first filling, when no row leaves the window yet.
void ColumnSumsScalar(const uint16_t* add, const uint16_t* sub, uint16_t* const col[3], size_t w, const Layout5& l) {
    for (size_t x = 0; x < w; ++x) {
        const uint16_t p = Splittable(add[x], l);
        for (int ch = 0; ch < 3; ++ch) col[ch][x] = static_cast<uint16_t>(col[ch][x] + Component(p, l, ch));
        if (!sub) continue;
        const uint16_t q = Splittable(sub[x], l);
        for (int ch = 0; ch < 3; ++ch) col[ch][x] = static_cast<uint16_t>(col[ch][x] - Component(q, l, ch));
    }
}

bool MakeBlurDivide(uint32_t area, BlurDivide* divide) {
    if (area == 0 || area > 45 * 45) return false;
    // With 2^(k-1) < area <= 2^k, M = 2^(16+k) / area rounded up lies in
    // [2^16, 2^17) and exceeds the exact quotient by e / (area 2^(16+k)),
    // e < area; for sum < 2^16 that moves sum x M / 2^(16+k) by less than
    // 1 / area, too little to reach the next whole number. In 16-bit lanes
    // M's top bit is the sum itself, added back in halves:
    // floor((t + floor((sum - t) / 2)) / 2^(k-1)) = floor((sum + t) / 2^k).
    uint32_t k = 0;
    while ((1u << k) < area) ++k;
    if (k == 0) {
        *divide = BlurDivide{0, 0, 0};
    } else {
        const uint64_t m = ((uint64_t{1} << (16 + k)) + area - 1) / area;
        *divide = BlurDivide{static_cast<uint16_t>(m - 65536), 1, k - 1};
    }
    for (uint32_t sum = 0; sum <= 31 * area; ++sum)
        if (BlurQuotient(sum, *divide) != sum / area) return false;
    return true;
}

// Writes n + 1 entries. With the leading 0, the sum of columns c..c + nx - 1 is out[c + nx] -
// out[c], even for c = 0.
void PrefixSumsScalar(const uint16_t* in, uint16_t* out, size_t n) {
    uint16_t sum = 0;
    out[0] = 0;
    for (size_t x = 0; x < n; ++x) out[x + 1] = sum = static_cast<uint16_t>(sum + in[x]);
}

void PrefixSums3Scalar(const uint16_t* const in[3], uint16_t* const out[3], size_t n) {
    for (int ch = 0; ch < 3; ++ch) PrefixSumsScalar(in[ch], out[ch], n);
}

namespace {

// The blurred opaque pixels of columns [0, count), windowSum(ch, c) giving
// the sum of channel ch in column c's window.
template <class Sum>
void StoreWindows(const uint16_t* s, uint16_t* d, size_t count, const BlurDivide& z, const Layout5& l, Sum windowSum) {
    for (size_t c = 0; c < count; ++c) {
        if (s[c] == 0) continue;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= BlurQuotient(windowSum(ch, c), z) << l.shift5[ch];
        d[c] = static_cast<uint16_t>(out);
    }
}

}  // namespace

void BlurWindowsScalar(const uint16_t* const prefix[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,
                       const BlurDivide& z, const Layout5& l) {
    StoreWindows(s, d, count, z, l, [&](int ch, size_t c) -> uint32_t {
        return static_cast<uint16_t>(prefix[ch][c + nx] - prefix[ch][c]);
    });
}

void BlurWindowsDirectScalar(const uint16_t* const col[3], const uint16_t* s, uint16_t* d, size_t count, size_t nx,
                             const BlurDivide& z, const Layout5& l) {
    StoreWindows(s, d, count, z, l, [&](int ch, size_t c) {
        uint32_t sum = 0;
        for (size_t k = 0; k < nx; ++k) sum += col[ch][c + k];
        return sum;
    });
}

namespace {

// The running blur's column sums (at most 45 rows of 31 each per column) and
// their prefix sums along the row. Rows of unequal lengths, so that the six
// streams do not meet at the same offsets within a 4 KiB page (where loads
// would wait for unrelated stores).
uint16_t BLUR_COLUMNS[3][kBlurMaxWidth + 320];
// One entry more than the width for the leading 0. These buffers are shared by all calls, so w
// must not exceed kBlurMaxWidth and two blurs must not run at the same time.
uint16_t BLUR_PREFIX[3][kBlurMaxWidth + 1 + 1000];

// The division of the last area asked for.
struct {
    uint32_t area;
    // False when no 16-bit multiplier gives exact quotients for this area; BlurRectRunning then
    // sends the whole row to BlurWindowsWide.
    bool exact;
    BlurDivide divide;
} BLUR_DIVIDE{0, false, {}};

}  // namespace

void BlurRectRunning(const uint16_t* src, ptrdiff_t srcStep, uint16_t* dst, ptrdiff_t dstStep, int w, int h, int nx,
                     int ny, const Layout5& l) {
    uint16_t* const col[3] = {BLUR_COLUMNS[0], BLUR_COLUMNS[1], BLUR_COLUMNS[2]};
    uint16_t* const prefix[3] = {BLUR_PREFIX[0], BLUR_PREFIX[1], BLUR_PREFIX[2]};
    const Kernels& k = Use();
    const uint32_t area = static_cast<uint32_t>(nx * ny);
    if (BLUR_DIVIDE.area != area) {
        BLUR_DIVIDE.exact = MakeBlurDivide(area, &BLUR_DIVIDE.divide);
        BLUR_DIVIDE.area = area;
    }
    if (!BLUR_DIVIDE.exact) {  // not for any area the effect asks for; the rule itself still serves
        BlurRectTable(src, srcStep, dst, dstStep, w, h, nx, ny, l.shift5);
        return;
    }
    const BlurDivide& divide = BLUR_DIVIDE.divide;
    const bool direct = nx <= k.blurDirectMax;
    for (int ch = 0; ch < 3; ++ch)
        for (int x = 0; x < w; ++x) col[ch][x] = 0;
    for (int y = 0; y < ny; ++y) k.columnSums(src + y * srcStep, nullptr, col, static_cast<size_t>(w), l);
    int top = 0;  // first row of the current window
    // Columns up to w - nx start their own window; the rest share the last.
    const int own = w - nx + 1;
    for (int r = 0; r < h; ++r) {
        const int r0 = r + ny > h ? h - ny : r;
        if (r0 != top) {  // the window moves down by one row
            k.columnSums(src + (r0 + ny - 1) * srcStep, src + (r0 - 1) * srcStep, col, static_cast<size_t>(w), l);
            top = r0;
        }
        const uint16_t* s = src + r * srcStep;
        uint16_t* d = dst + r * dstStep;
        const uint16_t* const sums[3] = {col[0], col[1], col[2]};
        if (direct) {
            k.blurWindowsDirect(sums, s, d, static_cast<size_t>(own), static_cast<size_t>(nx), divide, l);
        } else {
            // Sums modulo 2^16: a window's sum, below 2^16, is still the
            // difference of two of them.
            k.prefixSums3(sums, prefix, static_cast<size_t>(w));
            k.blurWindows(prefix, s, d, static_cast<size_t>(own), static_cast<size_t>(nx), divide, l);
        }
        if (own == w) continue;
        // The shared last window, summed once for the columns after it.
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t sum = 0;
            for (int x = own - 1; x < w; ++x) sum += col[ch][x];
            out |= BlurQuotient(sum, divide) << l.shift5[ch];
        }
        for (int c = own; c < w; ++c)
            if (s[c] != 0) d[c] = static_cast<uint16_t>(out);
    }
}

// ---- dispatch ----

// The widest direct windows: on an 800 x 600 sprite the direct sums measured
// faster than the prefix pass up to 9 columns and slower from 13, with AVX2
// and SSE2 alike (11 lies between); the scalar rows' prefix pass wins from 3.

const Kernels& Use() {
    static const Kernels kAvx2{avx2::AddRow,    avx2::SubtractRow, avx2::BrightRow, avx2::GreyRow,
                               avx2::ChannelsRow, avx2::FadeRowLanes, avx2::ShadeRow,  avx2::MirrorRow, avx2::SmoothRow,
                               avx2::Blur2Row,  avx2::ColumnSums,  avx2::BlurWindows, PrefixSums3Avx2,
                               avx2::BlurWindowsDirect, 11};
    // On wasm five SSE2 bodies measured slower than their scalar rows (web
    // bench, an 800 x 600 screen, scalar against SSE2 us): GreyRow 879/1157,
    // ShadeRow 982/1345, SmoothRow 2038/2667, Blur2Row 1862/2355, BlurWindows
    // 1132/1195; there the page keeps the scalar rows (and the scalar level's
    // choice between direct and prefix window sums, not measured there). The rest ran 1.3 to 12
    // times faster.
    static const Kernels kSse2{sse2::AddRow,
                               sse2::SubtractRow,
                               sse2::BrightRow,
                               OX_SSE2_UNLESS_WASM(sse2::GreyRow, GreyRowScalar),
                               sse2::ChannelsRow,
                               sse2::FadeRowLanes,
                               OX_SSE2_UNLESS_WASM(sse2::ShadeRow, ShadeRowScalar),
                               sse2::MirrorRow,
                               OX_SSE2_UNLESS_WASM(sse2::SmoothRow, SmoothRowScalar),
                               OX_SSE2_UNLESS_WASM(sse2::Blur2Row, Blur2RowScalar),
                               sse2::ColumnSums,
                               OX_SSE2_UNLESS_WASM(sse2::BlurWindows, BlurWindowsScalar),
                               PrefixSums3Sse2,
                               OX_SSE2_UNLESS_WASM(sse2::BlurWindowsDirect, BlurWindowsDirectScalar),
                               OX_SSE2_UNLESS_WASM(11, 2)};
    static const Kernels kScalar{AddRowScalar,    SubtractRowScalar, BrightRowScalar,   GreyRowScalar,
                                 ChannelsRowScalar, FadeRowLanesScalar, ShadeRowScalar, MirrorRowScalar,
                                 SmoothRowScalar, Blur2RowScalar,    ColumnSumsScalar,  BlurWindowsScalar,
                                 PrefixSums3Scalar, BlurWindowsDirectScalar, 2};
    return *platform::cpu::Choose<const Kernels*>(&kScalar, &kSse2, &kAvx2);
}

}  // namespace oxDraw::colour
