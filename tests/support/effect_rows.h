// Random rows for comparing vector row kernels with their scalar rules:
// about 30% of the source 0 in runs of irregular length, every width from
// empty to 801 pixels, starts off the vectors' alignment.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"

namespace effecttest {

struct Layout {
    const char* depth;  // OX_DEPTH
    uint32_t mask[3];
};
inline const Layout k565{"16", {0xF800, 0x07E0, 0x001F}};
inline const Layout k555{"15", {0x7C00, 0x03E0, 0x001F}};

// The pixel format and the tables of a 16-bit screen of this layout.
inline void UseLayout(const Layout& layout) {
    setenv("OX_DEPTH", layout.depth, 1);
    oxDraw::PixelInfo pf{};
    pf.bitsPerPixel = 16;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t shift = 0;
        while (!((layout.mask[ch] >> shift) & 1)) ++shift;
        pf.shift[ch] = shift;
        pf.max[ch] = layout.mask[ch] >> shift;
        pf.shift5[ch] = pf.max[ch] == 63 ? shift + 1 : shift;
        pf.mask[ch] = layout.mask[ch];
        pf.halfMask |= (pf.max[ch] >> 1) << shift;
        pf.colorMask |= pf.max[ch] << shift;
    }
    oxDraw::DRAW.pf = pf;
    oxDraw::BuildEffectTables();
    unsetenv("OX_DEPTH");
}

// Rows of random pixels, about 30% of the source 0 in runs of irregular length.
struct Rows {
    std::vector<uint16_t> s, d;
    explicit Rows(std::mt19937& rng, size_t n) : s(n), d(n) {
        std::uniform_int_distribution<int> pixel(0, 0xFFFF), run(1, 9), coin(0, 9);
        for (size_t i = 0; i < n;) {
            const bool clear = coin(rng) < 3;
            for (int k = run(rng); k > 0 && i < n; --k, ++i) s[i] = clear ? 0 : static_cast<uint16_t>(pixel(rng));
        }
        for (auto& v : d) v = static_cast<uint16_t>(pixel(rng));
        // The extremes too.
        if (n > 2) s[1] = 0xFFFF, d[2] = 0xFFFF, s[2] = 0x8000, d[1] = 0x8000;
    }
};

// Widths that cover empty rows, short tails, whole vectors and odd lengths;
// offsets that start the rows off the vectors' alignment.
inline const size_t kWidths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 100, 257, 801};
inline const size_t kOffsets[] = {0, 1, 3, 8};

template <class Reference, class Fast>
void CompareRows(Reference reference, Fast fast, int rounds = 4) {
    std::mt19937 rng(12345);
    for (int round = 0; round < rounds; ++round)
        for (size_t width : kWidths)
            for (size_t offset : kOffsets) {
                Rows rows(rng, width + offset + 16);
                std::vector<uint16_t> want = rows.d, got = rows.d;
                reference(rows.s.data() + offset, want.data() + offset, width);
                fast(rows.s.data() + offset, got.data() + offset, width);
                ASSERT_EQ(got, want) << "width " << width << " offset " << offset << " round " << round;
            }
}

}  // namespace effecttest
