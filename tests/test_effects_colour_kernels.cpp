// The vector and in-place kernels of the additive, colour-filter, mirror and
// colour-transform effects against their table rules, on random rows with
// transparent runs, unaligned starts and every kind of width.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"
#include "tests/support/effect_rows.h"

using namespace oxDraw;
using namespace oxDraw::colour;
using namespace effecttest;

namespace {

// The two 16-bit formats most tests loop over. UseLayout has to select one before anything is
// built from DRAW.pf, because Current, MixOf and the reference rules read the masks and shifts of
// whichever format is selected at that moment.
const Layout* const kLayouts[] = {&k565, &k555};

// Derives the kernels' layout from the masks DRAW holds now, so a result kept across a UseLayout
// call would describe the old format. The check is an EXPECT because the ASSERT macros return
// without a value and cannot stand in a function that returns one.
Layout5 Current() {
    Layout5 l;
    EXPECT_TRUE(MakeLayout5(DRAW.pf.mask, &l));
    return l;
}

// The in-place scalar form, SSE2 and (where the processor has it) AVX2 of
// one row operation against its reference.
template <class Reference, class Scalar, class Sse2, class Avx2>
void CompareAll(Reference ref, Scalar scalar, Sse2 sse2, Avx2 avx2, int rounds = 2) {
    // Each form is compared with the reference on its own and not with the other forms, so a
    // failure points at one kernel. The operations capture their parameters, which is why only the
    // row arguments pass through here.
    CompareRows(ref, scalar, rounds);
    CompareRows(ref, sse2, rounds);
    // Decided at run time: the AVX2 form is compiled into the test on every machine, but executing
    // it on a processor without those instructions would end the whole run.
    if (platform::cpu::Has(platform::cpu::Simd::Avx2)) CompareRows(ref, avx2, rounds);
}

// Gives masks straight to MakeLayout5, so the result does not depend on the format selected in
// DRAW.
TEST(ColourKernels, OnlyThe16BitLayoutsHaveInPlaceForms) {
    Layout5 l;
    // The masks are given channel by channel. Here channel 0 sits in the lowest bits, the reverse
    // of k565, and that order must be refused even though each field is the right size.
    const uint32_t blueOnTop[3] = {0x001F, 0x07E0, 0xF800};
    EXPECT_FALSE(MakeLayout5(blueOnTop, &l));
    // An ASSERT, since the checks below read what a successful call has stored in l.
    ASSERT_TRUE(MakeLayout5(k565.mask, &l));
    // The middle channel of 565 has six bits, 0x07E0. The layout keeps the upper five: 0x07E0
    // without its lowest bit 0x0020 is 0x07C0, so all three channels can be handled as 0..31.
    EXPECT_EQ(l.field[1], 0x07C0);
    EXPECT_FALSE(l.topBitZero);
    ASSERT_TRUE(MakeLayout5(k555.mask, &l));
    EXPECT_EQ(l.field[0], 0x7C00);
    // The three 555 fields cover bits 0 to 14 and leave bit 15 to no channel, while in 565 bit 15
    // belongs to channel 0.
    EXPECT_TRUE(l.topBitZero);
}

TEST(ColourKernels, AddRowsMatchTheAdditiveTable) {
    // A fixed seed, so a failing row comes back the same on the next run.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> level(0, 31);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        // Both ends of the level range, the middle, and one triple with a different level in each
        // channel, which shows up a kernel that mixes up its channels.
        std::vector<std::array<int, 3>> levels = {{0, 0, 0}, {31, 31, 31}, {15, 15, 15}, {0, 31, 7}};
        for (int i = 0; i < 4; ++i) levels.push_back({level(rng), level(rng), level(rng)});
        for (const auto& l : levels) {
            AddSetup setup;
            // The setup and the table rule start from the same triple. The setup also carries the
            // layout, so it is rebuilt for each format and each triple.
            MakeLossSetup(Current(), l.data(), &setup);
            // One round is enough here: eight triples in two formats already make sixteen passes
            // over the random rows.
            CompareAll([&](const uint16_t* s, uint16_t* d, size_t n) { AddRowTable(s, d, n, l.data()); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { AddRowScalar(s, d, n, setup); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::AddRow(s, d, n, setup); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::AddRow(s, d, n, setup); }, 1);
        }
    }
}

TEST(ColourKernels, SubtractRowsMatchTheDarkenTable) {
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        // This operation has no levels to vary, so it keeps the default of two rounds per format.
        CompareAll([&](const uint16_t* s, uint16_t* d, size_t n) { SubtractRowTable(s, d, n); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { SubtractRowScalar(s, d, n, l); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::SubtractRow(s, d, n, l); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::SubtractRow(s, d, n, l); });
    }
}

TEST(ColourKernels, BrightRowsMatchTheDarkenTable) {
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        // Besides the extremes and the middle, two triples have unequal channels. With {3, 17, 29}
        // no two levels agree, so any exchange of channels changes the result.
        for (const auto& a : std::vector<std::array<int, 3>>{{0, 0, 0}, {31, 31, 31}, {15, 15, 15}, {0, 31, 31}, {3, 17, 29}}) {
            BrightSetup setup;
            MakeLossSetup(Current(), a.data(), &setup);
            CompareAll([&](const uint16_t* s, uint16_t* d, size_t n) { BrightRowTable(s, d, n, a.data()); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { BrightRowScalar(s, d, n, setup); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::BrightRow(s, d, n, setup); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::BrightRow(s, d, n, setup); }, 1);
        }
    }
}

TEST(ColourKernels, GreyRowsMatchTheGreyTable) {
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        // The reference packs its result with the shifts of the selected format, read from DRAW at
        // the time of the call, while the kernels get theirs from l.
        auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { GreyRowTable(s, d, n, DRAW.pf.shift5); };
        CompareAll(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { GreyRowScalar(s, d, n, l); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::GreyRow(s, d, n, l); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::GreyRow(s, d, n, l); });
        // Every pixel value once: the division by 3 as a multiply.
        std::vector<uint16_t> s(65536), want(65536, 0x1234), got(65536, 0x1234);
        // Both destinations start with the same filler, so a pixel that one form writes and the
        // other leaves alone is a difference too, unless the value written happens to equal the
        // filler.
        for (int i = 0; i < 65536; ++i) s[i] = static_cast<uint16_t>(i);
        ref(s.data(), want.data(), s.size());
        // Goes through Use() and not through a named form, so the sweep covers the grey kernel
        // that Use() hands out on this machine.
        Use().grey(s.data(), got.data(), s.size(), l);
        ASSERT_EQ(got, want);
    }
}

