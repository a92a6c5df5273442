// The 32-bit half-blend row against its scalar rule, on random rows of every
// width up to a few vectors and beyond, at every alignment.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"

namespace {

TEST(BlendRow32, MatchesTheScalarReference) {
    std::mt19937 rng(11);
    // Half masks of the 32-bit layouts: 8-8-8 (either channel order) and a
    // layout with a spare top byte set in every pixel value.
    const uint32_t halves[] = {0x7F7F7F, 0x7F7F7F7F};
    for (uint32_t half : halves) {
        for (int count = 0; count <= 40; ++count) {
            for (int offset = 0; offset < 4; ++offset) {
                std::vector<uint32_t> a(static_cast<size_t>(count + offset + 4));
                for (auto& v : a) v = rng();
                std::vector<uint32_t> b = a;
                const uint32_t c = (rng() >> 1) & half;
                oxDraw::BlendRow32(a.data() + offset, count, half, c);
                oxDraw::BlendRow32Reference(b.data() + offset, count, half, c);
                ASSERT_EQ(a, b) << "width " << count << " at " << offset;
            }
        }
    }
    for (int count : {799, 800, 1023, 1920}) {
        std::vector<uint32_t> a(static_cast<size_t>(count + 1));
        for (auto& v : a) v = rng();
        std::vector<uint32_t> b = a;
        oxDraw::BlendRow32(a.data() + 1, count, 0x7F7F7F, 0x102030);
        oxDraw::BlendRow32Reference(b.data() + 1, count, 0x7F7F7F, 0x102030);
        ASSERT_EQ(a, b) << "width " << count;
    }
}

TEST(BlendRow32, TheReferenceIsTheRule) {
    // Half of each channel plus half of the colour, no borrow between them;
    // the pixels around the row stay.
    std::vector<uint32_t> row = {0xAAAAAAAA, 0x00FFFFFF, 0x00000000, 0x00010203, 0xFF808080, 0x55555555};
    oxDraw::BlendRow32Reference(row.data() + 1, 4, 0x7F7F7F, 0x00102030);
    EXPECT_EQ(row, (std::vector<uint32_t>{0xAAAAAAAA, 0x008F9FAF, 0x00102030, 0x00102131, 0x00506070, 0x55555555}));
}

}  // namespace
