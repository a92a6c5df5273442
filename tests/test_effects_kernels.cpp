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
        if (platform::cpu::Has(platform::cpu::Simd::Avx2)) CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { avx2::HalfRow(s, d, n, half); });
    }
}

TEST(EffectKernels, FadeRowsMatchTheCrossFadeTable) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> level(0, 31);
    for (const Layout* layout : {&k565, &k555}) {
        UseLayout(*layout);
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
    const int l[3] = {9, 22, 31};
    FadeSetup setup;
    ASSERT_TRUE(MakeFadeSetup(DRAW.pf.mask, l, &setup));
    std::vector<uint16_t> s(65536), want(65536), got(65536);
    for (int i = 0; i < 65536; ++i) s[i] = static_cast<uint16_t>(i);
    for (uint32_t dv : {0x0000u, 0xFFFFu, 0x8421u, 0x7BEFu, 0x1234u}) {
        want.assign(65536, static_cast<uint16_t>(dv));
        got = want;
        FadeRowTable(s.data(), want.data(), s.size(), l);
        FadeRow()(s.data(), got.data(), s.size(), setup);
        ASSERT_EQ(got, want) << std::hex << dv;
    }
}

TEST(EffectKernels, OtherLayoutsHaveNoInPlaceFade) {
    const uint32_t masks[3] = {0x001F, 0x07E0, 0xF800};  // blue on top
    const int l[3] = {0, 0, 0};
    FadeSetup setup;
    EXPECT_FALSE(MakeFadeSetup(masks, l, &setup));
}

TEST(EffectKernels, AlphaRowsMatchTheDoublePrecisionRule) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> opacity(0.0f, 1.0f);
    for (const Layout* layout : {&k565, &k555}) {
        UseLayout(*layout);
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
            BuildAlphaTable(mix, &table);
            auto ref = [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowDirect(s, d, n, mix); };
            CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowTable(s, d, n, mix, table); }, 1);
            if (platform::cpu::Has(platform::cpu::Simd::Avx2))
                CompareRows(ref, [&](const uint16_t* s, uint16_t* d, size_t n) { AlphaRowAvx2(s, d, n, mix); },
                            1);
        }
    }
}

}  // namespace
