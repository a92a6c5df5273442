// The effect tables: built by screen set-up once the pixel format is known,
// read by the object effects. "Placed" entries are already shifted to their
// channel's 5-bit shift, so three lookups are rebuilt into a pixel by OR.
#pragma once
#include <cstdint>

namespace oxDraw {

constexpr int kSplitSize = 65536;     // one entry per 16-bit pixel value
constexpr int kFadeSize = 3 * 32768;  // channel x level x source x destination
constexpr int kDarkenSize = 3 * 1024; // channel x value x amount
constexpr int kGreySize = 94;         // r + g + b of three 5-bit components
constexpr int kRandomSize = 10000;
constexpr int kSineSize = 450;        // degrees 0..449: cosine of i is entry i + 90

struct EffectTables {
    uint8_t split[kSplitSize][3];   // 5-bit components of a pixel: red, green, blue
    uint16_t crossFade[kFadeSize];  // placed max(s - L, 0) + max(d + L - 31, 0)
    uint16_t additive[kFadeSize];   // placed min(max(s - L, 0) + d, 31)
    uint16_t darken[kDarkenSize];   // placed max(v - a, 0)
    uint16_t grey[kGreySize];       // t / 3
    uint8_t random[kRandomSize];    // 0, 1 or 2 from the seeded generator
    int32_t sine[kSineSize];        // sin(i degrees) x 360, truncated toward zero
    int built16;                    // 1 when the 16-bit tables match the current screen
};

extern EffectTables EFFECTS;

// Builds the effect tables (screen set-up): the sine table always, the 16-bit
// tables only on a 16-bit desktop.
void BuildEffectTables();

// Index of the cross-fade and additive tables.
constexpr int FadeIndex(int channel, int level, int s, int d) { return channel * 32768 + level * 1024 + s * 32 + d; }
// Index of the darken table.
constexpr int DarkenIndex(int channel, int v, int a) { return channel * 1024 + v * 32 + a; }

}  // namespace oxDraw
