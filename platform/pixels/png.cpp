// The PNG reader, over libspng: no longjmp through our frames (libpng's way of
// failing), and limits of its own on the picture's size and on what it keeps of
// the ancillary chunks. The size is checked against the surface limit before
// any room is made for the pixels, and the pixels are decoded straight into
// the image's own storage, so a picture never costs more than its image.
#include <spng.h>

#include <memory>

#include "platform/image.h"
#include "platform/surface.h"

namespace platform {
namespace {

constexpr uint64_t kMaxPixels = uint64_t{64} << 20;        // as the BMP reader
constexpr size_t kMaxChunkBytes = size_t{16} << 20;         // one ancillary chunk kept
constexpr size_t kMaxChunkCacheBytes = size_t{32} << 20;    // all of them together

bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// libspng's result as the reason a picture is refused.
bool FailWith(std::string* why, int rc) {
    switch (rc) {
        case SPNG_EUSER_WIDTH: case SPNG_EUSER_HEIGHT: return Fail(why, "picture wider or taller than 16384 pixels");
        case SPNG_EWIDTH: case SPNG_EHEIGHT: return Fail(why, "zero or invalid size");
        case SPNG_IO_EOF: case SPNG_EOF: case SPNG_EIDAT_TOO_SHORT: return Fail(why, std::string("truncated PNG (") + spng_strerror(rc) + ")");
        case SPNG_EMEM: return Fail(why, "out of memory");
        default: return Fail(why, std::string("damaged PNG (") + spng_strerror(rc) + ")");
    }
}

struct CtxFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Image* out, std::string* why) {
    if (!data || !out) return Fail(why, "no data");
    if (!IsPng(data, size)) return Fail(why, "not a PNG file");
    std::unique_ptr<spng_ctx, CtxFree> ctx(spng_ctx_new(0));
    if (!ctx) return Fail(why, "out of memory");
    spng_ctx* c = ctx.get();
    spng_set_image_limits(c, kMaxSurfaceSide, kMaxSurfaceSide);
    spng_set_chunk_limits(c, kMaxChunkBytes, kMaxChunkCacheBytes);
    int rc = spng_set_png_buffer(c, data, size);
    spng_ihdr ihdr{};
    if (rc == 0) rc = spng_get_ihdr(c, &ihdr);
    if (rc) return FailWith(why, rc);
    if (uint64_t(ihdr.width) * ihdr.height > kMaxPixels) return Fail(why, "picture larger than 64 Mpixels");
    size_t bytes = 0;
    if ((rc = spng_decoded_image_size(c, SPNG_FMT_RGBA8, &bytes)) != 0) return FailWith(why, rc);
    const size_t pixels = size_t(ihdr.width) * ihdr.height;
    if (bytes != pixels * 4) return Fail(why, "damaged PNG (unexpected decoded size)");

    // RGBA bytes land in the rgb words and are unpacked in place.
    Image img;
    img.width = int(ihdr.width);
    img.height = int(ihdr.height);
    img.rgb.resize(pixels);
    rc = spng_decode_image(c, img.rgb.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (rc) return FailWith(why, rc);
    bool opaque = true;
    img.alpha.resize(pixels);
    auto* p = reinterpret_cast<const uint8_t*>(img.rgb.data());
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        const uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
        img.alpha[i] = a;
        opaque = opaque && a == 255;
        img.rgb[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
    if (opaque) img.alpha = {};
    *out = std::move(img);
    return true;
}

}  // namespace platform
