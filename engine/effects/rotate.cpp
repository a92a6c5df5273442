// Rotation and zoom of objects by inverse mapping: every pixel of the
// destination rectangle finds the source pixel it shows from the fixed-point
// position (U, V), which steps by the angle's cosine and sine (x 360) from
// pixel to pixel. Clipping is per pixel: only the clipped part of the
// rectangle is visited, with (U, V) computed for its first pixel.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"
#include "engine/effects/motion.h"
#include "engine/effects/rotate_kernels.h"
#include "platform/cpu.h"

namespace oxDraw {

namespace {

using rotate::Mapping;
using rotate::RotateRow;

// What a rotation needs once its arguments are checked: the destination's
// size and centre, the clipped part of it, the angle's steps and the source.
struct Rotation {
    int64_t x1, y1;          // destination corner (unclipped)
    int64_t dw, dh, hw, hh;  // destination size and half size
    int64_t i0, j0, cw, ch;  // clipped columns i0..cw - 1 and rows j0..ch - 1
    int32_t c, s;            // cosine and sine x 360
    int sx1, sy1, sw, sh;    // source rectangle
};

constexpr int kGoOn = -1;

// Checks and clips: kGoOn, or the operation's result when there is nothing
// to lock (1 nothing to draw, 0 refused).
int Prepare(int x1, int y1, int x2, int y2, int angle, int sx1, int sy1, int sx2, int sy2,
            const platform::Surface* source, Rotation* r) {
    // Angles are whole degrees on a circle: 360 is 0, -90 is 270.
    const int a = (angle % 360 + 360) % 360;
    r->s = EFFECTS.sine[a];
    r->c = EFFECTS.sine[a + 90];
    r->x1 = x1, r->y1 = y1;
    r->dw = static_cast<int64_t>(x2) - x1;
    r->dh = static_cast<int64_t>(y2) - y1;
    r->hw = r->dw >> 1, r->hh = r->dh >> 1;
    const int64_t sw = static_cast<int64_t>(sx2) - sx1, sh = static_cast<int64_t>(sy2) - sy1;
    // The source must lie within the object; an empty one has nothing to show.
    if (sw <= 0 || sh <= 0) return 1;
    if (sx1 < 0 || sy1 < 0 || sx2 > source->width || sy2 > source->height) return 0;
    r->sx1 = sx1, r->sy1 = sy1, r->sw = static_cast<int>(sw), r->sh = static_cast<int>(sh);

    // The clip rectangle cut to the back buffer, so no write leaves it.
    const ClipRect b = MotionBounds();
    r->cw = r->dw, r->ch = r->dh, r->i0 = 0, r->j0 = 0;
    if (r->x1 + r->dw > b.right) r->cw = b.right - r->x1;
    if (r->y1 + r->dh > b.bottom) r->ch = b.bottom - r->y1;
    if (r->x1 < b.left) r->i0 = b.left - r->x1;
    if (r->y1 < b.top) r->j0 = b.top - r->y1;
    if (r->cw < r->i0 || r->ch < r->j0) return 1;
    return kGoOn;
}

// The row of destination row j from its first clipped pixel on.
RotateRow RowAt(const Rotation& r, const LockedPixels& source, int64_t ox, int64_t oy, int64_t j) {
    RotateRow row;
    row.step = source.step;
    row.sw = r.sw, row.sh = r.sh;
    row.ox = ox, row.oy = oy;
    row.u0 = 360 * r.hw + (r.i0 - r.hw) * r.c - (j - r.hh) * r.s;
    row.v0 = 360 * r.hh + (r.i0 - r.hw) * r.s + (j - r.hh) * r.c;
    row.c = r.c, row.s = r.s;
    row.zx = row.zy = 1.0;
    return row;
}

// Draws one destination row: the kernel finds each pixel's source index,
// then every source pixel that is not 0 is stored through pixel(p). Rows
// are taken in chunks so the indices stay on the stack.
template <class Source, class Pixel>
void DrawRow(Mapping m, RotateRow row, const Source* source, uint16_t* d, int n, Pixel&& pixel) {
    constexpr int kChunk = 512;
    int32_t index[kChunk];
    for (int done = 0; done < n; done += kChunk) {
        const int k = std::min(kChunk, n - done);
        rotate::IndexRow(m, row, index, k);
        for (int i = 0; i < k; ++i) {
            if (index[i] < 0) continue;
            const Source p = source[index[i]];
            if (p != 0) d[done + i] = pixel(p);
        }
        row.u0 += static_cast<int64_t>(k) * row.c;
        row.v0 += static_cast<int64_t>(k) * row.s;
    }
}

uint16_t Same(uint16_t p) { return p; }

// DrawRow over a source of 32-bit values (0 shows nothing, else the low 16
// bits are stored), through the store kernel; the indices from the call's
// axis tables where given.
void DrawStored(Mapping m, RotateRow row, const uint32_t* source, uint16_t* d, int n,
                const rotate::AxisTables* tables = nullptr) {
    constexpr int kChunk = 512;
    int32_t index[kChunk];
    const rotate::StoreRowFn store = rotate::StoreRow();
    for (int done = 0; done < n; done += kChunk) {
        const int k = std::min(kChunk, n - done);
        if (tables && rotate::RowFitsLanes(row, k)) rotate::IndexRowTabledAvx2(row, *tables, index, k);
        else rotate::IndexRow(m, row, index, k);
        store(source, index, d + done, k);
        row.u0 += static_cast<int64_t>(k) * row.c;
        row.v0 += static_cast<int64_t>(k) * row.s;
    }
}

// The floor's colour rule for every pixel value, for the factors and layout
// it was made for.
struct TintTable {
    float factor[3];    // red, green, blue factors (compared bit for bit)
    uint32_t mask[3];   // channel masks of the layout
    int built;          // 1 once value holds them
    uint16_t value[rotate::kTintEntries];  // the last two unused
};
TintTable TINT;
// The source rectangle of a call, row after row (step sw), in 32-bit values
// for the gathered store: 0 where the source pixel is 0, else the pixel as
// drawn (a floor's tinted one, which may be 0, with bit 16 set).
constexpr int64_t kFlatPixels = 1 << 18;
uint32_t g_flat[kFlatPixels];

bool SourceFits(int sx1, int sy1, int sx2, int sy2) {
    const int64_t area = (static_cast<int64_t>(sx2) - sx1) * (static_cast<int64_t>(sy2) - sy1);
    return area > 0 && area <= kFlatPixels;
}

// The call's axis tables over U div 360 and V div 360 of the clipped
// rectangle (extremes at its corners, the positions being linear), for the
// widened source of `row`; false when they would be too long.
constexpr int64_t kAxisEntries = 1 << 15;
int32_t g_columns[kAxisEntries], g_rows[kAxisEntries];
bool Tabulate(Mapping m, const Rotation& r, const RotateRow& row, rotate::AxisTables* t) {
    int64_t ulo = INT64_MAX, uhi = INT64_MIN, vlo = INT64_MAX, vhi = INT64_MIN;
    for (const int64_t i : {r.i0, r.cw - 1})
        for (const int64_t j : {r.j0, r.ch - 1}) {
            const int64_t U = 360 * r.hw + (i - r.hw) * r.c - (j - r.hh) * r.s;
            const int64_t V = 360 * r.hh + (i - r.hw) * r.s + (j - r.hh) * r.c;
            ulo = std::min(ulo, U / 360), uhi = std::max(uhi, U / 360);
            vlo = std::min(vlo, V / 360), vhi = std::max(vhi, V / 360);
        }
    if (m == Mapping::Plain) {
        // Worked out in the lanes; the positions and offsets fit them (RowFitsLanes).
        *t = rotate::AxisTables{nullptr, 0, nullptr, 0};
        return true;
    }
    if (uhi - ulo >= kAxisEntries || vhi - vlo >= kAxisEntries) return false;
    if (ulo < INT32_MIN || vlo < INT32_MIN || uhi > INT32_MAX || vhi > INT32_MAX) return false;
    rotate::FillAxisTable(m, ulo, uhi, row.ox, row.sw, row.zx, 1, g_columns);
    rotate::FillAxisTable(m, vlo, vhi, row.oy, row.sh, row.zy, row.step, g_rows);
    *t = rotate::AxisTables{g_columns, static_cast<int32_t>(ulo), g_rows, static_cast<int32_t>(vlo)};
    return true;
}

// Plain pixels are widened as they are; tinted ones carry bit 16.
void Flatten(const RotateRow& r, const uint16_t* s) {
    uint32_t* t = g_flat;
    const rotate::WidenRowFn widen = rotate::WidenRow();
    for (int64_t v = 0; v < r.sh; ++v, t += r.sw) widen(s + v * r.step, t, static_cast<int>(r.sw));
}
template <class Pixel>
void FlattenTinted(const RotateRow& r, const uint16_t* s, Pixel&& pixel) {
    uint32_t* t = g_flat;
    for (int64_t v = 0; v < r.sh; ++v)
        for (int64_t u = 0; u < r.sw; ++u) {
            // Without a branch: transparent runs are short and irregular.
            const uint16_t p = s[v * r.step + u];
            *t++ = (pixel(p) | 0x10000u) & (0u - static_cast<uint32_t>(p != 0));
        }
}

// Below this many pixels a floor is cheaper tinted per component than
// tabulated (the table has 65,536 entries).
constexpr int64_t kTintTableMinPixels = 1 << 17;

// The floor's rule as the lanes take it, for the two 16-bit layouts (the
// split table gives their components as shifted fields, and 0 for a 5-5-5
// pixel with bit 15 set); false for others. scaled: the floor's tinted
// components, placed.
bool TintRuleOf(const uint16_t (&scaled)[3][32], rotate::TintRule* rule) {
    const PixelInfo& pf = DRAW.pf;
    const bool is565 = pf.shift[0] == 11 && pf.shift[1] == 5 && pf.shift[2] == 0 && pf.max[0] == 31 &&
                       pf.max[1] == 63 && pf.max[2] == 31;
    const bool is555 = pf.shift[0] == 10 && pf.shift[1] == 5 && pf.shift[2] == 0 && pf.max[0] == 31 &&
                       pf.max[1] == 31 && pf.max[2] == 31;
    if (!is565 && !is555) return false;
    static constexpr uint32_t kAt565[3] = {11, 6, 0}, kAt555[3] = {10, 5, 0};
    for (int ch = 0; ch < 3; ++ch) {
        rule->at[ch] = is565 ? kAt565[ch] : kAt555[ch];
        rule->place[ch] = pf.shift5[ch];
        for (int c = 0; c < 32; ++c) rule->tinted[ch][c] = static_cast<uint8_t>(scaled[ch][c] >> pf.shift5[ch]);
    }
    rule->top = is565;
    return true;
}

int64_t Centring(int64_t destination, int64_t source) { return (destination - source) >> 1; }

// Runs rowFn(row, source origin, destination pixels, count, j) over the
// clipped rows with both surfaces locked; ox, oy centre the picture.
template <class RowFn>
int Rotate(int x1, int y1, int x2, int y2, int angle, int number, int sx1, int sy1, int sx2, int sy2, int64_t ox,
           int64_t oy, RowFn&& rowFn) {
    platform::Surface* source = EffectSource(number);
    if (!source) return 0;
    Rotation r;
    if (const int result = Prepare(x1, y1, x2, y2, angle, sx1, sy1, sx2, sy2, source, &r); result != kGoOn)
        return result;
    return LockedPair(source, [&](const LockedPixels& s, const LockedPixels& b) {
        const int n = static_cast<int>(r.cw - r.i0);
        if (n == 0) return;
        for (int64_t j = r.j0; j < r.ch; ++j)
            rowFn(RowAt(r, s, ox, oy, j), s.At(r.sx1, r.sy1),
                  b.At(static_cast<int>(r.x1 + r.i0), static_cast<int>(r.y1 + j)), n, j, r);
    });
}

// Any zoom but 0 and not-a-number: a negative one mirrors the mapping
// through the source origin.
bool UsableZoom(float zoom) { return zoom < 0.0f || zoom > 0.0f; }

// The operations that store the source pixel as it is.
int RotateWith(Mapping m, int x1, int y1, int x2, int y2, int angle, double zoom, int number, int sx1, int sy1,
               int sx2, int sy2, int64_t ox, int64_t oy) {
    // With a vector store, the source rectangle is widened once per call;
    // the tables are read by the AVX2 kernel only.
    const bool widen = rotate::StoreRow() != rotate::StoreRowScalar && SourceFits(sx1, sy1, sx2, sy2);
    const bool tables = platform::cpu::Has(platform::cpu::Simd::Avx2);
    bool widened = false, tabled = false;
    rotate::AxisTables axes{};
    return Rotate(x1, y1, x2, y2, angle, number, sx1, sy1, sx2, sy2, ox, oy,
                  [&](RotateRow row, const uint16_t* s, uint16_t* d, int n, int64_t, const Rotation& r) {
                      row.zx = row.zy = zoom;
                      if (!widen) return DrawRow(m, row, s, d, n, Same);
                      if (!widened) Flatten(row, s);
                      row.step = row.sw;
                      if (!widened) {
                          tabled = tables && !rotate::LanesOutrunTables(m, row) && Tabulate(m, r, row, &axes);
                          widened = true;
                      }
                      DrawStored(m, row, g_flat, d, n, tabled ? &axes : nullptr);
                  });
}

int64_t PlainOffset(int to, int from, int sourceTo, int sourceFrom) {
    return Centring(static_cast<int64_t>(to) - from, static_cast<int64_t>(sourceTo) - sourceFrom);
}

}  // namespace

int DrawRotate(int x1, int y1, int x2, int y2, int angle, int number, int sx1, int sy1, int sx2, int sy2) {
    return RotateWith(Mapping::Plain, x1, y1, x2, y2, angle, 1.0, number, sx1, sy1, sx2, sy2,
                      PlainOffset(x2, x1, sx2, sx1), PlainOffset(y2, y1, sy2, sy1));
}

int DrawRotateTile(int x1, int y1, int x2, int y2, int angle, int number, int sx1, int sy1, int sx2, int sy2) {
    return RotateWith(Mapping::Tile, x1, y1, x2, y2, angle, 1.0, number, sx1, sy1, sx2, sy2,
                      PlainOffset(x2, x1, sx2, sx1), PlainOffset(y2, y1, sy2, sy1));
}

int DrawRotateZoom(int x1, int y1, int x2, int y2, int angle, float zoom, int number, int sx1, int sy1, int sx2,
                   int sy2) {
    if (!UsableZoom(zoom)) return 0;
    // Only this variant centres the scaled size.
    const int64_t sw = static_cast<int64_t>(sx2) - sx1, sh = static_cast<int64_t>(sy2) - sy1;
    const int64_t oxz = Centring(static_cast<int64_t>(x2) - x1, TruncWide(static_cast<double>(sw) * zoom));
    const int64_t oyz = Centring(static_cast<int64_t>(y2) - y1, TruncWide(static_cast<double>(sh) * zoom));
    return RotateWith(Mapping::Zoom, x1, y1, x2, y2, angle, zoom, number, sx1, sy1, sx2, sy2, oxz, oyz);
}

int DrawRotateZoomTile(int x1, int y1, int x2, int y2, int angle, float zoom, int number, int sx1, int sy1,
                       int sx2, int sy2) {
    if (!UsableZoom(zoom)) return 0;
    return RotateWith(Mapping::ZoomTile, x1, y1, x2, y2, angle, zoom, number, sx1, sy1, sx2, sy2,
                      PlainOffset(x2, x1, sx2, sx1), PlainOffset(y2, y1, sy2, sy1));
}

int DrawRotateFloor(int x1, int y1, int x2, int y2, int angle, float zx0, float dzx, float zy0, float dzy, float rf,
                    float gf, float bf, int number, int sx1, int sy1, int sx2, int sy2) {
    // Each channel's 5-bit component c becomes trunc(c x factor), held to
    // 0..31 so that no factor spills into a neighbouring channel; tabulated
    // per component, and for large floors per pixel value (kept while the
    // factors and the layout stay the same).
    const float factor[3] = {rf, gf, bf};
    uint16_t scaled[3][32];
    for (int ch = 0; ch < 3; ++ch)
        for (int c = 0; c < 32; ++c)
            scaled[ch][c] = static_cast<uint16_t>(
                std::clamp<int64_t>(TruncWide(static_cast<double>(c) * factor[ch]), 0, 31) << DRAW.pf.shift5[ch]);
    auto tint = [&](uint16_t p) {
        const uint8_t* c = EFFECTS.split[p];
        return static_cast<uint16_t>(scaled[0][c[0]] | scaled[1][c[1]] | scaled[2][c[2]]);
    };
    // The source rectangle is tinted at the first row drawn, when it fits:
    // at AVX2 in the 16-bit layouts by the components' tables in the lanes.
    const bool tintOnce = SourceFits(sx1, sy1, sx2, sy2);
    rotate::TintRule rule;
    const bool inLanes = tintOnce && platform::cpu::Has(platform::cpu::Simd::Avx2) && TintRuleOf(scaled, &rule);
    const bool cached = std::memcmp(TINT.factor, factor, sizeof factor) == 0 &&
                        std::memcmp(TINT.mask, DRAW.pf.mask, sizeof TINT.mask) == 0 && TINT.built;
    const int64_t area = std::clamp<int64_t>(static_cast<int64_t>(x2) - x1, 0, 1 << 16) *
                         std::clamp<int64_t>(static_cast<int64_t>(y2) - y1, 0, 1 << 16);
    bool table = cached;
    if (!cached && !inLanes && area >= kTintTableMinPixels) {
        for (int p = 0; p < 65536; ++p) TINT.value[p] = tint(static_cast<uint16_t>(p));
        std::memcpy(TINT.factor, factor, sizeof factor);
        std::memcpy(TINT.mask, DRAW.pf.mask, sizeof TINT.mask);
        TINT.built = 1;
        table = true;
    }

    // The zoom factors grow after every destination row, drawn or not, each
    // sum rounded to single precision; rows above the clip still count.
    float zx = zx0, zy = zy0;
    int64_t row = 0;
    auto advanceTo = [&](int64_t j) {
        for (; row < j; ++row) {
            const float nx = static_cast<float>(static_cast<double>(zx) + dzx);
            const float ny = static_cast<float>(static_cast<double>(zy) + dzy);
            // Once neither sum changes any more, the rows left change nothing.
            const bool still = (nx == zx || (std::isnan(nx) && std::isnan(zx))) &&
                               (ny == zy || (std::isnan(ny) && std::isnan(zy)));
            zx = nx, zy = ny;
            if (still) row = j - 1;
        }
    };
    bool tinted = false;
    return Rotate(x1, y1, x2, y2, angle, number, sx1, sy1, sx2, sy2, PlainOffset(x2, x1, sx2, sx1),
                  PlainOffset(y2, y1, sy2, sy1), [&](RotateRow r, const uint16_t* s, uint16_t* d, int n, int64_t j, const Rotation&) {
                      advanceTo(j);
                      if (!UsableZoom(zx) || !UsableZoom(zy)) return;  // a row at zoom 0 has no picture
                      r.zx = zx, r.zy = zy;
                      if (tintOnce) {
                          if (!tinted) {
                              if (inLanes) {
                                  for (int64_t v = 0; v < r.sh; ++v)
                                      rotate::TintRuleRowAvx2(s + v * r.step, rule, g_flat + v * r.sw,
                                                              static_cast<int>(r.sw));
                              } else if (table) {
                                  const rotate::TintRowFn row = rotate::TintRow();
                                  for (int64_t v = 0; v < r.sh; ++v)
                                      row(s + v * r.step, TINT.value, g_flat + v * r.sw, static_cast<int>(r.sw));
                              } else {
                                  FlattenTinted(r, s, tint);
                              }
                              tinted = true;
                          }
                          RotateRow flat = r;
                          flat.step = r.sw;
                          DrawStored(Mapping::ZoomTile, flat, g_flat, d, n);
                          return;
                      }
                      if (table)
                          DrawRow(Mapping::ZoomTile, r, s, d, n, [](uint16_t p) { return TINT.value[p]; });
                      else
                          DrawRow(Mapping::ZoomTile, r, s, d, n, tint);
                  });
}

}  // namespace oxDraw
