// Reading entry headers of image packs, and the pixel conversions both ways.
#include "engine/draw/pack_format.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

namespace oxDraw::pack {

int64_t StreamSize(FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(f);
    if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

// Works on bytes already in memory and moves no stream, so FindEntry can feed it from pread and
// ReadEntry from fread.
Read ParseEntry(const uint8_t* head, size_t got, uint64_t offset, uint64_t fileSize, Entry* e, std::string* why) {
    e->offset = offset;
    e->name.clear();
    // Tested before the length, so a pack that stops exactly after an entry is an end and not
    // damage. It also keeps fileSize - offset below from wrapping.
    if (offset >= fileSize) return Read::End;
    if (got < 4) {
        *why = "the header is cut short (" + std::to_string(fileSize - offset) + " bytes left of 4)";
        return Read::Damaged;
    }
    e->width = static_cast<uint16_t>(head[0] | head[1] << 8);
    e->height = static_cast<uint16_t>(head[2] | head[3] << 8);
    const uint8_t* name = head + 4;
    // At least 4 bytes are certain here, so got - 4 cannot wrap. With 10 bytes read the span is 6;
    // a full read gives 128, a 127-byte name and its NUL.
    const size_t span = std::min(got - 4, kMaxEntryName + 1);
    const void* nul = std::memchr(name, 0, span);
    if (!nul) {
        *why = span > kMaxEntryName ? "the name has no NUL within 128 bytes"
                                    : "the name runs to the end of the file without its NUL";
        return Read::Damaged;
    }
    e->name.assign(reinterpret_cast<const char*>(name), static_cast<const uint8_t*>(nul) - name);
    e->pixelOffset = offset + 4 + e->name.size() + 1;
    // For an entry at 0 named "A.BMP" the pixels start at 0 + 4 + 5 + 1 = 10. At 2 x 2 they end at
    // 18, so an 18-byte file passes and a 17-byte one is damaged.
    if (e->End() > fileSize) {
        *why = std::to_string(e->width) + " x " + std::to_string(e->height) + " pixels need " +
               std::to_string(e->PixelBytes()) + " bytes, the file holds " +
               std::to_string(fileSize - e->pixelOffset) + " after the name";
        return Read::Damaged;
    }
    return Read::Entry;
}

Read ReadEntry(FILE* f, uint64_t fileSize, Entry* e, std::string* why) {
    off_t at = ftello(f);
    if (at < 0) {
        *why = "the file cannot be read";
        e->offset = 0;
        return Read::Damaged;
    }
    uint8_t head[kHeaderSpan];
    size_t got = std::fread(head, 1, sizeof head, f);
    Read r = ParseEntry(head, got, static_cast<uint64_t>(at), fileSize, e, why);
    // The read takes up to 132 bytes and usually runs into the pixels, so the stream is moved back
    // to the first one.
    if (r == Read::Entry && fseeko(f, static_cast<off_t>(e->pixelOffset), SEEK_SET) != 0) {
        *why = "the file cannot be read";
        return Read::Damaged;
    }
    return r;
}

bool SkipPixels(FILE* f, const Entry& e) { return fseeko(f, static_cast<off_t>(e.End()), SEEK_SET) == 0; }

uint16_t FromRgb(uint32_t red, uint32_t green, uint32_t blue) {
    if (red == 0 && green == 0 && blue == 0) return 0;
    uint32_t r = (red & 0xFF) >> 3, g = (green & 0xFF) >> 3, b = (blue & 0xFF) >> 3;
    // For example 7, 7, 7 shifts down to 0, 0, 0 and is stored as 1.
    if (r == 0 && g == 0 && b == 0) b = 1;  // 0 is the transparent pixel: only black may be 0
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

// Each channel fills only its own bits, which lets ExpandPixels build one table per channel and OR
// the results. On deeper screens 16 with a maximum of 255 becomes (4080 + 15) / 31 = 132, and 0
// stays 0.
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
