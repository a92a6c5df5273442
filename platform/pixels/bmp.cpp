// The BMP reader: file header, the core (12-byte) and Windows (40, 52, 56,
// 108, 124-byte) info headers, palettes, 1/4/8/16/24/32 bits per pixel, bit
// fields, RLE8 and RLE4. Written whole rather than over a general image
// library so that every read is checked against the buffer, every write
// against the picture, and damaged files are refused with a reason.
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/system.h"

namespace platform {
namespace {

constexpr int64_t kMaxPixels = int64_t{64} << 20;  // pictures above 64 Mpixels are refused
constexpr size_t kMaxFileBytes = size_t{512} << 20;

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// The file ends at byte `size` where `what` needs more.
bool Truncated(std::string* why, size_t size, const std::string& what) {
    return Fail(why, "truncated at byte " + std::to_string(size) + " (" + what + ")");
}

// What a file that is no BMP seems to be, by its first bytes.
std::string NotBmp(const uint8_t* d, size_t size) {
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(d, magic, n) == 0; };
    if (starts("\x89PNG", 4)) return "not a BMP (a PNG)";
    if (starts("\xFF\xD8\xFF", 3)) return "not a BMP (a JPEG)";
    if (starts("GIF8", 4)) return "not a BMP (a GIF)";
    return "not a BMP";
}

// Where decoded rows go: an image in memory, or straight onto a surface, so
// that a large picture is never held twice.
class Target {
public:
    virtual ~Target() = default;
    // Makes room for a width x height picture; false with *why when it cannot.
    virtual bool Begin(int width, int height, std::string* why) = 0;
    // Row y (0 is the top) of `width` 0x00RRGGBB pixels.
    virtual void Row(int y, const uint32_t* rgb) = 0;
};

// One channel of a bit-field pixel: where it sits and how to widen it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;  // mask >> shift

    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    uint32_t Get(uint32_t pixel) const {
        if (!max) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        // Widen by scaling, so that full intensity is 255 at any width
        // (for 5 and 6 bits this is the usual repetition of the top bits).
        return static_cast<uint32_t>((v * 255 + max / 2) / max);
    }
};

struct Header {
    int64_t width = 0, height = 0;  // height > 0 after the top-down flag is taken off
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    uint32_t imageSize = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool hasMasks = false;
    size_t paletteStart = 0;  // file offset of the palette
    int paletteEntry = 4;     // bytes per palette entry (3 for core headers)
};

bool ReadHeader(const uint8_t* d, size_t size, Header* h, std::string* why) {
    if (size >= 2 && (d[0] != 'B' || d[1] != 'M')) return Fail(why, NotBmp(d, size));
    if (size < 14 + 4) return Truncated(why, size, "the header needs 18 bytes");
    const uint32_t infoSize = U32(d + 14);
    if (infoSize == 12) {
        if (size < 14 + 12) return Truncated(why, size, "the header needs 26 bytes");
        h->width = U16(d + 18);
        h->height = U16(d + 20);
        if (U16(d + 22) != 1) return Fail(why, "damaged BMP (a plane count other than 1)");
        h->bpp = U16(d + 24);
        h->paletteEntry = 3;
        h->paletteStart = 14 + 12;
        return true;
    }
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return Fail(why, "unsupported BMP (an info header of " + std::to_string(infoSize) + " bytes)");
    if (size < 14 + infoSize) return Truncated(why, size, "the header needs " + std::to_string(14 + infoSize) + " bytes");
    const int32_t w = static_cast<int32_t>(U32(d + 18));
    const int32_t hgt = static_cast<int32_t>(U32(d + 22));
    if (U16(d + 26) != 1) return Fail(why, "damaged BMP (a plane count other than 1)");
    h->bpp = U16(d + 28);
    h->compression = U32(d + 30);
    h->imageSize = U32(d + 34);
    h->colorsUsed = U32(d + 46);
    h->width = w;
    if (hgt == std::numeric_limits<int32_t>::min()) return Fail(why, "damaged BMP (a height of -2147483648)");
    h->topDown = hgt < 0;
    h->height = hgt < 0 ? -static_cast<int64_t>(hgt) : hgt;
    h->paletteStart = 14 + infoSize;
    if (h->compression == BI_BITFIELDS || h->compression == BI_ALPHABITFIELDS) {
        // Masks live in the longer headers, or just after the 40-byte one.
        const size_t at = 14 + 40;
        if (infoSize == 40) {
            const size_t extra = h->compression == BI_ALPHABITFIELDS ? 16 : 12;
            if (size < at + extra) return Truncated(why, size, "the bit fields need " + std::to_string(at + extra) + " bytes");
            h->paletteStart += extra;
        }
        h->masks[0] = U32(d + at);
        h->masks[1] = U32(d + at + 4);
        h->masks[2] = U32(d + at + 8);
        h->hasMasks = true;
    }
    return true;
}

