// Building the effect tables (screen set-up, after the pixel format is read).
#include "engine/effects/effect_tables.h"

#include <cmath>
#include <cstdlib>

#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/system/system.h"

namespace oxDraw {

// Holds the shared lookup tables and fills them at screen set-up. The sine table is rebuilt at any
// depth, the 16-bit ones only at 16 bits per pixel, from the channel sizes and shifts in DRAW,
// which must therefore be current before the build. The built16 flag drops before the depth test
// and rises after the last table, so EffectBackBuffer turns effects away while the tables do not
// fit the screen.
EffectTables EFFECTS;

namespace {

void BuildSine() {
    const double pi = 3.141592653589793;
    // The cast truncates toward zero: 45 degrees gives 254.56 and stores 254, 225 degrees stores
    // -254.
    for (int i = 0; i < kSineSize; ++i)
        EFFECTS.sine[i] = static_cast<int32_t>(std::sin(2.0 * pi * i / 360.0) * 360.0);
}

void BuildSplit() {
    const PixelInfo& pf = DRAW.pf;
    int size[3];
    for (int ch = 0; ch < 3; ++ch) size[ch] = pf.max[ch] == 63 ? 64 : 32;
    // In a 5-5-5 layout no colour reaches the values with bit 15 set, so the loops below leave
    // those entries at black.
    for (auto& entry : EFFECTS.split) entry[0] = entry[1] = entry[2] = 0;
    // Blue is taken to sit at bit 0, as it does in both 16-bit layouts.
    for (int r = 0; r < size[0]; ++r)
        for (int g = 0; g < size[1]; ++g)
            for (int b = 0; b < size[2]; ++b) {
                uint32_t index = (static_cast<uint32_t>(r) << pf.shift[0]) + (static_cast<uint32_t>(g) << pf.shift[1]) +
                                 static_cast<uint32_t>(b);
                if (index >= kSplitSize) continue;  // a layout wider than 16 bits
                uint8_t* e = EFFECTS.split[index];
                e[0] = static_cast<uint8_t>(size[0] == 64 ? r >> 1 : r);
                // A 6-bit green is halved to five bits: 45 becomes 22.
                e[1] = static_cast<uint8_t>(size[1] == 64 ? g >> 1 : g);
                e[2] = static_cast<uint8_t>(size[2] == 64 ? b >> 1 : b);
            }
}

uint16_t Placed(int channel, int v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) << DRAW.pf.shift5[channel]); }

void BuildFadeTables() {
    for (int ch = 0; ch < 3; ++ch)
        for (int l = 0; l < 32; ++l)
            for (int s = 0; s < 32; ++s)
                for (int d = 0; d < 32; ++d) {
                    // Level 0 yields the source alone and 31 the destination alone. With l 20, s
                    // 25 and d 18 the parts are 5 and 7, giving 12; s and d both at 31 give 11 +
                    // 20 = 31, so no cap is needed.
                    int v = 0;
                    if (s - l >= 0) v += s - l;
                    if (d - (31 - l) >= 0) v += d - (31 - l);
                    EFFECTS.crossFade[FadeIndex(ch, l, s, d)] = Placed(ch, v);

                    int a = s - l > 0 ? s - l : 0;
                    a += d;
                    if (a > 31) a = 31;
                    EFFECTS.additive[FadeIndex(ch, l, s, d)] = Placed(ch, a);
                }
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 32; ++v)
            for (int a = 0; a < 32; ++a) EFFECTS.darken[DarkenIndex(ch, v, a)] = Placed(ch, v - a > 0 ? v - a : 0);
}

void BuildGrey() {
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b) EFFECTS.grey[r + g + b] = static_cast<uint16_t>((r + g + b) / 3);
}

void BuildRandom() {
    for (int i = 0; i < kRandomSize; ++i) EFFECTS.random[i] = static_cast<uint8_t>(std::rand() % 3);
}

}  // namespace

void BuildEffectTables() {
    BuildSine();
    // On other depths the 16-bit tables keep what they held, but the effects
    // no longer trust them.
    EFFECTS.built16 = 0;
    if (oxSystem::GetDepth() != 16) return;
    BuildSplit();
    BuildFadeTables();
    BuildGrey();
    BuildRandom();
    EFFECTS.built16 = 1;
}

}  // namespace oxDraw
