// The vector row kernels of the translucent effects against their scalar
// references, on random rows with transparent runs, unaligned starts and odd
// widths.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"
#include "tests/support/effect_rows.h"

using namespace oxDraw;
using namespace oxDraw::translucent;

namespace {

using namespace effecttest;

TEST(EffectKernels, HalfRowsMatchTheScalarRule) {
    for (const Layout* layout : {&k565, &k555}) {
        UseLayout(*layout);
        const uint16_t half = static_cast<uint16_t>(DRAW.pf.halfMask);
        auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { HalfRowScalar(s, d, n, half); };
        CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::HalfRow(s, d, n, half); });
        // The AVX2 version is called only where the processor reports it, since running it
        // elsewhere would end the whole test program with an illegal instruction.
        if (platform::cpu::Has(platform::cpu::Simd::Avx2)) CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::HalfRow(s, d, n, half); });
    }
}

// FadeRowTable takes the three levels directly, while the other kernels take the FadeSetup made
// from the same levels and the layout's masks, so a mistake in MakeFadeSetup shows here as well as
// one in a kernel.
TEST(EffectKernels, FadeRowsMatchTheCrossFadeTable) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> level(0, 31);
    for (const Layout* layout : {&k565, &k555}) {
        UseLayout(*layout);
        // Both ends of the range and the two middle levels, then unequal levels that would show
        // channels being swapped. The generator runs on across the layouts, so each layout adds
        // eight random sets of its own.
        std::vector<std::array<int, 3>> levels = {{0, 0, 0}, {31, 31, 31}, {15, 16, 15}, {0, 31, 7}};
        for (int i = 0; i < 8; ++i) levels.push_back({level(rng), level(rng), level(rng)});
        for (const auto& l : levels) {
            FadeSetup setup;
            ASSERT_TRUE(MakeFadeSetup(DRAW.pf.mask, l.data(), &setup));
            auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { FadeRowTable(s, d, n, l.data()); };
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { FadeRowScalar(s, d, n, setup); }, 1);
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::FadeRow(s, d, n, setup); }, 1);
            if (platform::cpu::Has(platform::cpu::Simd::Avx2))
                CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::FadeRow(s, d, n, setup); }, 1);
        }
    }
    // Every pixel pair of one level, exhaustively for the in-place rule.
    UseLayout(k565);
    // Three different levels, so that no channel can pass with another's weight.
    const int l[3] = {9, 22, 31};
    FadeSetup setup;
    ASSERT_TRUE(MakeFadeSetup(DRAW.pf.mask, l, &setup));
    std::vector<uint16_t> s(65536), want(65536), got(65536);
    for (int i = 0; i < 65536; ++i) s[i] = static_cast<uint16_t>(i);
    // Each destination value meets all 65536 sources. In 5-6-5, 0x8421 splits into 16, 33 and 1,
    // and 0x7BEF into 15, 31 and 15, beside the two ends and one irregular value.
    for (uint32_t dv : {0x0000u, 0xFFFFu, 0x8421u, 0x7BEFu, 0x1234u}) {
        want.assign(65536, static_cast<uint16_t>(dv));
        // The destination is an input of the blend as well as its output, so both rows must start
        // from the same pixels.
        got = want;
        FadeRowTable(s.data(), want.data(), s.size(), l);
        // FadeRow() returns a row function, which is then called: this checks the kernel chosen
        // for the running machine, not a named one.
        FadeRow()(s.data(), got.data(), s.size(), setup);
        ASSERT_EQ(got, want) << std::hex << dv;
    }
}

TEST(EffectKernels, OtherLayoutsHaveNoInPlaceFade) {
    const uint32_t masks[3] = {0x001F, 0x07E0, 0xF800};  // blue on top
    // These levels are accepted in range elsewhere, so the refusal can only come from the masks.
    const int l[3] = {0, 0, 0};
    FadeSetup setup;
    EXPECT_FALSE(MakeFadeSetup(masks, l, &setup));
}

TEST(EffectKernels, AlphaRowsMatchTheDoublePrecisionRule) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> opacity(0.0f, 1.0f);
    for (const Layout* layout : {&k565, &k555}) {
        UseLayout(*layout);
        // The last set sits at the edge of single precision: 1.0f - 1e-8f rounds to 1.0f, so that
        // channel's two weights add up to slightly more than 1, and 0.99999994f is the largest
        // float below 1.
        std::vector<std::array<float, 3>> sets = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f},
                                                  {0.9f, 0.1f, 0.7f}, {1e-8f, 0.99999994f, 0.3f}};
        for (int i = 0; i < 6; ++i) sets.push_back({opacity(rng), opacity(rng), opacity(rng)});
        for (const auto& a : sets) {
            AlphaMix mix;
            for (int ch = 0; ch < 3; ++ch) {
                mix.a[ch] = a[ch];
                mix.w[ch] = 1.0f - a[ch];
                mix.shift[ch] = DRAW.pf.shift[ch];
                mix.max[ch] = DRAW.pf.max[ch];
            }
            AlphaTable table;
            // The table is built from the finished mix, so shifts and maxima must be filled in
            // first; it is then passed along with that same mix.
            BuildAlphaTable(mix, &table);
            auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowDirect(s, d, n, mix); };
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowTable(s, d, n, mix, table); }, 1);
            if (platform::cpu::Has(platform::cpu::Simd::Avx2))
                CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowAvx2(s, d, n, mix); },
                            1);
        }
    }
}