struct Palette {
    uint32_t rgb[256] = {};
    uint32_t count = 0;
};

bool ReadPalette(const uint8_t* d, size_t size, const Header& h, size_t dataOffset, Palette* pal,
                 std::string* why) {
    const uint32_t most = 1u << h.bpp;
    uint32_t count = h.colorsUsed ? h.colorsUsed : most;
    if (count > most) return Fail(why, "damaged BMP (a palette larger than its bit depth allows)");
    // A palette never runs into the pixels: short palettes end where they begin.
    if (dataOffset > h.paletteStart) {
        const size_t room = (dataOffset - h.paletteStart) / h.paletteEntry;
        if (room < count) count = static_cast<uint32_t>(room);
    }
    if (count == 0) return Fail(why, "damaged BMP (no palette)");
    if (h.paletteStart + static_cast<size_t>(count) * h.paletteEntry > size)
        return Truncated(why, size,
                         "the palette needs " + std::to_string(h.paletteStart + static_cast<size_t>(count) * h.paletteEntry) + " bytes");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + h.paletteStart + static_cast<size_t>(i) * h.paletteEntry;
        pal->rgb[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
    pal->count = count;
    return true;
}

// Uncompressed rows, from the file's first row (the bottom one unless top-down).
// The rows come from d (the whole file in memory) or, when `file` is given,
// are read from it one at a time, so that the file is never held whole.
bool DecodeRows(const uint8_t* d, size_t size, FILE* file, size_t offset, const Header& h, const Palette& pal,
                Target& out, std::string* why) {
    const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
    const size_t stride = ((static_cast<size_t>(w) * h.bpp + 31) / 32) * 4;
    if (offset > size || stride * ht > size - offset)
        return Truncated(why, size, "the pixel data needs " + std::to_string(offset + stride * ht) + " bytes");
    std::vector<uint8_t> fileRow(file ? stride : 0);
    if (file && fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return Fail(why, "cannot be read");
    Channel r(0), g(0), b(0);
    if (h.bpp == 16 || h.bpp == 32) {
        const uint32_t* m = h.masks;
        const uint32_t def16[3] = {0x7C00, 0x03E0, 0x001F}, def32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        if (!h.hasMasks) m = h.bpp == 16 ? def16 : def32;
        r = Channel(m[0]);
        g = Channel(m[1]);
        b = Channel(m[2]);
    }
    std::vector<uint32_t> line(static_cast<size_t>(w));
    uint32_t* dst = line.data();
    for (int row = 0; row < ht; ++row) {
        const uint8_t* src = d + offset + stride * row;
        if (file) {
            if (std::fread(fileRow.data(), 1, stride, file) != stride)
                return Truncated(why, offset + stride * row, "the file changed while it was read");
            src = fileRow.data();
        }
        switch (h.bpp) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / h.bpp;
                const uint32_t valueMask = (1u << h.bpp) - 1;
                for (int x = 0; x < w; ++x) {
                    const int shift = 8 - h.bpp * (x % perByte + 1);
                    const uint32_t index = (src[x / perByte] >> shift) & valueMask;
                    if (index >= pal.count) return Fail(why, "damaged BMP (a palette index past the palette)");
                    dst[x] = pal.rgb[index];
                }
                break;
            }
            case 16:
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = U16(src + 2 * x);
                    dst[x] = (r.Get(p) << 16) | (g.Get(p) << 8) | b.Get(p);
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = src + 3 * x;
                    dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                }
                break;
            case 32:
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = U32(src + 4 * x);
                    dst[x] = (r.Get(p) << 16) | (g.Get(p) << 8) | b.Get(p);
                }
                break;
        }
        out.Row(h.topDown ? row : ht - 1 - row, dst);
    }
    return true;
}

