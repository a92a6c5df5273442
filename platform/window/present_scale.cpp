// Scaled presenting: each source row converted once to 0x00RRGGBB (a table
// for 16-bit layouts), spread across by a column table, and repeated down
// by copying the row it made, so the cost is about that of writing the
// window's pixels.
#include "platform/window/present_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/window/backend.h"

namespace platform::detail {
namespace {

struct Table16 {
    uint32_t rMask = 0, gMask = 0, bMask = 0;
    std::vector<uint32_t> rgb;
};

}  // namespace

const uint32_t* Rgb16Table(const PixelFormat& f) {
    static Table16 table;
    if (table.rgb.empty() || table.rMask != f.rMask || table.gMask != f.gMask || table.bMask != f.bMask) {
        table.rgb.assign(65536, 0);
        Surface one;
        one.width = 65536;
        one.height = 1;
        one.pitch = 65536 * 2;
        one.format = f;
        std::vector<uint16_t> all(65536);
        for (uint32_t v = 0; v < 65536; ++v) all[v] = static_cast<uint16_t>(v);
        one.pixels = reinterpret_cast<uint8_t*>(all.data());
        SurfaceToRgb(one, Rect{0, 0, 65536, 1}, table.rgb.data());
        table.rMask = f.rMask, table.gMask = f.gMask, table.bMask = f.bMask;
    }
    return table.rgb.data();
}

namespace {

void ConvertRow(const Surface& s, int y, int left, int width, uint32_t* out) {
    if (s.format.bitsPerPixel == 16) {
        const uint32_t* table = Rgb16Table(s.format);
        const uint16_t* row = reinterpret_cast<const uint16_t*>(s.pixels + static_cast<size_t>(y) * s.pitch) + left;
        for (int x = 0; x < width; ++x) out[x] = table[row[x]];
        return;
    }
    SurfaceToRgb(s, Rect{left, y, left + width, y + 1}, out);
}

}  // namespace

void ScaleToXrgb(const Surface& s, const Rect& source, const Viewport& v, uint8_t* dst, int width, int height,
                 int pitch) {
    const int srcW = source.right - source.left, srcH = source.bottom - source.top;
    if (srcW <= 0 || srcH <= 0) return;
    // The bars.
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * pitch);
        if (y < v.y || y >= v.y + v.h) {
            std::memset(row, 0, static_cast<size_t>(width) * 4);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(std::max(v.x, 0)) * 4);
        if (v.x + v.w < width) std::memset(row + v.x + v.w, 0, static_cast<size_t>(width - v.x - v.w) * 4);
    }
    // The column table and the row buffer last from present to present: they
    // change only with the window's size or the picture's.
    static std::vector<int> column;
    static int columnFor[2] = {-1, -1};  // v.w and srcW the table was made for
    if (columnFor[0] != v.w || columnFor[1] != srcW) {
        column.resize(static_cast<size_t>(v.w));
        for (int x = 0; x < v.w; ++x) column[x] = static_cast<int>(static_cast<int64_t>(x) * srcW / v.w);
        columnFor[0] = v.w, columnFor[1] = srcW;
    }
    static std::vector<uint32_t> line;
    line.resize(static_cast<size_t>(srcW));
    int madeFrom = -1;
    uint32_t* previous = nullptr;
    for (int y = 0; y < v.h; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * srcH / v.h);
        uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(v.y + y) * pitch) + v.x;
        if (sy == madeFrom) {
            std::memcpy(out, previous, static_cast<size_t>(v.w) * 4);
        } else {
            ConvertRow(s, source.top + sy, source.left, srcW, line.data());
            for (int x = 0; x < v.w; ++x) out[x] = line[column[x]];
            madeFrom = sy;
        }
        previous = out;
    }
}

}  // namespace platform::detail
