// oxDraw object effects and the effect tables.
#pragma once

namespace oxDraw {

// Builds the effect tables (screen set-up): the sine table always, the 16-bit
// tables only on a 16-bit desktop.
void BuildEffectTables();

}  // namespace oxDraw
