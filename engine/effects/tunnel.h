// The tunnel map and its row kernel (exposed for the reference tests and
// the benchmark). The map is built on several threads where the build has
// them (OX_NO_THREADS: one).
#pragma once
#include <cstddef>
#include <cstdint>

namespace oxDraw {

constexpr int kTunnelEntries = 640 * 480;

struct TunnelEntry {
    uint16_t u;  // texture column, 0 <= u < texture width
    uint16_t v;  // texture row, 0 <= v < texture height
};

// One tunnel at a time: each build replaces the last.
struct TunnelState {
    int textureWidth, textureHeight;  // px, given to the last build
    int mapWidth, mapHeight;          // entries; width x height <= kTunnelEntries
    int built;                        // 1 once a map has been built
    TunnelEntry map[kTunnelEntries];  // row i, column j at i x map width + j
    uint32_t index[kTunnelEntries];   // the same entries as v x texture width + u
};
extern TunnelState TUNNEL;

// n map entries to n destination pixels: texture pixel ((u + uo) mod w,
// (v + vo) mod h), with uo < w and vo < h already reduced.
void TunnelRow(const TunnelEntry* map, uint16_t* d, int n, const uint16_t* texture, ptrdiff_t step, int w, int h,
               int uo, int vo);

}  // namespace oxDraw
