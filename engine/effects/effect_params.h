// Out-of-range effect parameters are cut to the range the effect is defined
// on, so that no channel result spills into its neighbour's bits and no table
// is read outside its bounds.
#pragma once

namespace oxDraw {

// Opacities, intensities and factors: 0.0..1.0 (NaN gives 0.0).
inline float ClampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
// Levels of the cross-fade, additive and darken tables: 0..31.
inline int ClampLevel(int level) { return level < 0 ? 0 : (level > 31 ? 31 : level); }

}  // namespace oxDraw
