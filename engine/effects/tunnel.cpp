// The tunnel: a map of texture coordinates built once (angle about a centre
// and depth per screen position), then drawn every frame with two offsets
// that turn the tunnel and move through it.
#include "engine/effects/tunnel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#ifndef OX_NO_THREADS
#include <system_error>
#include <thread>
#endif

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
    const int64_t t = TruncWide(value);
    // Most coordinates already lie inside: no 64-bit division for them.
    if (t >= 0 && t < size) return static_cast<uint16_t>(t);
    return static_cast<uint16_t>(Wrap(t, size));
}

// The distance and depth rules, chosen once per build rather than per pixel.
template <int Measure>
float Distance(int64_t dx, int64_t dy, int64_t cx) {
    const double ax = static_cast<double>(std::llabs(dx)), ay = static_cast<double>(std::llabs(dy));
    if constexpr (Measure == 0)
        return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if constexpr (Measure == 1) return static_cast<float>(std::max(ax, ay));
    if constexpr (Measure == 2) return static_cast<float>((ax + ay) / 2.0);
    if constexpr (Measure == 3) return static_cast<float>(std::min(ax, ay));
    if constexpr (Measure == 4) return static_cast<float>(ax);
    if constexpr (Measure == 5) return static_cast<float>(ay);
    if constexpr (Measure == 6) return static_cast<float>(cx);
}

template <int Rule>
float Depth(double k, int64_t dx, int64_t dy) {
    const double ax = static_cast<double>(std::llabs(dx)), ay = static_cast<double>(std::llabs(dy));
    float d;
    if constexpr (Rule == 0) d = static_cast<float>(k / 32);
    if constexpr (Rule == 1) d = static_cast<float>(k / ((ay + 1) / 10.0));
    if constexpr (Rule == 2) d = static_cast<float>(k / ((ax + 1) / 10.0));
    if constexpr (Rule == 3) d = static_cast<float>(k / std::max(ax, ay));
    if constexpr (Rule == 4) d = static_cast<float>(k / ((ax + ay) / 2.0));
    if constexpr (Rule == 5) d = static_cast<float>(k / std::min(ax, ay));
    return d < 0 ? -d : d;
}

// What every row of one build shares.
struct Build {
    int textureWidth, textureHeight, mapWidth, motion;
    int64_t cx, cy;  // the centre before the first row moves it
    double k;        // the depth scale
    double angleScale;
};

// The centre as row i sees it: the motions move it by one per row (or, for
// motion 2, reset its column every row and move it per column), so a row's
// centre follows from its number and rows can be built in any order.
void RowCentre(const Build& b, int i, int64_t* cx, int64_t* cy) {
    *cx = b.cx;
    *cy = b.cy;
    switch (b.motion) {
        case 1: *cy = b.cy - (i + 1); break;
        case 2: *cx = b.mapWidth; break;
        case 3: *cx = std::max<int64_t>(b.cx - (i + 1), 0); break;
        case 4: *cx = std::min<int64_t>(b.cx + (i + 1), b.mapWidth); break;
        default: break;
    }
}

template <int Measure, int Rule>
TunnelEntry Entry(const Build& b, int64_t dx, int64_t dy, int64_t cx, double corner) {
    const float e = Distance<Measure>(dx, dy, cx);
    const float d = Depth<Rule>(b.k, dx, dy);
    const double u = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * b.angleScale;
    const double v = static_cast<double>(d) * (corner - e) / e;
    return TunnelEntry{Coordinate(u, b.textureWidth), Coordinate(v, b.textureHeight)};
}

// Every entry of rows [first, last) as one index into a w-wide texture.
void IndexRows(const Build& b, int first, int last) {
    const ptrdiff_t begin = static_cast<ptrdiff_t>(first) * b.mapWidth, end = static_cast<ptrdiff_t>(last) * b.mapWidth;
    const uint32_t w = static_cast<uint32_t>(b.textureWidth);
    for (ptrdiff_t k = begin; k < end; ++k) TUNNEL.index[k] = TUNNEL.map[k].v * w + TUNNEL.map[k].u;
}

// Map rows [first, last).
template <int Measure, int Rule>
void BuildRows(const Build& b, int first, int last) {
    for (int i = first; i < last; ++i) {
        int64_t cx, cy;
        RowCentre(b, i, &cx, &cy);
        const int64_t dy = i - cy;
        TunnelEntry* row = TUNNEL.map + static_cast<ptrdiff_t>(i) * b.mapWidth;
        if (b.motion == 2) {
            for (int j = 0; j < b.mapWidth; ++j) {
                --cx;
                // The centre's distance from the corner (0, 0).
                const double corner = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
                row[j] = Entry<Measure, Rule>(b, j - cx, dy, cx, corner);
            }
            continue;
        }
        const double corner = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
        for (int j = 0; j < b.mapWidth; ++j) row[j] = Entry<Measure, Rule>(b, j - cx, dy, cx, corner);
    }
    IndexRows(b, first, last);
}

