// Which decoder a picture goes to, laying a picture with transparency over a
// colour, and copying a decoded image onto a surface: a plain nearest-neighbour stretch of
// the chosen image rectangle onto the whole surface, each pixel converted to
// the surface format with its channels truncated.
#include <cstring>
#include <string>
#include <vector>

#include "platform/image.h"

namespace platform {
namespace {

// An 8-bit channel into a mask of the surface format, keeping its top bits
// (the same rule as RawFromColorRef, worked out once per copy).
struct Packer {
    int bits = 0, shift = 0;
    uint32_t mask = 0;
    // Finds the run of ones that makes up the mask: 0x07E0 gives shift 5 and bits 6. A zero mask
    // returns early, since the search for a set bit would never end; Put then yields 0 for that
    // channel.
    explicit Packer(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        for (uint32_t v = m >> shift; v & 1; v >>= 1) ++bits;
    }
    uint32_t Put(uint32_t v8) const {
        // With five bits, 0xFF becomes 31, and 0x07 becomes 0 because the low three bits are
        // dropped.
        const uint32_t v = bits >= 8 ? v8 << (bits - 8) : v8 >> (8 - bits);
        return (v << shift) & mask;
    }
};

// Stores the low byte first whatever the host's byte order, and touches exactly `bytes` bytes, so
// a 24-bit pixel leaves its neighbour alone.
void PutPixel(uint8_t* p, int bytes, uint32_t raw) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(raw >> (8 * i));
}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool DecodeImage(const uint8_t* data, size_t size, Image* out, std::string* why) {
    // Anything without the PNG signature, null or short data included, goes to DecodeBmp, whose
    // answer the caller then gets.
    return IsPng(data, size) ? DecodePng(data, size, out, why) : DecodeBmp(data, size, out, why);
}

void MatteImage(Image* image, uint32_t matte) {
    // DecodePng leaves alpha empty for an opaque picture, so there is nothing to mix.
    if (image->alpha.size() != image->rgb.size()) {
        image->alpha.clear();
        return;
    }
    for (size_t i = 0; i < image->rgb.size(); ++i) {
        const uint32_t a = image->alpha[i], c = image->rgb[i];
        if (a == 255) continue;
        uint32_t mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t over = (c >> shift) & 0xFF, under = (matte >> shift) & 0xFF;
            // Adding 127 rounds to nearest: 10 at alpha 200 over 0 gives 2127 / 255 = 8, where
            // truncation gives 7. The result never exceeds 255, so no channel spills into the
            // next.
            mixed |= ((over * a + under * (255 - a) + 127) / 255) << shift;
        }
        image->rgb[i] = mixed;
    }
    image->alpha.clear();
    image->alpha.shrink_to_fit();
}

// Checks nothing itself: y must be a row of the surface and rgb must hold at least width entries.
void PutRgbRow(Surface* surface, int y, const uint32_t* rgb) {
    const PixelFormat& f = surface->format;
    const Packer r(f.rMask), g(f.gMask), b(f.bMask);
    const int bytes = f.bitsPerPixel / 8;
    uint8_t* row = surface->pixels + static_cast<size_t>(y) * surface->pitch;
    for (int x = 0; x < surface->width; ++x) {
        const uint32_t c = rgb[x];
        PutPixel(row + static_cast<size_t>(x) * bytes, bytes, r.Put((c >> 16) & 0xFF) | g.Put((c >> 8) & 0xFF) | b.Put(c & 0xFF));
    }
}

int32_t CopyImageToSurface(Surface* surface, const Image& image, int sx, int sy, int sw, int sh) {
    if (!surface || image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height)
        return E_FAIL;
    if (surface->lost) return DDERR_SURFACELOST;
    if (surface->locked || surface->dcOut) return DDERR_SURFACEBUSY;
    // Zero means the image's full extent, not what remains after sx, so zero sw with a positive sx
    // is refused below.
    if (sw == 0) sw = image.width;
    if (sh == 0) sh = image.height;
    // Subtracting from the image size avoids the overflow that sx + sw could meet.
    if (sx < 0 || sy < 0 || sw < 0 || sh < 0 || sx > image.width - sw || sy > image.height - sh)
        return DDERR_INVALIDPARAMS;

    const PixelFormat& f = surface->format;
    const Packer r(f.rMask), g(f.gMask), b(f.bMask);
    const int bytes = f.bitsPerPixel / 8;
    const int dw = surface->width, dh = surface->height;
    std::vector<int> columns(dw);
    // Source columns are worked out once for all rows. Four columns stretched to eight give
    // 0,0,1,1,2,2,3,3; x stays below dw, so the result stays below sx + sw.
    for (int x = 0; x < dw; ++x) columns[x] = sx + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
    for (int y = 0; y < dh; ++y) {
        const int srcY = sy + static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        const uint32_t* src = image.rgb.data() + static_cast<size_t>(srcY) * image.width;
        uint8_t* row = surface->pixels + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < dw; ++x) {
            const uint32_t rgb = src[columns[x]];
            const uint32_t raw =
                r.Put((rgb >> 16) & 0xFF) | g.Put((rgb >> 8) & 0xFF) | b.Put(rgb & 0xFF);
            PutPixel(row + static_cast<size_t>(x) * bytes, bytes, raw);
        }
    }
    return DD_OK;
}

}  // namespace platform