// The rule is a plain AND, with no channel positions in it, so no format has to be selected first.
TEST(ColourKernels, ChannelRowsKeepTheirMask) {
    for (uint16_t mask : {0x0000, 0xFFFF, 0xF800, 0x07FF, 0x7C1F}) {
        // Transparency is decided by the source pixel before masking, not by the result. With mask
        // 0xF800 a source of 0x001F gives 0, and that 0 must be written over the destination; a
        // kernel that tested the masked value would leave the old pixel.
        auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (s[i] != 0) d[i] = s[i] & mask;
        };
        CompareAll(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { ChannelsRowScalar(s, d, n, mask); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::ChannelsRow(s, d, n, mask); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::ChannelsRow(s, d, n, mask); }, 1);
    }
}

// Combines the three factors with the shifts and maxima of the selected format, so it must be
// called after UseLayout. These are the full channel widths: under 565 the middle channel runs to
// 63, unlike the five-bit fields of Layout5.
ShadeMix MixOf(float r, float g, float b) {
    ShadeMix m{{r, g, b}, {}, {}};
    for (int ch = 0; ch < 3; ++ch) m.shift[ch] = DRAW.pf.shift[ch], m.max[ch] = DRAW.pf.max[ch];
    return m;
}

TEST(ColourKernels, ShadeRowsMatchTheDoublePrecisionRule) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        // 0.99999994f is the nearest float below 1: 31 times it is just under 31 and truncates to
        // 30. 1e-30f must bring every channel value to 0. The float nearest 1/3 lies slightly
        // above it, so 3 times the factor still truncates to 1.
        std::vector<std::array<float, 3>> sets = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f},
                                                  {0.99999994f, 1e-30f, 1.0f / 3.0f}};
        for (int i = 0; i < 4; ++i) sets.push_back({factor(rng), factor(rng), factor(rng)});
        for (const auto& f : sets) {
            const ShadeMix mix = MixOf(f[0], f[1], f[2]);
            ShadeSetup setup;
            // The setup can be refused, and then the kernels would have nothing valid to work
            // with, so the test stops and names the factors.
            ASSERT_TRUE(MakeShadeSetup(mix, &setup)) << f[0] << " " << f[1] << " " << f[2];
            // The reference works from the float factors in mix, and the kernels from the integers
            // derived from them in setup. Agreement therefore covers the derivation as well as the
            // row loops.
            CompareAll([&](const uint16_t* s, uint16_t* d, size_t n) { ShadeRowDirect(s, d, n, mix); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { ShadeRowScalar(s, d, n, setup); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::ShadeRow(s, d, n, setup); },
                       [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::ShadeRow(s, d, n, setup); }, 1);
        }
    }
}