// The opacity rule as one multiply-add per channel: every rule found must give
// the double-precision rule for every pair of channel values, the usual
// opacities must have one, and the rows of every instruction-set level must
// match the rule on random rows (the two usual layouts take constant shifts,
// any other layout shifts by counts).
TEST(EffectKernels, PairedAlphaRulesGiveTheRuleOnEveryLevel) {
    const Layout blueOnTop{"16", {0x001F, 0x07E0, 0xF800}};
    // Works out shift and maximum from the layout's masks instead of DRAW.pf, so this test needs
    // no UseLayout and can take a layout the screen does not have.
    auto mixOf = [](const Layout& layout, const std::array<float, 3>& a) {
        AlphaMix m;
        for (int ch = 0; ch < 3; ++ch) {
            // The mask must not be 0, or the loop would find no set bit to stop at. 0x07E0 gives
            // shift 5 and maximum 63.
            uint32_t shift = 0;
            while (!((layout.mask[ch] >> shift) & 1)) ++shift;
            m.a[ch] = a[ch];
            m.w[ch] = 1.0f - a[ch];
            m.shift[ch] = shift;
            m.max[ch] = layout.mask[ch] >> shift;
        }
        return m;
    };
    // The proof, checked again here for every opacity that has a rule.
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    std::vector<float> opacities;
    // The hundredths come first, at indices 0 to 100; the count below relies on that order.
    for (int h = 0; h <= 100; ++h) opacities.push_back(static_cast<float>(h) / 100.0f);
    for (int i = 0; i < 200; ++i) opacities.push_back(any(rng));
    int hundredths = 0;
    for (size_t i = 0; i < opacities.size(); ++i) {
        const float a = opacities[i];
        const AlphaMix mix = mixOf(k565, {a, a, a});
        AlphaPair rule;
        // Having no rule is a permitted answer here; only a wrong rule is a failure.
        if (!MakeAlphaPair(mix, &rule)) continue;
        if (i <= 100) ++hundredths;
        for (int ch = 0; ch < 3; ++ch) {
            // Below 32768 both multipliers stay positive when held as signed 16-bit numbers.
            ASSERT_LT(rule.A[ch], 32768u);
            ASSERT_LT(rule.B[ch], 32768u);
            for (uint32_t sc = 0; sc <= mix.max[ch]; ++sc)
                for (uint32_t dc = 0; dc <= mix.max[ch]; ++dc) {
                    // The sum is truncated, not rounded: opacity 0.5 with source 31 over 0 gives
                    // 15.5, so 15.
                    const auto want = static_cast<uint32_t>(static_cast<double>(sc) * static_cast<double>(a) +
                                                            static_cast<double>(dc) * static_cast<double>(mix.w[ch]));
                    ASSERT_EQ((sc * rule.A[ch] + dc * rule.B[ch]) >> rule.k[ch], want)
                        << "a " << a << " channel " << ch << " s " << sc << " d " << dc;
                }
        }
    }
    // At least 94 of the 101 hundredths need a rule, which keeps the loop above from passing by
    // skipping.
    EXPECT_GE(hundredths, 94);
    AlphaPair refused;
    // One channel above 1 is enough to refuse the whole mix.
    EXPECT_FALSE(MakeAlphaPair(mixOf(k565, {1.5f, 0.5f, 0.5f}), &refused));

    // Rows: the scalar form, each vector body, and the kernel each level chooses.
    using platform::cpu::Simd;
    const std::vector<std::array<float, 3>> sets = {{0.4f, 0.4f, 0.4f}, {0.2f, 0.5f, 0.8f},  {0.0f, 1.0f, 0.5f},
                                                    {1.0f, 1.0f, 1.0f}, {0.99f, 0.01f, 0.66f}, {0.03f, 0.97f, 0.5f}};
    for (const Layout* layout : {&k565, &k555, &blueOnTop}) {
        for (const auto& a : sets) {
            const AlphaMix mix = mixOf(*layout, a);
            AlphaPair rule;
            ASSERT_TRUE(MakeAlphaPair(mix, &rule)) << a[0] << " " << a[1] << " " << a[2];
            auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowDirect(s, d, n, mix); };
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowPairScalar(s, d, n, rule); }, 1);
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { sse2::AlphaRowPair(s, d, n, rule); }, 1);
            if (platform::cpu::Has(Simd::Avx2))
                CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::AlphaRowPair(s, d, n, rule); },
                            1);
            for (Simd level : {Simd::Scalar, Simd::Sse2, Simd::Avx2, Simd::Avx512}) {
                // The limit has to be set before AlphaPairRow() is asked, because the choice of
                // row is what is being tested.
                platform::cpu::LimitSimdForTest(level);
                const AlphaPairRowFn row = AlphaPairRow();
                CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { row(s, d, n, rule); }, 1);
            }
            // The limit outlives this loop, so it is lifted for the tests that run afterwards.
            platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
        }
    }
}

}  // namespace
