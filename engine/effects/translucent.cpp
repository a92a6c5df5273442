// Translucent drawing: the half mix, the opacity mixes and the cross-fades,
// each stated as its row work inside the object-effect frame.
#include <algorithm>
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_params.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"

namespace oxDraw {

namespace {

using namespace translucent;

struct TranslucentState {
    AlphaMix tableMix;  // the opacities and layout the table below was built for
    int tableBuilt;     // 1 once the table holds tableMix
    AlphaTable table;   // the opacity rule tabulated per channel
    AlphaMix intMix;    // the opacities and layout intRule was sought for
    int intSought;      // 1 once intMix has been looked at
    int intFound;       // 1 when intRule gives the rule for intMix
    AlphaInt intRule;   // the opacity rule as an integer sum
};
TranslucentState TRANSLUCENT;

// Below this many requested pixels the opacity rule is cheaper computed per
// pixel than tabulated (the table has up to 6144 entries).
constexpr int64_t kAlphaTableMinPixels = 8192;

bool SameMix(const AlphaMix& x, const AlphaMix& y) {
    for (int ch = 0; ch < 3; ++ch)
        if (x.a[ch] != y.a[ch] || x.w[ch] != y.w[ch] || x.shift[ch] != y.shift[ch] || x.max[ch] != y.max[ch])
            return false;
    return true;
}

int AlphaEffect(int x, int y, const float opacity[3], int number, int sx1, int sy1, int sx2, int sy2) {
    AlphaMix mix;
    for (int ch = 0; ch < 3; ++ch) {
        mix.a[ch] = ClampUnit(opacity[ch]);
        mix.w[ch] = 1.0f - mix.a[ch];  // rounded to single precision when stored
        mix.shift[ch] = DRAW.pf.shift[ch];
        mix.max[ch] = DRAW.pf.max[ch];
    }
    // The integer sum where it is known to give the rule (the search over all
    // channel pairs is kept for repeated opacities).
    if (!TRANSLUCENT.intSought || !SameMix(TRANSLUCENT.intMix, mix)) {
        TRANSLUCENT.intFound = MakeAlphaInt(mix, true, &TRANSLUCENT.intRule) ? 1 : 0;
        TRANSLUCENT.intMix = mix;
        TRANSLUCENT.intSought = 1;
    }
    if (TRANSLUCENT.intFound) {
        const AlphaInt rule = TRANSLUCENT.intRule;
        const auto kernel = AlphaIntRow();
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { kernel(s, d, w, rule); });
    }
    if (platform::cpu::Has(platform::cpu::Simd::Avx2))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { AlphaRowAvx2(s, d, w, mix); });

    // Without AVX2 the rule is cheaper looked up than computed, once its
    // table is built: large drawings and repeated opacities use the table.
    // Each side is bounded first (no surface is wider than 16384), so the
    // product of any int arguments stays in range.
    auto side = [](int from, int to) { return std::clamp<int64_t>(static_cast<int64_t>(to) - from, 0, 1 << 16); };
    const int64_t requested = side(sx1, sx2) * side(sy1, sy2);
    const bool cached = TRANSLUCENT.tableBuilt && SameMix(TRANSLUCENT.tableMix, mix);
    if (!cached && requested < kAlphaTableMinPixels)
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { AlphaRowDirect(s, d, w, mix); });
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const uint16_t* s, uint16_t* d, int w, int) {
        if (!TRANSLUCENT.tableBuilt || !SameMix(TRANSLUCENT.tableMix, mix)) {
            BuildAlphaTable(mix, &TRANSLUCENT.table);
            TRANSLUCENT.tableMix = mix;
            TRANSLUCENT.tableBuilt = 1;
        }
        AlphaRowTable(s, d, w, mix, TRANSLUCENT.table);
    });
}

int BlendEffect(int x, int y, const int level[3], int number, int sx1, int sy1, int sx2, int sy2) {
    int levelIndex[3];
    for (int ch = 0; ch < 3; ++ch) levelIndex[ch] = 31 - ClampLevel(level[ch]);
    FadeSetup setup;
    if (!MakeFadeSetup(DRAW.pf.mask, levelIndex, &setup))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { FadeRowTable(s, d, w, levelIndex); });
    const FadeRowFn row = FadeRow();
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, setup); });
}

}  // namespace

int DrawHalf(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    const uint16_t half = static_cast<uint16_t>(DRAW.pf.halfMask);
    const HalfRowFn row = HalfRow();
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, half); });
}

int DrawAlpha(int x, int y, float a, int number, int sx1, int sy1, int sx2, int sy2) {
    const float opacity[3] = {a, a, a};
    return AlphaEffect(x, y, opacity, number, sx1, sy1, sx2, sy2);
}

int DrawAlphaRGB(int x, int y, float aR, float aG, float aB, int number, int sx1, int sy1, int sx2, int sy2) {
    const float opacity[3] = {aR, aG, aB};
    return AlphaEffect(x, y, opacity, number, sx1, sy1, sx2, sy2);
}

int DrawBlend(int x, int y, int level, int number, int sx1, int sy1, int sx2, int sy2) {
    const int levels[3] = {level, level, level};
    return BlendEffect(x, y, levels, number, sx1, sy1, sx2, sy2);
}

int DrawBlendRGB(int x, int y, int levelR, int levelG, int levelB, int number, int sx1, int sy1, int sx2, int sy2) {
    const int levels[3] = {levelR, levelG, levelB};
    return BlendEffect(x, y, levels, number, sx1, sy1, sx2, sy2);
}

}  // namespace oxDraw
