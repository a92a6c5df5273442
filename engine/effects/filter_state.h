// Module state of the wipes, the glow and the back-buffer filters: the clip
// rectangle wipe in progress, and the random-table positions and counters that
// run on from call to call so that patterns do not repeat frame after frame.
#pragma once

#include "engine/draw/draw_state.h"

namespace oxDraw {

struct WipeState {
    int state;        // -1 closed, 0 idle, 1 opening, 2 closing
    ClipRect saved;   // clip rectangle when the wipe started or the clip was closed
    int shape;        // 1..9 (others never end)
    float speed;      // px per second
    int band;         // px, width of the central band of shapes 8 and 9
};

struct FilterState {
    int glowRandom;      // random-table index of the glow's flicker, 0..9999
    int fireCounter[2];  // pixels since the last unchanged copy: FireFilter, FireFilterRGB
    int fireRandom[2];   // random-table index of each fire filter
    int noiseRandom[2];  // random-table index of Noise and NoiseRGB
};

extern WipeState WIPE;
extern FilterState FILTERS;

}  // namespace oxDraw