using RowBuilder = void (*)(const Build&, int, int);

template <size_t... I>
constexpr std::array<RowBuilder, sizeof...(I)> RowBuilders(std::index_sequence<I...>) {
    return {&BuildRows<static_cast<int>(I / 6), static_cast<int>(I % 6)>...};
}
// Indexed by measure x 6 + depth rule.
constexpr std::array<RowBuilder, 7 * 6> kRowBuilders = RowBuilders(std::make_index_sequence<7 * 6>());

#ifdef OX_NO_THREADS
// A build without threads builds every row here.
void BuildInBands(RowBuilder build, const Build& b, int rows) { build(b, 0, rows); }
#else
// A thread is worth starting for this many map entries (about a quarter of
// a millisecond of work).
constexpr int64_t kEntriesPerThread = 16384;
constexpr int64_t kMostThreads = 8;

// How many threads build a map of this many entries (1 on a one-core machine).
int Threads(int64_t entries) {
    const int64_t cores = std::max<int64_t>(std::thread::hardware_concurrency(), 1);
    return static_cast<int>(std::clamp<int64_t>(std::min(cores, entries / kEntriesPerThread), 1, kMostThreads));
}

// Builds rows 0..rows - 1 in bands, one band per thread; the caller builds
// the last band and any band whose thread could not be started.
void BuildInBands(RowBuilder build, const Build& b, int rows) {
    const int threads = std::min(Threads(static_cast<int64_t>(rows) * b.mapWidth), rows);
    auto bandStart = [&](int t) { return static_cast<int>(static_cast<int64_t>(rows) * t / threads); };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads));
    for (int t = 0; t + 1 < threads; ++t) {
        try {
            helpers.emplace_back(build, std::cref(b), bandStart(t), bandStart(t + 1));
        } catch (const std::system_error&) {
            build(b, bandStart(t), bandStart(t + 1));
        }
    }
    build(b, bandStart(threads - 1), rows);
    for (std::thread& h : helpers) h.join();
}
#endif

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

    // 4. Every position, the rows shared among threads.
    const Build b{textureWidth, textureHeight, mapWidth, motion, cx, cy, k, angleScale};
    BuildInBands(kRowBuilders[static_cast<size_t>(measure * 6 + depthRule)], b, mapHeight);
    return 1;
}

namespace {

// The texture turned by the frame's offsets, turned[v x w + u] = texture
// pixel ((u + uo) mod w, (v + vo) mod h): with it a map entry needs no
// wrapping. Used when the texture is no larger than the drawn map, so that
// the copy costs less than the compares it saves.
uint16_t TURNED[kTunnelEntries];

void TurnTexture(const LockedPixels& s, int w, int h, int uo, int vo) {
    for (int v = 0; v < h; ++v) {
        const int row = v + vo < h ? v + vo : v + vo - h;
        const uint16_t* from = s.first + static_cast<ptrdiff_t>(row) * s.step;
        uint16_t* to = TURNED + static_cast<ptrdiff_t>(v) * w;
        std::memcpy(to, from + uo, static_cast<size_t>(w - uo) * 2);
        std::memcpy(to + (w - uo), from, static_cast<size_t>(uo) * 2);
    }
}

// Four pixels a step, stored together: the loop is bound by its loads and
// stores, not by arithmetic. The packing puts the first pixel lowest.
static_assert(std::endian::native == std::endian::little);
void TurnedRow(const uint32_t* index, uint16_t* d, int n) {
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const uint64_t four = static_cast<uint64_t>(TURNED[index[j]]) |
                              static_cast<uint64_t>(TURNED[index[j + 1]]) << 16 |
                              static_cast<uint64_t>(TURNED[index[j + 2]]) << 32 |
                              static_cast<uint64_t>(TURNED[index[j + 3]]) << 48;
        std::memcpy(d + j, &four, sizeof four);
    }
    for (; j < n; ++j) d[j] = TURNED[index[j]];
}

}  // namespace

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
        if (j1 <= j0 || i1 <= i0) return;
        const int n = static_cast<int>(j1 - j0);
        const bool turned = static_cast<int64_t>(w) * h <= (i1 - i0) * (j1 - j0);
        if (turned) TurnTexture(s, w, h, uo, vo);
        for (int64_t i = i0; i < i1; ++i) {
            const TunnelEntry* map = TUNNEL.map + i * TUNNEL.mapWidth + j0;
            uint16_t* d = b.At(static_cast<int>(x + j0), static_cast<int>(y + i));
            if (turned)
                TurnedRow(TUNNEL.index + i * TUNNEL.mapWidth + j0, d, n);
            else
                TunnelRow(map, d, n, s.first, s.step, w, h, uo, vo);
        }
    });
}

}  // namespace oxDraw