// The multiplier must give the rule for every channel value at every factor:
// the hardest factors sit just beside the fractions k / v.
TEST(ColourKernels, ShadeMultipliersExistForADenseSweepOfFactors) {
    // One format is enough: the middle channel of 565 is the widest, and its range 0..63 contains
    // the 0..31 of the five-bit channels.
    UseLayout(k565);
    std::vector<float> factors;
    for (int v = 1; v <= 63; ++v)
        for (int k = 0; k <= v; ++k) {
            // At a factor of k / v the product with v sits right at the whole number k, so one
            // step of the float can change the truncated result. For v = 3 and k = 1 the float
            // nearest 1/3 gives 1 and its lower neighbour gives 0.
            const float f = static_cast<float>(k) / static_cast<float>(v);
            factors.push_back(f);
            factors.push_back(std::nextafter(f, 0.0f));
            factors.push_back(std::nextafter(f, 2.0f));
        }
    // An even grid over the whole range, both ends included. A float holds multiples of 1/16384
    // exactly.
    for (int i = 0; i <= 1 << 14; ++i) factors.push_back(static_cast<float>(i) / (1 << 14));
    int checked = 0;
    for (float f : factors) {
        // Drops the upper neighbours of 1, which the loop above produces for each k equal to v.
        // Written as a negated range test, it would drop a NaN as well.
        if (!(f >= 0.0f && f <= 1.0f)) continue;
        const ShadeMix mix = MixOf(f, f, f);
        ShadeSetup setup;
        ASSERT_TRUE(MakeShadeSetup(mix, &setup)) << f;
        // The second term can add v itself, which the shifted product cannot reach with a
        // multiplier below 65536: (63 * 65535) >> 16 is 62, yet a factor of 1 must give 63.
        for (uint32_t v = 0; v <= 63; ++v)
            ASSERT_EQ(((v * setup.mul[1]) >> 16) + (v & setup.whole[1]),
                      static_cast<uint32_t>(static_cast<double>(v) * static_cast<double>(f)))
                << f << " " << v;
        ++checked;
    }
    // Guards against a sweep that quietly tests nothing. The fractions and their neighbours make
    // 6237 factors, less the 63 just above 1, and the grid adds 16385, so 22559 should be checked.
    EXPECT_GT(checked, 20000);
    // Outside 0..1 (callers clamp first) the in-place form is refused.
    ShadeSetup setup;
    EXPECT_FALSE(MakeShadeSetup(MixOf(1.5f, 0.5f, 0.5f), &setup));
    // A NaN compares false with both bounds, so a test that only looked for values outside them
    // would let it through. One bad channel is enough to refuse the whole mix.
    EXPECT_FALSE(MakeShadeSetup(MixOf(0.5f, std::nanf(""), 0.5f), &setup));
}

TEST(ColourKernels, MirrorRowsCopyForwardOrReversed) {
    for (bool reversed : {false, true}) {
        auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) {
            for (size_t k = 0; k < n; ++k) {
                // Reversed, pixel k comes from the other end of the row: with n = 19, pixel 0
                // reads s[18] and pixel 18 reads s[0]. The leftover pixels at the end of a vector
                // loop therefore read from the start of the source.
                const uint16_t v = reversed ? s[n - 1 - k] : s[k];
                // Transparency goes with the pixel that was read, so in a reversed row the gaps
                // are mirrored too.
                if (v != 0) d[k] = v;
            }
        };
        CompareAll(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { MirrorRowScalar(s, d, n, reversed); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::MirrorRow(s, d, n, reversed); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::MirrorRow(s, d, n, reversed); });
    }
}

// A w x 3 picture: the middle row is smoothed with the rows above and below
// (or without them).
TEST(ColourKernels, SmoothRowsMatchTheTableRule) {
    std::mt19937 rng(11);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        using Kernel = void (*)(const SmoothRows&, size_t, const Layout5&);
        // The kernels share one signature, so a list replaces CompareAll, whose row operations
        // have no place for neighbouring rows.
        std::vector<Kernel> kernels = {SmoothRowScalar, sse2::SmoothRow};
        if (platform::cpu::Has(platform::cpu::Simd::Avx2)) kernels.push_back(avx2::SmoothRow);
        for (Kernel kernel : kernels)
            for (int round = 0; round < 2; ++round)
                for (size_t width : kWidths)
                    for (size_t offset : kOffsets)
                        for (int edges = 0; edges < 4; ++edges) {
                            // Each row is longer than the tested part by the offset and 16 pixels
                            // more, which leaves known pixels on the far side to compare.
                            Rows up(rng, width + offset + 16), mid(rng, width + offset + 16),
                                down(rng, width + offset + 16);
                            std::vector<uint16_t> want = mid.d, got = mid.d;
                            // Bit 0 of edges supplies the row above and bit 1 the row below; a
                            // missing neighbour is passed as null. So 0 is a picture one row high,
                            // 2 its first row, 1 its last and 3 an inner row. A neighbour comes
                            // with both its source and its destination pixels, and only the middle
                            // row's destination differs between the two calls.
                            auto rows = [&](std::vector<uint16_t>& d) {
                                return SmoothRows{mid.s.data() + offset,
                                                  edges & 1 ? up.s.data() + offset : nullptr,
                                                  edges & 2 ? down.s.data() + offset : nullptr,
                                                  d.data() + offset,
                                                  edges & 1 ? up.d.data() + offset : nullptr,
                                                  edges & 2 ? down.d.data() + offset : nullptr};
                            };
                            SmoothRowTable(rows(want), width, DRAW.pf.shift5);
                            kernel(rows(got), width, l);
                            // Compares the whole buffers, so a write before the offset or beyond
                            // the width fails as well as a wrong pixel.
                            ASSERT_EQ(got, want) << "width " << width << " offset " << offset << " edges " << edges;
                        }
    }
}