// RLE8 / RLE4: runs, end of line, end of picture, delta and absolute runs.
// Pixels the stream never reaches keep palette entry 0; a write outside the
// picture is dropped, so a damaged stream can never reach past a row. The
// stream only moves up the picture, so one row is held at a time and handed
// on when the stream leaves it.
bool DecodeRle(const uint8_t* d, size_t size, size_t offset, const Header& h, const Palette& pal,
               Target& out, std::string* why) {
    if (offset >= size) return Truncated(why, size, "the pixel data starts at byte " + std::to_string(offset));
    size_t end = size;
    if (h.imageSize && h.imageSize <= size - offset) end = offset + h.imageSize;
    const int64_t w = h.width, ht = h.height;
    const bool four = h.compression == BI_RLE4;
    std::vector<uint32_t> line(static_cast<size_t>(w), pal.rgb[0]);
    int64_t x = 0, y = 0;  // y counts from the bottom row
    // Hands on row y and the untouched rows up to `to`, and starts row `to`.
    auto moveTo = [&](int64_t to) {
        for (; y < to && y < ht; ++y) {
            out.Row(static_cast<int>(ht - 1 - y), line.data());
            std::fill(line.begin(), line.end(), pal.rgb[0]);
        }
        y = to;
    };
    bool badIndex = false;
    auto put = [&](uint32_t index) {
        if (index >= pal.count) badIndex = true;
        else if (x < w && y < ht) line[static_cast<size_t>(x)] = pal.rgb[index];
        ++x;
    };
    size_t p = offset;
    while (y < ht) {
        if (end - p < 2) return Truncated(why, end, "the RLE data ends before its end-of-picture mark");
        const uint8_t count = d[p], value = d[p + 1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < w; ++i)
                put(four ? (i & 1 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            moveTo(y + 1);
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (end - p < 2) return Truncated(why, end, "an RLE delta is cut short");
            x += d[p];
            moveTo(y + d[p + 1]);
            p += 2;
        } else {
            const size_t bytes = four ? (value + 1u) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (end - p < padded) return Truncated(why, end, "an RLE run is cut short");
            for (int i = 0; i < value; ++i) {
                const uint8_t b = d[p + (four ? i / 2 : i)];
                if (x >= w) break;
                put(four ? (i & 1 ? b & 15 : b >> 4) : b);
            }
            p += padded;
        }
        if (badIndex) return Fail(why, "damaged BMP (a palette index past the palette)");
    }
    moveTo(ht);
    return true;
}

// The whole decode into `out`. Every size is checked, against the file and
// against what a surface can hold, before `out` makes room for the picture.
// `size` bytes of the file are at `data`: all of it, or, when `rows` is given,
// the part before its pixel data, whose rows are then read from `rows`, a
// file of fileSize bytes.
bool Decode(const uint8_t* data, size_t size, Target& out, std::string* why, FILE* rows = nullptr,
            size_t fileSize = 0) {
    if (!data) return Fail(why, "no data");
    if (!rows) fileSize = size;
    Header h;
    if (!ReadHeader(data, size, &h, why)) return false;
    if (h.width <= 0 || h.height <= 0)
        return Fail(why, "damaged BMP (a size of " + std::to_string(h.width) + " x " + std::to_string(h.height) + ")");
    const std::string dims = std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels";
    if (h.width > kMaxSurfaceSide || h.height > kMaxSurfaceSide)
        return Fail(why, "too large (" + dims + "; at most " + std::to_string(kMaxSurfaceSide) + " on a side)");
    if (h.width * h.height > kMaxPixels) return Fail(why, "too large (" + dims + "; at most 64 Mpixels)");
    switch (h.bpp) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return Fail(why, "unsupported BMP (" + std::to_string(h.bpp) + " bits per pixel)");
    }
    const uint32_t c = h.compression;
    const bool rle = c == BI_RLE8 || c == BI_RLE4;
    if (c == BI_RLE8 && h.bpp != 8) return Fail(why, "damaged BMP (RLE8 needs 8 bits per pixel)");
    if (c == BI_RLE4 && h.bpp != 4) return Fail(why, "damaged BMP (RLE4 needs 4 bits per pixel)");
    if ((c == BI_BITFIELDS || c == BI_ALPHABITFIELDS) && h.bpp != 16 && h.bpp != 32)
        return Fail(why, "damaged BMP (bit fields need 16 or 32 bits per pixel)");
    if (c != BI_RGB && !rle && c != BI_BITFIELDS && c != BI_ALPHABITFIELDS)
        return Fail(why, "unsupported BMP (compression " + std::to_string(c) + ")");
    if (rle && h.topDown) return Fail(why, "damaged BMP (a compressed picture cannot be top-down)");

    const size_t offset = U32(data + 10);
    if (offset < h.paletteStart) return Fail(why, "damaged BMP (the pixel data starts inside the header)");
    if (offset >= fileSize) return Truncated(why, fileSize, "the pixel data starts at byte " + std::to_string(offset));
    if (rows && (rle || size < offset)) return Fail(why, "no data");  // the caller gives whole compressed files
    Palette pal;
    if (h.bpp <= 8 && !ReadPalette(data, size, h, offset, &pal, why)) return false;

    if (!rle) {
        // Check that the rows are all there before making room for them.
        const size_t stride = ((static_cast<size_t>(h.width) * h.bpp + 31) / 32) * 4;
        if (stride * static_cast<size_t>(h.height) > fileSize - offset)
            return Truncated(why, fileSize,
                             "the pixel data needs " + std::to_string(offset + stride * static_cast<size_t>(h.height)) + " bytes");
    }
    if (!out.Begin(static_cast<int>(h.width), static_cast<int>(h.height), why)) return false;
    return rle ? DecodeRle(data, size, offset, h, pal, out, why)
               : DecodeRows(data, fileSize, rows, offset, h, pal, out, why);
}

