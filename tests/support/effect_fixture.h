// A back buffer, its pixel format and effect tables, and objects made by
// hand, as screen set-up would leave them, for the effect suites.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"
#include "platform/surface.h"

namespace effecttest {

// Derives the per-channel fields from the masks alone. A channel's shift is the number of zero
// bits below its mask, and its maximum is the mask moved down to bit 0: green 0x07E0 gives shift 5
// and maximum 63. Each mask needs at least one set bit, because the search for the shift has no
// other stop.
inline oxDraw::PixelInfo InfoOf(const platform::PixelFormat& f) {
    oxDraw::PixelInfo pf{};
    pf.bitsPerPixel = f.bitsPerPixel;
    const uint32_t masks[3] = {f.rMask, f.gMask, f.bMask};
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t shift = 0;
        while (!((masks[ch] >> shift) & 1)) ++shift;
        pf.shift[ch] = shift;
        pf.max[ch] = masks[ch] >> shift;
        // Position of the channel's top five bits: a 6-bit green at shift 5 gives 6, while other
        // channels keep their own shift.
        pf.shift5[ch] = pf.max[ch] == 63 ? shift + 1 : shift;
        pf.mask[ch] = masks[ch];
        // Half of each maximum, rounded down, in place: 5-6-5 gives 15, 31 and 15, together
        // 0x7BEF.
        pf.halfMask |= (pf.max[ch] >> 1) << shift;
        pf.colorMask |= pf.max[ch] << shift;
    }
    return pf;
}

class Effects : public ::testing::Test {
protected:
    // DRAW is global and outlives the fixture, so surfaces are released and their slots emptied
    // here, or the next test would find them.
    void TearDown() override {
        using oxDraw::DRAW;
        for (int n = 0; n < oxDraw::kObjectCount; ++n)
            if (DRAW.objects[n].surface) {
                platform::ReleaseSurface(DRAW.objects[n].surface);
                DRAW.objects[n] = oxDraw::DrawObject{};
            }
        if (DRAW.back) platform::ReleaseSurface(DRAW.back);
        DRAW.back = nullptr;
        unsetenv("OX_DEPTH");
        platform::cpu::LimitSimdForTest(platform::cpu::kWidest);  // also after a failed assertion
    }

    // A back buffer of the desktop layout (15 = 5-5-5) with the tables built.
    void Screen(int depth = 16, int width = 40, int height = 30) {
        using oxDraw::DRAW;
        setenv("OX_DEPTH", depth == 15 ? "15" : depth == 16 ? "16" : "32", 1);
        format = depth == 15 ? platform::Format555() : depth == 16 ? platform::Format565() : platform::Format32();
        DRAW.back = platform::CreateSurface(width, height, format, platform::MemoryKind::System);
        DRAW.pf = InfoOf(format);
        DRAW.clip = oxDraw::ClipRect{0, 0, width, height};
        oxDraw::BuildEffectTables();
    }

    // Object n of w x h filled by pixel(x, y).
    template <class Fn>
    void Object(int n, int w, int h, Fn pixel) {
        // Uses the format chosen by Screen, so Screen has to run first.
        platform::Surface* s = platform::CreateSurface(w, h, format, platform::MemoryKind::System);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) platform::WriteRaw(s, x, y, pixel(x, y));
        oxDraw::DRAW.objects[n].surface = s;
        oxDraw::DRAW.objects[n].width = static_cast<uint16_t>(w);
        oxDraw::DRAW.objects[n].height = static_cast<uint16_t>(h);
    }

    void FillBack(uint32_t raw) { platform::BltFill(oxDraw::DRAW.back, nullptr, raw); }
    uint32_t Back(int x, int y) { return platform::ReadRaw(oxDraw::DRAW.back, x, y); }
    // Row by row from the top: on a 40-pixel-wide buffer, pixel (3, 2) is element 83.
    std::vector<uint32_t> BackPixels() {
        std::vector<uint32_t> v;
        for (int y = 0; y < oxDraw::DRAW.back->height; ++y)
            for (int x = 0; x < oxDraw::DRAW.back->width; ++x) v.push_back(Back(x, y));
        return v;
    }

    platform::PixelFormat format{};
};

}  // namespace effecttest