// A random picture of w x h inside a wider buffer, and its blurred copies.
struct Picture {
    int w, h;
    // Pixels from one row to the next, five more than w. A kernel that runs past the end of a row
    // writes into this gap, where the comparison of whole buffers finds it.
    ptrdiff_t step;
    std::vector<uint16_t> src, dst;
    Picture(std::mt19937& rng, int w_, int h_) : w(w_), h(h_), step(w_ + 5) {
        // The eight extra pixels let a test start the picture a few pixels into the buffer and
        // still keep its last row inside.
        Rows pixels(rng, static_cast<size_t>(step * h + 8));
        src = pixels.s;
        dst = pixels.d;
    }
};

TEST(ColourKernels, RunningBlurMatchesTheWindowRule) {
    std::mt19937 rng(13);
    // Each window fits in its picture. Some fill it completely and have a single position, such as
    // 17x45 and 6x6; others are one pixel in size, reach the full 45x45, or differ by a single
    // column, 16 against 17.
    const struct {
        int w, h, nx, ny;
    } cases[] = {{1, 1, 1, 1},   {7, 5, 1, 1},   {9, 9, 3, 3},   {40, 12, 9, 9},  {33, 20, 3, 5},
                 {17, 45, 17, 45}, {50, 50, 45, 45}, {64, 3, 5, 3}, {5, 30, 5, 9}, {100, 16, 2, 9},
                 {120, 48, 40, 40}, {801, 6, 11, 6}, {35, 9, 12, 3},  {6, 6, 6, 6},    {90, 47, 45, 45},
                 {70, 20, 16, 16},  {70, 20, 17, 16}};
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        for (auto level : {platform::cpu::Simd::Avx2, platform::cpu::Simd::Sse2, platform::cpu::Simd::Scalar}) {
            // BlurRectRunning takes no kernel argument, so the instruction level has to be limited
            // from outside for the test to reach the narrower forms.
            platform::cpu::LimitSimdForTest(level);
            for (const auto& c : cases) {
                Picture p(rng, c.w, c.h);
                std::vector<uint16_t> want = p.dst, got = p.dst;
                // Starting three pixels in, with rows w + 5 apart, gives the rows varied
                // alignments. Source and destination use the same step.
                BlurRectTable(p.src.data() + 3, p.step, want.data() + 3, p.step, c.w, c.h, c.nx, c.ny, DRAW.pf.shift5);
                BlurRectRunning(p.src.data() + 3, p.step, got.data() + 3, p.step, c.w, c.h, c.nx, c.ny, l);
                ASSERT_EQ(got, want) << c.w << "x" << c.h << " window " << c.nx << "x" << c.ny << " level "
                                     << platform::cpu::NameOf(level);
            }
        }
        // The limit outlives this test, and later ones ask Has() which kernels they may run, so it
        // is lifted again.
        platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
    }
}

TEST(ColourKernels, TwoByTwoBlurRowsMatchTheWindowRule) {
    std::mt19937 rng(17);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        using Kernel = void (*)(const uint16_t*, const uint16_t*, const uint16_t*, uint16_t*, size_t, const Layout5&);
        std::vector<Kernel> kernels = {Blur2RowScalar, sse2::Blur2Row};
        if (platform::cpu::Has(platform::cpu::Simd::Avx2)) kernels.push_back(avx2::Blur2Row);
        for (Kernel kernel : kernels)
            for (size_t width : kWidths) {
                // A window two pixels wide has no position in a narrower row.
                if (width < 2) continue;
                Picture p(rng, static_cast<int>(width), 2);
                std::vector<uint16_t> want = p.dst, got = p.dst;
                BlurRectTable(p.src.data() + 1, p.step, want.data() + 1, p.step, p.w, 2, 2, 2, DRAW.pf.shift5);
                // The picture is exactly two rows high, so the window has one vertical position
                // and both destination rows are averaged from a and b. The third argument is the
                // source row belonging to the destination row, and that is the only input that
                // differs between the two calls.
                const uint16_t* a = p.src.data() + 1;
                const uint16_t* b = a + p.step;
                kernel(a, b, a, got.data() + 1, width, l);  // both rows share the one window
                kernel(a, b, b, got.data() + 1 + p.step, width, l);
                ASSERT_EQ(got, want) << "width " << width;
            }
    }
}

