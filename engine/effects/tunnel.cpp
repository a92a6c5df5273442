// The tunnel: a map of texture coordinates built once (angle about a centre
// and depth per screen position), then drawn every frame with two offsets
// that turn the tunnel and move through it.
#include "engine/effects/tunnel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"
#include "engine/effects/motion.h"

namespace oxDraw {

TunnelState TUNNEL;

namespace {

constexpr int kLargestTexture = 65535;  // coordinates are stored in 16 bits

// Remainder in 0..m - 1 whatever the sign of a.
int64_t Wrap(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// A texture coordinate from its double value: truncated, wrapped into
// 0..size - 1. Where the value is not a number (a division by zero at the
// centre or on an axis through it) the coordinate is 0.
uint16_t Coordinate(double value, int size) {
    if (!std::isfinite(value)) return 0;
    return static_cast<uint16_t>(Wrap(TruncWide(value), size));
}

float Distance(int measure, int64_t dx, int64_t dy, int64_t cx) {
    const double ax = static_cast<double>(std::llabs(dx)), ay = static_cast<double>(std::llabs(dy));
    switch (measure) {
        case 0: return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        case 1: return static_cast<float>(std::max(ax, ay));
        case 2: return static_cast<float>((ax + ay) / 2.0);
        case 3: return static_cast<float>(std::min(ax, ay));
        case 4: return static_cast<float>(ax);
        case 5: return static_cast<float>(ay);
        default: return static_cast<float>(cx);
    }
}

float Depth(int rule, double k, int64_t dx, int64_t dy) {
    const double ax = static_cast<double>(std::llabs(dx)), ay = static_cast<double>(std::llabs(dy));
    float d;
    switch (rule) {
        case 0: d = static_cast<float>(k / 32); break;
        case 1: d = static_cast<float>(k / ((ay + 1) / 10.0)); break;
        case 2: d = static_cast<float>(k / ((ax + 1) / 10.0)); break;
        case 3: d = static_cast<float>(k / std::max(ax, ay)); break;
        case 4: d = static_cast<float>(k / ((ax + ay) / 2.0)); break;
        default: d = static_cast<float>(k / std::min(ax, ay)); break;
    }
    return d < 0 ? -d : d;
}

}  // namespace

void TunnelRow(const TunnelEntry* map, uint16_t* d, int n, const uint16_t* texture, ptrdiff_t step, int w, int h,
               int uo, int vo) {
    for (int j = 0; j < n; ++j) {
        int u = map[j].u + uo, v = map[j].v + vo;
        if (u >= w) u -= w;
        if (v >= h) v -= h;
        d[j] = texture[v * step + u];
    }
}

int MakeTunnel(int textureWidth, int textureHeight, int mapWidth, int mapHeight, int centreX, int centreY,
               int divisions, int motion, int measure, int depthRule) {
    if (textureWidth < 1 || textureHeight < 1 || textureWidth > kLargestTexture || textureHeight > kLargestTexture)
        return 0;
    if (mapWidth < 1 || mapHeight < 1 || static_cast<int64_t>(mapWidth) * mapHeight > kTunnelEntries) return 0;
    if (measure < 0 || measure > 6 || depthRule < 0 || depthRule > 5) return 0;

    // 1. The sizes, then the defaults.
    TUNNEL.textureWidth = textureWidth;
    TUNNEL.textureHeight = textureHeight;
    TUNNEL.mapWidth = mapWidth;
    TUNNEL.mapHeight = mapHeight;
    TUNNEL.built = 1;
    int64_t cx = centreX == -1 ? mapWidth / 2 : centreX;
    int64_t cy = centreY == -1 ? mapHeight / 2 : centreY;
    int n = divisions == -1 ? 8 : divisions;
    if (n < 2) n = 2;

    // 2. Where the moving centres start.
    if (motion == 1) cy = mapHeight;
    if (motion == 3) cx = mapWidth;
    if (motion == 4) cx = 0;

    // 3. The depth scale.
    const double pi = 3.141592653589793;
    const double k = textureHeight / (2 * std::tan(pi / n / 2));
    const double angleScale = textureWidth / (2 * pi);

    // 4. Every position.
    for (int i = 0; i < mapHeight; ++i) {
        switch (motion) {
            case 1: cy -= 1; break;
            case 2: cx = mapWidth; break;
            case 3: cx = std::max<int64_t>(cx - 1, 0); break;
            case 4: cx = std::min<int64_t>(cx + 1, mapWidth); break;
            default: break;
        }
        TunnelEntry* row = TUNNEL.map + static_cast<ptrdiff_t>(i) * mapWidth;
        for (int j = 0; j < mapWidth; ++j) {
            if (motion == 2) cx -= 1;
            const int64_t dx = j - cx, dy = i - cy;
            const float e = Distance(measure, dx, dy, cx);
            const float d = Depth(depthRule, k, dx, dy);
            const double u = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * angleScale;
            const double corner = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
            const double v = static_cast<double>(d) * (corner - e) / e;
            row[j] = TunnelEntry{Coordinate(u, textureWidth), Coordinate(v, textureHeight)};
        }
    }
    return 1;
}

int DrawTunnel(int x, int y, int uOffset, int vOffset, int number) {
    if (!TUNNEL.built) return 0;
    platform::Surface* source = EffectSource(number);
    const int w = TUNNEL.textureWidth, h = TUNNEL.textureHeight;
    // The texture is the object's top-left w x h pixels.
    if (!source || source->width < w || source->height < h) return 0;
    // Offsets of either sign turn into a start inside the texture.
    const int uo = static_cast<int>(Wrap(uOffset, w)), vo = static_cast<int>(Wrap(vOffset, h));
    return LockedPair(source, [&](const LockedPixels& s, const LockedPixels& b) {
        // The map is drawn where it lies on the back buffer.
        const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
        const int64_t j1 = std::min<int64_t>(TUNNEL.mapWidth, static_cast<int64_t>(b.width) - x);
        const int64_t i0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
        const int64_t i1 = std::min<int64_t>(TUNNEL.mapHeight, static_cast<int64_t>(b.height) - y);
        if (j1 <= j0) return;
        for (int64_t i = i0; i < i1; ++i)
            TunnelRow(TUNNEL.map + i * TUNNEL.mapWidth + j0, b.At(static_cast<int>(x + j0), static_cast<int>(y + i)),
                      static_cast<int>(j1 - j0), s.first, s.step, w, h, uo, vo);
    });
}

}  // namespace oxDraw
