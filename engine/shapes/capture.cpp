// Screen capture: the back buffer's pixels read under one lock into a BMP
// file, and the blitter's copy of a back-buffer rectangle into an object.
#include "engine/shapes/capture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "engine/effects/effect_tables.h"
#include "engine/shapes/capture_internal.h"
#include "engine/system/save_places.h"
#include "engine/system/system.h"
#include "platform/replacing_file.h"
#include "platform/system.h"

namespace oxDraw {

namespace bmp {

void Headers(uint8_t out[kHeaderBytes], int width, int height) {
    const uint32_t image = RowSize(width) * static_cast<uint32_t>(height);
    auto put = [&](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    for (uint32_t i = 0; i < kHeaderBytes; ++i) out[i] = 0;
    out[0] = 'B';
    out[1] = 'M';
    put(2, kHeaderBytes + image, 4);
    put(10, kHeaderBytes, 4);  // the pixels come after the 4-byte gap
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);  // positive: bottom row first
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, image, 4);
    put(38, 2834, 4);  // 72 dots per inch
    put(42, 2834, 4);
}

}  // namespace bmp

namespace {

// Fills row with width pixels of one back-buffer row as blue, green, red.
using RowWriter = void (*)(const uint8_t* line, int width, uint8_t* row);

// 16 bits: the 5-bit components of the split table, times 8.
void Row16(const uint8_t* line, int width, uint8_t* row) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(line);
    for (int x = 0; x < width; ++x) {
        const uint8_t* c = EFFECTS.split[p[x]];
        row[3 * x] = static_cast<uint8_t>(c[2] << 3);
        row[3 * x + 1] = static_cast<uint8_t>(c[1] << 3);
        row[3 * x + 2] = static_cast<uint8_t>(c[0] << 3);
    }
}

// 32 bits: each channel's byte at its channel shift.
void Row32(const uint8_t* line, int width, uint8_t* row) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(line);
    const uint32_t* shift = DRAW.pf.shift;
    for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(p[x] >> shift[2]);
        row[3 * x + 1] = static_cast<uint8_t>(p[x] >> shift[1]);
        row[3 * x + 2] = static_cast<uint8_t>(p[x] >> shift[0]);
    }
}

// The row reader for this display depth, or nullptr when no file is written:
// depths other than 16 and 32, and a back buffer that is not of the depth
// asked (its rows would be read with the wrong pixel size).
RowWriter WriterFor(int depth, const platform::Surface& back) {
    if (depth == 16 && back.format.bitsPerPixel == 16 && EFFECTS.built16) return Row16;
    if (depth == 32 && back.format.bitsPerPixel == 32) return Row32;
    return nullptr;
}

// Writes the headers and rows into f (bottom row first); false on an error.
bool WriteRows(platform::ReplacingFile& f, const uint8_t* bits, int pitch, int width, int height, RowWriter rows) {
    uint8_t headers[bmp::kHeaderBytes];
    bmp::Headers(headers, width, height);
    if (!f.Write(headers, sizeof headers)) return false;
    // Rows go out in blocks; padding bytes stay 0.
    const size_t rowSize = bmp::RowSize(width);
    const int perBlock = static_cast<int>(std::max<size_t>(1, (256u << 10) / rowSize));
    std::vector<uint8_t> block(rowSize * perBlock, 0);
    for (int y = height - 1; y >= 0;) {
        int n = 0;
        for (; n < perBlock && y >= 0; ++n, --y) rows(bits + static_cast<size_t>(y) * pitch, width, &block[n * rowSize]);
        if (!f.Write(block.data(), rowSize * n)) return false;
    }
    return true;
}

// Locks the back buffer and hands width x height of it to
// write(bits, pitch, rows), asked only on a depth that can be written. -1
// when the back buffer cannot be locked or the size is not within it, 0 on
// another depth, else what write returns.
template <class Write>
int WriteScreen(int width, int height, Write&& write) {
    platform::Surface* back = DRAW.back;
    // Pixels outside the back buffer are never read.
    if (!back || width <= 0 || height <= 0 || width > back->width || height > back->height) return -1;
    void* bits = nullptr;
    int pitch = 0;
    if (platform::Lock(back, &bits, &pitch) != DD_OK) return -1;
    int written = 0;
    if (RowWriter rows = WriterFor(oxSystem::GetDepth(), *back))
        written = write(static_cast<const uint8_t*>(bits), pitch, rows);
    platform::Unlock(back);
    return written;
}

}  // namespace

int SaveScreen(const char* fileName, int width, int height) {
    const int written = WriteScreen(width, height, [&](const uint8_t* bits, int pitch, RowWriter rows) {
        // The picture goes to a temporary file that replaces the old one only
        // once whole: a full disk or a crash mid-save leaves the old screenshot.
        const std::string folder = oxSystem::detail::SaveFolder();
        const std::string path = folder + (fileName ? fileName : "");
        if (folder.empty() || path.size() >= detail::kPathSize) {
            oxSystem::detail::ReportFailedSave("screen", platform::HostPath(path), ENAMETOOLONG);
            return 0;
        }
        platform::ReplacingFile f(path);
        if (WriteRows(f, bits, pitch, width, height, rows) && f.Commit()) return 1;
        oxSystem::detail::ReportFailedSave("screen", f.target(), f.error());
        return 0;
    });
    return written < 0 ? 0 : 1;
}

int SaveScreenInto(platform::ReplacingFile& f) {
    const platform::Surface* back = DRAW.back;
    if (!back) return 0;
    return WriteScreen(back->width, back->height, [&](const uint8_t* bits, int pitch, RowWriter rows) {
        return WriteRows(f, bits, pitch, back->width, back->height, rows) ? 1 : 0;
    }) == 1 ? 1 : 0;
}

void GrabScreen(int number, int left, int top, int right, int bottom) {
    platform::Surface* back = DRAW.back;
    platform::Surface* object = detail::ObjectSurface(number);
    if (!back || !object) return;
    // The blitter copies from (0, 0) unclipped: a rectangle that does not lie
    // within the back buffer, or does not fit the object, is not copied.
    if (left < 0 || top < 0 || right > back->width || bottom > back->height || right < left || bottom < top) return;
    if (right - left > object->width || bottom - top > object->height) return;
    platform::Rect r{left, top, right, bottom};
    if (platform::BltFast(object, 0, 0, back, &r, false) == DDERR_SURFACELOST) RestoreAll();
}

}  // namespace oxDraw