TEST(ColourKernels, ColumnSumsAddAndTakeAwayComponents) {
    std::mt19937 rng(19);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        using Kernel = void (*)(const uint16_t*, const uint16_t*, uint16_t* const[3], size_t, const Layout5&);
        // The scalar form is missing from the list because it is the reference here; it is itself
        // checked against the split table at the end.
        std::vector<Kernel> kernels = {sse2::ColumnSums};
        if (platform::cpu::Has(platform::cpu::Simd::Avx2)) kernels.push_back(avx2::ColumnSums);
        for (Kernel kernel : kernels)
            for (size_t width : kWidths) {
                Rows a(rng, width + 8), b(rng, width + 8);
                std::vector<uint16_t> want[3], got[3];
                // Starting from 100 keeps the unsigned sums away from zero: taking away a
                // component of 31 before anything is added still leaves 69.
                for (int ch = 0; ch < 3; ++ch) want[ch].assign(width + 8, 100), got[ch].assign(width + 8, 100);
                // Starting at element 1 makes the vector loads unaligned and leaves known values
                // on both sides of the sums.
                uint16_t* const w3[3] = {want[0].data() + 1, want[1].data() + 1, want[2].data() + 1};
                uint16_t* const g3[3] = {got[0].data() + 1, got[1].data() + 1, got[2].data() + 1};
                // Adds the first row and takes away the second in one pass, as when a window moves
                // down by a row.
                ColumnSumsScalar(a.s.data() + 1, b.d.data() + 1, w3, width, l);
                kernel(a.s.data() + 1, b.d.data() + 1, g3, width, l);
                // A null second row means there is nothing to take away. The sums carry on from
                // the first call, so the final value is 100 plus a's component, less b.d's, plus
                // b.s's.
                ColumnSumsScalar(b.s.data() + 1, nullptr, w3, width, l);
                kernel(b.s.data() + 1, nullptr, g3, width, l);
                for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(got[ch], want[ch]) << "width " << width;
                // The scalar sums are the table split's.
                for (size_t x = 0; x < width; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_EQ(want[ch][x + 1], 100 + EFFECTS.split[a.s[x + 1]][ch] - EFFECTS.split[b.d[x + 1]][ch] +
                                                       EFFECTS.split[b.s[x + 1]][ch]);
            }
    }
}

// The opacity mix as an integer sum: wherever it is used it must give the
// double-precision rule for every pair of channel values, over a dense sweep
// of opacities; and the vector kernel must agree with it on random rows.
TEST(ColourKernels, AlphaIntegerSumsGiveTheRuleOverADenseSweepOfOpacities) {
    using namespace oxDraw::translucent;
    auto mixOf = [](float aR, float aG, float aB) {
        AlphaMix m;
        const float a[3] = {aR, aG, aB};
        for (int ch = 0; ch < 3; ++ch) {
            m.a[ch] = a[ch];
            // The rule uses this rounded float and not an exact complement, so the integers have
            // to reproduce its rounding. With a = 0.1f the two weights add up to slightly less
            // than 1, and mixing 10 with 10 truncates to 9.
            m.w[ch] = 1.0f - a[ch];
            m.shift[ch] = DRAW.pf.shift[ch];
            m.max[ch] = DRAW.pf.max[ch];
        }
        return m;
    };
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        std::vector<float> opacities;
        // In units of 1 / (1 << 26), k / 4096 is the whole number k * 16384, and so is its
        // complement, so these opacities lose nothing as integers.
        for (int k = 0; k <= 4096; ++k) opacities.push_back(static_cast<float>(k) / 4096.0f);
        for (int k = 0; k <= 64; ++k) {
            const float f = static_cast<float>(k) / 64.0f;
            // The floats on either side of the simple fractions, where a tiny error in a weight
            // can push a sum across a whole number.
            opacities.push_back(std::nextafter(f, 0.0f));
            opacities.push_back(std::nextafter(f, 2.0f));
        }
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> any(0.0f, 1.0f);
        for (int i = 0; i < 300; ++i) opacities.push_back(any(rng));
        int exact = 0, searched = 0, refused = 0;
        for (float a : opacities) {
            if (!(a >= 0.0f && a <= 1.0f)) continue;
            const AlphaMix mix = mixOf(a, a, a);
            AlphaInt rule;
            // Tried first without the search, then with it. An opacity for which neither finds
            // integers is counted and skipped, since the integer form makes no promise there.
            const bool proven = MakeAlphaInt(mix, false, &rule);
            if (!proven && !MakeAlphaInt(mix, true, &rule)) {
                ++refused;
                continue;
            }
            ++(proven ? exact : searched);
            for (int ch = 0; ch < 3; ++ch)
                for (uint32_t sc = 0; sc <= mix.max[ch]; ++sc)
                    for (uint32_t dc = 0; dc <= mix.max[ch]; ++dc) {
                        // Truncated, not rounded, and computed in double from the float weights,
                        // so no float rounding enters the products.
                        const auto want = static_cast<uint32_t>(static_cast<double>(sc) * static_cast<double>(a) +
                                                                static_cast<double>(dc) * static_cast<double>(mix.w[ch]));
                        // The weights together come to about 1 << 26, so the largest sum is near
                        // 63 << 26, or 4227858432, which still fits in 32 bits. A channel maximum
                        // of 64 would not.
                        ASSERT_EQ((sc * rule.A[ch] + dc * rule.B[ch]) >> 26, want)
                            << "a " << a << " channel " << ch << " s " << sc << " d " << dc;
                    }
        }
        // Every multiple of 1/4096 is proven without a search.
        EXPECT_GE(exact, 4097);
        // Refusals are allowed but must stay rare: fewer than 60 out of roughly 4500 opacities.
        EXPECT_LT(refused, 60) << "exact " << exact << " searched " << searched;
    }
    // The vector kernel against the double-precision rule on random rows.
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        for (const auto& a : std::vector<std::array<float, 3>>{{0.0f, 1.0f, 0.5f}, {0.4f, 0.4f, 0.4f}, {0.2f, 0.5f, 0.8f},
                                                              {0.125f, 0.875f, 0.3f}, {1.0f, 1.0f, 1.0f},
                                                              {0.01f, 0.99f, 1e-6f}}) {
            const AlphaMix mix = mixOf(a[0], a[1], a[2]);
            AlphaInt rule;
            // The search is allowed because values such as 0.4f are not short binary fractions.
            // Three different opacities in one mix must all be accepted together.
            ASSERT_TRUE(MakeAlphaInt(mix, true, &rule));
            auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowDirect(s, d, n, mix); };
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowInt(s, d, n, rule); }, 1);
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowIntSse2(s, d, n, rule); }, 1);
            if (platform::cpu::Has(platform::cpu::Simd::Avx2))
                CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowIntAvx2(s, d, n, rule); }, 1);
        }
    }
    // Out of range (callers clamp first): refused.
    AlphaInt rule;
    EXPECT_FALSE(MakeAlphaInt(mixOf(1.5f, 0.5f, 0.5f), true, &rule));
}

