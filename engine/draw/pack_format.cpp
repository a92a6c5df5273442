// Reading entry headers of image packs, and the pixel conversions both ways.
#include "engine/draw/pack_format.h"

#include <sys/types.h>

namespace oxDraw::pack {

int64_t StreamSize(FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(f);
    if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

Read ReadEntry(FILE* f, uint64_t fileSize, Entry* e, std::string* why) {
    off_t at = ftello(f);
    if (at < 0) {
        *why = "the file cannot be read";
        return Read::Damaged;
    }
    e->offset = static_cast<uint64_t>(at);
    e->name.clear();
    if (e->offset >= fileSize) return Read::End;
    uint8_t size[4];
    size_t got = std::fread(size, 1, sizeof size, f);
    if (got < sizeof size) {
        *why = "the header is cut short (" + std::to_string(fileSize - e->offset) + " bytes left of 4)";
        return Read::Damaged;
    }
    e->width = static_cast<uint16_t>(size[0] | size[1] << 8);
    e->height = static_cast<uint16_t>(size[2] | size[3] << 8);
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) {
            *why = "the name runs to the end of the file without its NUL";
            return Read::Damaged;
        }
        if (c == 0) break;
        if (e->name.size() == kMaxEntryName) {
            *why = "the name has no NUL within 128 bytes";
            return Read::Damaged;
        }
        e->name.push_back(static_cast<char>(c));
    }
    e->pixelOffset = e->offset + 4 + e->name.size() + 1;
    if (e->End() > fileSize) {
        *why = std::to_string(e->width) + " x " + std::to_string(e->height) + " pixels need " +
               std::to_string(e->PixelBytes()) + " bytes, the file holds " +
               std::to_string(fileSize - e->pixelOffset) + " after the name";
        return Read::Damaged;
    }
    return Read::Entry;
}

bool SkipPixels(FILE* f, const Entry& e) { return fseeko(f, static_cast<off_t>(e.End()), SEEK_SET) == 0; }

uint16_t FromRgb(uint32_t red, uint32_t green, uint32_t blue) {
    if (red == 0 && green == 0 && blue == 0) return 0;
    uint32_t r = (red & 0xFF) >> 3, g = (green & 0xFF) >> 3, b = (blue & 0xFF) >> 3;
    if (r == 0 && g == 0 && b == 0) b = 1;  // 0 is the transparent pixel: only black may be 0
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

uint32_t ToScreen(uint16_t pixel, const PixelInfo& pf) {
    const uint32_t v[3] = {pixel >> 10 & 31u, pixel >> 5 & 31u, pixel & 31u};
    uint32_t raw = 0;
    for (int c = 0; c < 3; ++c) {
        if (pf.bitsPerPixel == 16) raw |= v[c] << pf.shift5[c];
        else raw |= (v[c] * pf.max[c] + 15) / 31 << pf.shift[c];
    }
    return raw;
}

}  // namespace oxDraw::pack
