// Light emission: every opaque pixel lights its surroundings.
#include <algorithm>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"
#include "engine/effects/filter_kernels.h"
#include "engine/effects/filter_state.h"

namespace oxDraw {

FilterState FILTERS;

int DrawGlow(int x, int y, int redShift, int greenShift, int blueShift, int directions, int drawSource, int number,
             int sx1, int sy1, int sx2, int sy2) {
    // Five or more leaves a 5-bit channel dark; a negative shift is no shift.
    filters::GlowArgs args{{std::clamp(redShift, 0, 5), std::clamp(greenShift, 0, 5), std::clamp(blueShift, 0, 5)},
                           directions & 0xFF,
                           drawSource};
    filters::Spread spread;
    const bool fast = filters::MakeSpread(DRAW.pf, &spread);
    return LockedObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const EffectView& v) {
        if (fast) filters::GlowFast(v, args, spread, &FILTERS.glowRandom);
        else filters::GlowReference(v, args, &FILTERS.glowRandom);
    });
}

}  // namespace oxDraw