// Rows whose every pixel has its own weights (horizontal gradients) against
// the one-weight rules applied pixel by pixel.
TEST(ColourKernels, PerPixelWeightsMatchTheirOneWeightRules) {
    using namespace oxDraw::translucent;
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> level(0, 31), stage(0, 32);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        // Cross-fade: level indices drawn at random for every lane.
        std::vector<uint16_t> sourceLoss[3], destLoss[3];
        // One entry per pixel, for rows of up to 809. The reference and the kernels index these
        // arrays by position in the row, so a wider entry in kWidths would need longer arrays.
        std::vector<std::array<int, 3>> levels(801 + 8);
        for (auto& v : levels) v = {level(rng), level(rng), level(rng)};
        for (int ch = 0; ch < 3; ++ch)
            for (const auto& v : levels) {
                // The two lanes of a pixel share out 31 between them: level 10 puts 10 in the
                // source lane and 21 in the destination lane, each moved to its channel's place.
                sourceLoss[ch].push_back(static_cast<uint16_t>(v[ch] << l.shift5[ch]));
                destLoss[ch].push_back(static_cast<uint16_t>((31 - v[ch]) << l.shift5[ch]));
            }
        // Holds bare pointers into the vectors above, which must neither grow nor go away while
        // lanes is in use.
        FadeLanes lanes{l, {sourceLoss[0].data(), sourceLoss[1].data(), sourceLoss[2].data()},
                        {destLoss[0].data(), destLoss[1].data(), destLoss[2].data()}};
        auto fadeRef = [&](const uint16_t* s, uint16_t* d, size_t n) {
            // The table rule takes one triple for a whole row, so it is called on rows of one
            // pixel, each with its own levels.
            for (size_t i = 0; i < n; ++i) FadeRowTable(s + i, d + i, 1, levels[i].data());
        };
        CompareAll(fadeRef, [&](const uint16_t* s, uint16_t* d, size_t n) { FadeRowLanesScalar(s, d, n, lanes); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { colour::sse2::FadeRowLanes(s, d, n, lanes); },
                   [&](const uint16_t* s, uint16_t* d, size_t n) { colour::avx2::FadeRowLanes(s, d, n, lanes); }, 1);

        // Opacity: the stages of a gradient from opacities 0.25, 0.5, 0.75.
        std::vector<AlphaMix> mixes(33);
        std::vector<AlphaInt> rules(33);
        for (int k = 0; k <= 32; ++k)
            for (int ch = 0; ch < 3; ++ch) {
                // The destination weights start at 0.75, 0.5 and 0.25 and fall by 1/32 per stage
                // until they stop at 0, which happens at stages 24, 16 and 8. The channels thus
                // reach full opacity at different stages.
                const float w = std::max(0.0f, (1.0f - 0.25f * static_cast<float>(ch + 1)) - 0.03125f * static_cast<float>(k));
                mixes[k].w[ch] = w;
                mixes[k].a[ch] = 1.0f - w;
                mixes[k].shift[ch] = DRAW.pf.shift[ch];
                mixes[k].max[ch] = DRAW.pf.max[ch];
            }
        // All these weights are multiples of 1/32 and exact in binary, so the integers must be
        // found without the search.
        for (int k = 0; k <= 32; ++k) ASSERT_TRUE(MakeAlphaInt(mixes[k], false, &rules[k])) << k;
        std::vector<int> stages(801 + 8);
        for (auto& k : stages) k = stage(rng);
        std::vector<uint32_t> A[3], B[3];
        for (int ch = 0; ch < 3; ++ch)
            for (int k : stages) A[ch].push_back(rules[k].A[ch]), B[ch].push_back(rules[k].B[ch]);
        AlphaLanes alpha{{A[0].data(), A[1].data(), A[2].data()}, {B[0].data(), B[1].data(), B[2].data()}, {}, {}, 1};
        for (int ch = 0; ch < 3; ++ch) alpha.shift[ch] = DRAW.pf.shift[ch], alpha.max[ch] = DRAW.pf.max[ch];
        auto alphaRef = [&](const uint16_t* s, uint16_t* d, size_t n) {
            for (size_t i = 0; i < n; ++i) AlphaRowDirect(s + i, d + i, 1, mixes[stages[i]]);
        };
        CompareRows(alphaRef, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowLanes(s, d, n, alpha); }, 1);
        if (platform::cpu::Has(platform::cpu::Simd::Avx2))
            CompareRows(alphaRef, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowLanesAvx2(s, d, n, alpha); }, 1);
    }
}