class ImageTarget : public Target {
public:
    bool Begin(int width, int height, std::string*) override {
        image.width = width;
        image.height = height;
        image.rgb.assign(static_cast<size_t>(width) * height, 0);
        return true;
    }
    void Row(int y, const uint32_t* rgb) override {
        std::memcpy(image.rgb.data() + static_cast<size_t>(y) * image.width, rgb, sizeof(uint32_t) * image.width);
    }
    Image image;
};

class SurfaceTarget : public Target {
public:
    SurfaceTarget(const PixelFormat& format, MemoryKind memory) : format_(format), memory_(memory) {}
    ~SurfaceTarget() override { ReleaseSurface(surface_); }
    bool Begin(int width, int height, std::string* why) override {
        surface_ = CreateSurface(width, height, format_, memory_);
        if (!surface_)
            return Fail(why, "out of memory (a surface of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels cannot be made)");
        return true;
    }
    void Row(int y, const uint32_t* rgb) override { PutRgbRow(surface_, y, rgb); }
    Surface* Take() {
        Surface* s = surface_;
        surface_ = nullptr;
        return s;
    }

private:
    PixelFormat format_;
    MemoryKind memory_;
    Surface* surface_ = nullptr;
};

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Image* out, std::string* why) {
    if (!out) return Fail(why, "no data");
    try {
        ImageTarget target;
        if (!Decode(data, size, target, why)) return false;
        *out = std::move(target.image);
        return true;
    } catch (const std::bad_alloc&) {
        return Fail(why, "out of memory");
    }
}

Surface* DecodeBmpSurface(const uint8_t* data, size_t size, const PixelFormat& format, MemoryKind memory,
                          std::string* why) {
    try {
        SurfaceTarget target(format, memory);
        if (!Decode(data, size, target, why)) return nullptr;
        return target.Take();
    } catch (const std::bad_alloc&) {
        Fail(why, "out of memory");
        return nullptr;
    }
}

bool LoadBmpFile(const std::string& enginePath, Image* out, std::string* why) {
    std::string bytes;
    if (!ReadFile(enginePath, &bytes, kMaxFileBytes, why)) return false;
    return DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, why);
}

Surface* LoadBmpSurface(const std::string& enginePath, const PixelFormat& format, MemoryKind memory,
                        std::string* why, Image* png) {
    try {
        SurfaceTarget target(format, memory);
        // An uncompressed picture is read a row at a time after the part of
        // the file before its pixels; anything else is read whole (RLE data is
        // small, and damaged files are told as the whole-file decode tells them).
        uint64_t size = 0;
        FILE* f = OpenForReading(enginePath, &size, why);
        if (!f) return nullptr;
        uint8_t head[14 + 124 + 16];
        const size_t got = std::fread(head, 1, sizeof head, f);
        if (png && IsPng(head, got)) {
            std::fclose(f);
            LoadBmpFile(enginePath, png, why);
            return nullptr;
        }
        Header h;
        const size_t offset = got >= 14 ? U32(head + 10) : 0;
        if (size <= kMaxFileBytes && ReadHeader(head, got, &h, nullptr) && h.compression != BI_RLE8 &&
            h.compression != BI_RLE4 && offset >= h.paletteStart && offset < size) {
            std::vector<uint8_t> prefix(offset);
            const bool read = fseeko(f, 0, SEEK_SET) == 0 && std::fread(prefix.data(), 1, offset, f) == offset;
            Surface* s = nullptr;
            if (read && Decode(prefix.data(), offset, target, why, f, static_cast<size_t>(size))) s = target.Take();
            std::fclose(f);
            if (!read) Fail(why, "cannot be read");
            return s;
        }
        std::fclose(f);
        std::string bytes;
        if (!ReadFile(enginePath, &bytes, kMaxFileBytes, why)) return nullptr;
        if (!Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), target, why)) return nullptr;
        return target.Take();
    } catch (const std::bad_alloc&) {
        Fail(why, "out of memory");
        return nullptr;
    }
}

}  // namespace platform
