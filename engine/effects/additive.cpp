// Additive and subtractive drawing: one additive- or darken-table rule per
// channel, computed in place on the 16-bit layouts.
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_params.h"
#include "engine/effects/effects.h"

namespace oxDraw {

namespace {

using namespace colour;

// One level index serves all three channels: 0 adds the source in full, and each step up takes one
// more off every source channel before the sum.
int AddEffect(int x, int y, int levelIndex, int number, int sx1, int sy1, int sx2, int sy2) {
    const int level[3] = {levelIndex, levelIndex, levelIndex};
    Layout5 layout;
    // Masks other than the two that MakeLayout5 accepts go through the lookup tables, which need
    // no fixed field positions.
    if (!MakeLayout5(DRAW.pf.mask, &layout))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { AddRowTable(s, d, w, level); });
    AddSetup setup;
    MakeLossSetup(layout, level, &setup);
    const auto row = Use().add;
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, setup); });
}

}  // namespace

int DrawAdd(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    return AddEffect(x, y, 0, number, sx1, sy1, sx2, sy2);
}

int DrawAddAlpha(int x, int y, float intensity, int number, int sx1, int sy1, int sx2, int sy2) {
    // Within 0..1 the level index stays within the additive table's 0..31.
    const double product = static_cast<double>(ClampUnit(intensity)) * 31.0;
    // The index runs against the intensity: 1.0 gives 0 (full addition), 0.5 gives 15.5 cut to 15,
    // and 0 gives 31, which leaves nothing of any 5-bit source channel.
    return AddEffect(x, y, static_cast<int>(31.0 - product), number, sx1, sy1, sx2, sy2);
}

// Only the source's red component counts: both row forms take that one amount off all three
// background channels, so the object acts as a darkness map.
int DrawSubtract(int x, int y, int number, int sx1, int sy1, int sx2, int sy2) {
    Layout5 layout;
    if (!MakeLayout5(DRAW.pf.mask, &layout))
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                            [&](const uint16_t* s, uint16_t* d, int w, int) { SubtractRowTable(s, d, w); });
    const auto row = Use().subtract;
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2,
                        [&](const uint16_t* s, uint16_t* d, int w, int) { row(s, d, w, layout); });
}

}  // namespace oxDraw