// The prefix sums and the window division of the running blur on rows of
// every width, against the scalar forms and the plain division.
TEST(ColourKernels, BlurPrefixSumsAndWindowsMatchTheirScalarForms) {
    std::mt19937 rng(31);
    // The largest column sum is 45 rows of 31, or 1395. On long rows the running total passes
    // 65535 and wraps in 16 bits, and every form has to wrap alike.
    std::uniform_int_distribution<int> column(0, 45 * 31);
    for (const Layout* layout : kLayouts) {
        UseLayout(*layout);
        const Layout5 l = Current();
        for (size_t width : kWidths) {
            std::vector<uint16_t> col[3], want[3], got[3];
            for (int ch = 0; ch < 3; ++ch) {
                for (size_t x = 0; x < width + 3; ++x) col[ch].push_back(static_cast<uint16_t>(column(rng)));
                // A row of width columns has width + 1 prefix sums, so one filler entry remains
                // behind them to show a write too far.
                want[ch].assign(width + 2, 0xAAAA);
                got[ch].assign(width + 2, 0xAAAA);
                PrefixSumsScalar(col[ch].data() + 3, want[ch].data(), width);
            }
            const uint16_t* const in[3] = {col[0].data() + 3, col[1].data() + 3, col[2].data() + 3};
            uint16_t* const out[3] = {got[0].data(), got[1].data(), got[2].data()};
            for (auto prefix : {PrefixSums3Sse2, PrefixSums3Avx2}) {
                if (prefix == PrefixSums3Avx2 && !platform::cpu::Has(platform::cpu::Simd::Avx2)) continue;
                // Refilled for each kernel, so that the results of the one before cannot pass for
                // its own.
                for (auto& g : got) std::fill(g.begin(), g.end(), 0xAAAA);
                prefix(in, out, width);
                for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(got[ch], want[ch]) << "width " << width;
            }

            for (int nx : {1, 2, 3, 5, 9, 11, 12, 16, 17, 40, 45}) {
                if (static_cast<size_t>(nx) > width) continue;
                // No rows are stacked here: ny only sets the area and the largest value a column
                // sum may have.
                for (int ny : {1, 4, 40, 45}) {
                    BlurDivide divide;
                    const uint32_t area = static_cast<uint32_t>(nx * ny);
                    ASSERT_TRUE(MakeBlurDivide(area, &divide)) << area;
                    // The number of places where the window fits: a row of 20 with a window of 5
                    // has 16.
                    const size_t count = width - nx + 1;
                    Rows rows(rng, width + 8);
                    // Column sums no larger than the window's rows allow
                    // (the largest ones among them), and their prefix sums.
                    std::vector<uint16_t> cols[3], sums[3];
                    for (int ch = 0; ch < 3; ++ch) {
                        std::uniform_int_distribution<int> part(0, static_cast<int>(31 * ny));
                        cols[ch].resize(width);
                        // About one column in four gets the maximum, which makes windows with very
                        // large sums far more likely than even draws would.
                        for (auto& v : cols[ch]) v = static_cast<uint16_t>(rng() % 4 == 0 ? 31 * ny : part(rng));
                        sums[ch].assign(width + 1, 0);
                        PrefixSumsScalar(cols[ch].data(), sums[ch].data(), width);
                    }
                    const uint16_t* const prefix[3] = {sums[0].data(), sums[1].data(), sums[2].data()};
                    const uint16_t* const columns[3] = {cols[0].data(), cols[1].data(), cols[2].data()};
                    std::vector<uint16_t> ref = rows.d;
                    for (size_t c = 0; c < count; ++c) {
                        if (rows.s[c] == 0) continue;
                        // The prefix sums may have wrapped, but their difference taken back to 16
                        // bits is still right, because a window sum is at most 31 * 45 * 45 =
                        // 62775. If 65000 grows by 1000 it is stored as 464, and 464 - 65000 cut
                        // to 16 bits is 1000 again.
                        uint32_t v = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            v |= (static_cast<uint16_t>(prefix[ch][c + nx] - prefix[ch][c]) / area) << l.shift5[ch];
                        ref[c] = static_cast<uint16_t>(v);
                    }
                    using Kernel = void (*)(const uint16_t* const[3], const uint16_t*, uint16_t*, size_t, size_t,
                                            const BlurDivide&, const Layout5&);
                    // The prefix form and the direct form, each at every level.
                    const struct {
                        Kernel kernel;
                        // Tells which input the kernel expects: the column sums themselves when
                        // true, their prefix sums when false.
                        bool direct;
                    } kernels[] = {{BlurWindowsScalar, false},       {sse2::BlurWindows, false},
                                   {avx2::BlurWindows, false},       {BlurWindowsDirectScalar, true},
                                   {sse2::BlurWindowsDirect, true},  {avx2::BlurWindowsDirect, true}};
                    for (const auto& k : kernels) {
                        if (k.kernel == avx2::BlurWindows || k.kernel == avx2::BlurWindowsDirect)
                            if (!platform::cpu::Has(platform::cpu::Simd::Avx2)) continue;
                        for (size_t offset : {size_t{0}, size_t{1}, size_t{3}}) {
                            // An offset equal to count is let through and calls the kernel with a
                            // length of 0, which must write nothing.
                            if (offset > count) continue;
                            std::vector<uint16_t> d = rows.d;
                            const uint16_t* const* in = k.direct ? columns : prefix;
                            // Moving the prefix pointers along needs no correction, since only
                            // differences between two entries count and the first need not be 0.
                            const uint16_t* const from[3] = {in[0] + offset, in[1] + offset, in[2] + offset};
                            // The kernel starts after the first offset pixels, so these are filled
                            // from the reference to let the whole buffer be compared.
                            std::copy(ref.begin(), ref.begin() + static_cast<ptrdiff_t>(offset), d.begin());
                            k.kernel(from, rows.s.data() + offset, d.data() + offset, count - offset,
                                     static_cast<size_t>(nx), divide, l);
                            ASSERT_EQ(d, ref) << "width " << width << " window " << nx << "x" << ny << " direct "
                                              << k.direct << " offset " << offset;
                        }
                    }
                }
            }
        }
    }
}

// The window division is exact for every area the blur can ask for, and for
// every sum such a window can have, in the scalar form and in the vector
// kernels' lanes (one-column windows whose sums run through 0..31 x area,
// a different stretch in each channel); larger areas and 0 are refused.
TEST(ColourKernels, BlurDivisionIsExactForEveryWindowArea) {
    // The quotients do not depend on where the channels lie, so one format serves for the whole
    // sweep.
    UseLayout(*kLayouts[0]);
    const Layout5 l = Current();
    using Kernel = void (*)(const uint16_t* const[3], const uint16_t*, uint16_t*, size_t, size_t, const BlurDivide&,
                            const Layout5&);
    std::vector<Kernel> kernels = {sse2::BlurWindows};
    if (platform::cpu::Has(platform::cpu::Simd::Avx2)) kernels.push_back(avx2::BlurWindows);
    BlurDivide divide;
    std::vector<uint16_t> prefix[3], opaque, d, want;
    for (uint32_t area = 1; area <= 45 * 45; ++area) {
        ASSERT_TRUE(MakeBlurDivide(area, &divide)) << area;
        // Sums from 0 to 31 * area, both included. For the largest area that is 62776 values,
        // which still fit in 16 bits.
        const uint32_t sums = 31 * area + 1;
        for (uint32_t sum = 0; sum < sums; ++sum)
            ASSERT_EQ(BlurQuotient(sum, divide), sum / area) << sum << " / " << area;
        // Column c's sums: c, then c shifted by a third and two thirds of the range.
        const size_t count = (sums + 2) / 3;
        // With windows one column wide, the difference of neighbouring prefix sums is the very sum
        // to be tested. For area 1 there are 32 sums and 11 columns: the channels start at 0, 11
        // and 22, and the last one wraps round to 0.
        for (int ch = 0; ch < 3; ++ch) {
            prefix[ch].assign(count + 1, 0);
            for (size_t c = 0; c < count; ++c)
                prefix[ch][c + 1] = static_cast<uint16_t>(prefix[ch][c] + (c + ch * count) % sums);
        }
        // Any value but 0 will do: no pixel counts as transparent, so each quotient is written and
        // compared.
        opaque.assign(count, 1);
        want.assign(count, 0);
        for (size_t c = 0; c < count; ++c)
            for (int ch = 0; ch < 3; ++ch)
                want[c] = static_cast<uint16_t>(want[c] | ((c + ch * count) % sums / area) << l.shift5[ch]);
        const uint16_t* const in[3] = {prefix[0].data(), prefix[1].data(), prefix[2].data()};
        for (Kernel kernel : kernels) {
            d.assign(count, 0);
            // The window width is 1 while the divisor belongs to the full area. The kernel takes
            // the two separately, which is what allows any sum to be paired with any area.
            kernel(in, opaque.data(), d.data(), count, 1, divide, l);
            ASSERT_EQ(d, want) << "area " << area;
        }
    }
    EXPECT_FALSE(MakeBlurDivide(0, &divide));
    // The first area past the largest window, 2026, must be refused and not given an approximate
    // divisor.
    EXPECT_FALSE(MakeBlurDivide(45 * 45 + 1, &divide));
}

}  // namespace
