// The blitter: stretching and fast blits with or without the source colour
// key, and colour fills. Every rectangle is checked against its surface before
// a pixel moves; a blit to the primary surface presents the frame.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixels/blit_kernels.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace platform {
namespace {

int BytesPerPixel(const Surface* s) { return s->format.bitsPerPixel / 8; }

// The pitch is in bytes and may exceed the width of a row. Nothing is checked here; callers pass
// coordinates that Inside or an equal test has accepted.
uint8_t* PixelAt(const Surface* s, int x, int y) {
    return s->pixels + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * BytesPerPixel(s);
}

// Right and bottom are exclusive, so they may equal the width and height. Empty rectangles pass,
// reversed ones do not.
bool Inside(const Surface* s, const Rect& r) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           r.right <= s->width && r.bottom <= s->height;
}

bool Empty(const Rect& r) { return r.left == r.right || r.top == r.bottom; }

// Strict comparisons: rectangles that only share an edge, such as columns 0-10 and 10-20, do not
// overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Lost first (the caller restores and gives up), then busy.
int32_t Usable(const Surface* s) {
    if (s->lost) return DDERR_SURFACELOST;
    if (s->locked || s->dcOut) return DDERR_SURFACEBUSY;
    return DD_OK;
}

int32_t UsablePair(const Surface* dst, const Surface* src) {
    // Both surfaces are checked for loss before either for being busy, so a locked destination
    // with a lost source reports the loss.
    if (dst->lost || src->lost) return DDERR_SURFACELOST;
    if (Usable(dst) != DD_OK || Usable(src) != DD_OK) return DDERR_SURFACEBUSY;
    return DD_OK;
}

// A copy of a source rectangle that outlives changes to its surface: the
// source of an overlapping keyed or stretching blit within one surface.
struct Snapshot {
    std::vector<uint8_t> bytes;
    // Its pixels point into bytes, so the view is valid only while this Snapshot lives and bytes
    // is not resized.
    Surface view;
};

void TakeSnapshot(const Surface* src, const Rect& r, Snapshot* out) {
    const int b = BytesPerPixel(src), w = r.right - r.left, h = r.bottom - r.top;
    const size_t rowBytes = static_cast<size_t>(w) * b;
    out->bytes.resize(rowBytes * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(out->bytes.data() + rowBytes * y, PixelAt(src, r.left, r.top + y), rowBytes);
    out->view.width = w;
    out->view.height = h;
    // Rows are packed without padding: ten 16-bit pixels make a pitch of 20, whatever the pitch of
    // the source.
    out->view.pitch = static_cast<int>(rowBytes);
    out->view.format = src->format;
    out->view.pixels = out->bytes.data();
    // The key goes along because the stretching code reads it from the surface it is given, which
    // is then this view.
    out->view.hasColorKey = src->hasColorKey;
    out->view.colorKey = src->colorKey;
}

// Keyed copy of a w x h block, all rows in one kernel call.
void KeyedRect(const Surface* dst, uint8_t* d, const Surface* src, const uint8_t* s, int w, int h,
               uint32_t key) {
    const size_t dp = dst->pitch, sp = src->pitch;
    // The 16 and 32-bit kernels are fetched by a call and then run, hence the double parentheses;
    // the 24-bit one is called directly. Pitches are in bytes, w in pixels.
    switch (dst->format.bitsPerPixel) {
        case 16: blit::KeyRect16()(d, dp, s, sp, w, h, static_cast<uint16_t>(key)); break;
        case 32: blit::KeyRect32()(d, dp, s, sp, w, h, key); break;
        default: blit::KeyRect24(d, dp, s, sp, w, h, key); break;
    }
}

void CopyRows(uint8_t* d, size_t dp, const uint8_t* s, size_t sp, size_t rowBytes, int h) {
    // When the rows fill the pitch on both sides the block is contiguous and moves in one call, as
    // with 640 16-bit pixels at a pitch of 1280. Otherwise only rowBytes of each row may be
    // touched: what follows is padding or pixels outside the rectangle.
    if (dp == sp && rowBytes == dp) {
        blit::CopyBytes(d, s, rowBytes * h);
        return;
    }
    for (int row = 0; row < h; ++row, d += dp, s += sp) std::memcpy(d, s, rowBytes);
}

// An unstretched copy whose source and destination overlap in one surface
// (kept out of line: the everyday copy stays lean).
[[gnu::noinline]] void CopyWithinSurface(Surface* s, int x, int y, const Rect& r, bool keyed) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (keyed) {
        Snapshot snap;
        // The kernel reads and writes in its own order, so it gets a source that the writes cannot
        // reach.
        TakeSnapshot(s, r, &snap);
        KeyedRect(s, PixelAt(s, x, y), &snap.view, snap.bytes.data(), w, h, s->colorKey);
        return;
    }
    // Rows move with memmove; when the picture moves down, walk upwards so
    // that no row is overwritten before it has been read.
    const size_t rowBytes = static_cast<size_t>(w) * BytesPerPixel(s);
    // Moving rows 0-9 down by one must write row 10 first, since going downwards would overwrite
    // row 1 before it is read. With y equal to r.top either order works, because memmove handles
    // the overlap inside a row.
    if (y > r.top) {
        for (int row = h - 1; row >= 0; --row)
            std::memmove(PixelAt(s, x, y + row), PixelAt(s, r.left, r.top + row), rowBytes);
    } else {
        for (int row = 0; row < h; ++row)
            std::memmove(PixelAt(s, x, y + row), PixelAt(s, r.left, r.top + row), rowBytes);
    }
}

// Unstretched copy of r (inside src, not empty) to (x, y) (inside dst); same format.
void CopyRect(Surface* dst, int x, int y, const Surface* src, const Rect& r, bool useKey) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Asking for the key has no effect when the source has none set.
    const bool keyed = useKey && src->hasColorKey;
    // Only an overlap within one surface needs the careful path; separate areas of the same
    // surface are copied directly.
    if (dst == src && Overlap(r, Rect{x, y, x + w, y + h})) {
        CopyWithinSurface(dst, x, y, r, keyed);
        return;
    }
    uint8_t* d = PixelAt(dst, x, y);
    const uint8_t* s = PixelAt(src, r.left, r.top);
    if (keyed)
        KeyedRect(dst, d, src, s, w, h, src->colorKey);
    else
        CopyRows(d, dst->pitch, s, src->pitch, static_cast<size_t>(w) * BytesPerPixel(dst), h);
}

// Stretches for pixel types that fit an integer. The entries of columns count from sr.left, which
// is where s points, and the key is compared over the full width of Pixel.
template <typename Pixel>
void StretchRows(Surface* dst, const Rect& dr, const Surface* src, const Rect& sr, bool keyed,
                 const std::vector<int>& columns) {
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top, sh = sr.bottom - sr.top;
    const Pixel key = static_cast<Pixel>(src->colorKey);
    for (int dy = 0; dy < dh; ++dy) {
        // The product is taken in 64 bits so that large sizes do not overflow. As dy stays below
        // dh, the quotient stays below sh and the row inside the source rectangle.
        const int sy = sr.top + static_cast<int>(static_cast<int64_t>(dy) * sh / dh);
        auto* d = reinterpret_cast<Pixel*>(PixelAt(dst, dr.left, dr.top + dy));
        const auto* s = reinterpret_cast<const Pixel*>(PixelAt(src, sr.left, sy));
        if (keyed) {
            for (int dx = 0; dx < dw; ++dx) {
                const Pixel p = s[columns[dx]];
                if (p != key) d[dx] = p;
            }
        } else {
            for (int dx = 0; dx < dw; ++dx) d[dx] = s[columns[dx]];
        }
    }
}

// Nearest-neighbour stretch: destination pixel (dx, dy) takes the source
// pixel (dx·sw/dw, dy·sh/dh), as a plain stretching copy does.
void StretchRect(Surface* dst, const Rect& dr, const Surface* src, const Rect& sr, bool useKey) {
    // Even an unkeyed stretch needs the copy, as it would otherwise read back pixels it has just
    // written. The inner call goes no deeper, because the view is a different surface from dst.
    if (dst == src && Overlap(dr, sr)) {
        Snapshot snap;
        TakeSnapshot(src, sr, &snap);
        StretchRect(dst, dr, &snap.view, Rect{0, 0, snap.view.width, snap.view.height}, useKey);
        return;
    }
    const int dw = dr.right - dr.left, sw = sr.right - sr.left;
    std::vector<int> columns(dw);
    // Worked out once and reused for each row. Widening 2 pixels to 5 gives 0, 0, 0, 1, 1;
    // narrowing 10 to 4 gives 0, 2, 5, 7. Blt returns early on empty rectangles, so dw is not zero
    // here.
    for (int dx = 0; dx < dw; ++dx) columns[dx] = static_cast<int>(static_cast<int64_t>(dx) * sw / dw);
    const bool keyed = useKey && src->hasColorKey;
    switch (dst->format.bitsPerPixel) {
        case 16: StretchRows<uint16_t>(dst, dr, src, sr, keyed, columns); break;
        case 32: {
            // Compare colour bits only, as the fast path does.
            if (!keyed) {
                StretchRows<uint32_t>(dst, dr, src, sr, false, columns);
                break;
            }
            const int dh = dr.bottom - dr.top, sh = sr.bottom - sr.top;
            // The top byte takes no part in the comparison: a pixel 0xFFFF00FF matches the key
            // 0x00FF00FF. Pixels that are written keep their top byte.
            const uint32_t key = src->colorKey & 0xFFFFFF;
            for (int dy = 0; dy < dh; ++dy) {
                const int sy = sr.top + static_cast<int>(static_cast<int64_t>(dy) * sh / dh);
                auto* d = reinterpret_cast<uint32_t*>(PixelAt(dst, dr.left, dr.top + dy));
                const auto* s = reinterpret_cast<const uint32_t*>(PixelAt(src, sr.left, sy));
                for (int dx = 0; dx < dw; ++dx) {
                    const uint32_t p = s[columns[dx]];
                    if ((p & 0xFFFFFF) != key) d[dx] = p;
                }
            }
            break;
        }
        default: {
            const int dh = dr.bottom - dr.top, sh = sr.bottom - sr.top;
            const uint32_t key = src->colorKey & 0xFFFFFF;
            for (int dy = 0; dy < dh; ++dy) {
                const int sy = sr.top + static_cast<int>(static_cast<int64_t>(dy) * sh / dh);
                uint8_t* d = PixelAt(dst, dr.left, dr.top + dy);
                const uint8_t* s = PixelAt(src, sr.left, sy);
                // d advances in the loop header, so a pixel skipped by the key still moves the
                // destination on.
                for (int dx = 0; dx < dw; ++dx, d += 3) {
                    const uint8_t* p = s + static_cast<size_t>(columns[dx]) * 3;
                    // Assembled lowest byte first, the order in which the colour key is compared.
                    const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                    if (keyed && v == key) continue;
                    d[0] = p[0];
                    d[1] = p[1];
                    d[2] = p[2];
                }
            }
            break;
        }
    }
}

// 32 bits are handled apart because shifting a 32-bit value by 32 is undefined. For 16 bits the
// result is 0xFFFF.
uint32_t FormatBits(const PixelFormat& f) {
    return f.bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << f.bitsPerPixel) - 1;
}

}  // namespace

// A null rectangle means the whole surface. The checks run in a fixed order: surfaces, source
// rectangle, primary, destination rectangle, format. A blit to the primary therefore returns
// before its destination rectangle, format or key is looked at.
int32_t Blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, bool useSrcKey) {
    if (!dst || !src) return DDERR_INVALIDPARAMS;
    if (int32_t rc = UsablePair(dst, src); rc != DD_OK) return rc;
    const Rect sr = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
    if (!Inside(src, sr)) return DDERR_INVALIDRECT;
    // On the primary surface the destination is the client area in screen
    // coordinates; the clipper keeps the picture inside the window, so only
    // the source rectangle matters.
    if (dst->primary) return PresentFrame(*src, sr);
    const Rect dr = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    if (!Inside(dst, dr)) return DDERR_INVALIDRECT;
    if (!SameFormat(dst->format, src->format)) return DDERR_INVALIDPIXELFORMAT;
    // Checked before any stretching, which divides by the destination's width and height.
    if (Empty(dr) || Empty(sr)) return DD_OK;
    // Equal sizes take the plain copy, which needs no column table and can move whole rows.
    if (dr.right - dr.left == sr.right - sr.left && dr.bottom - dr.top == sr.bottom - sr.top)
        CopyRect(dst, dr.left, dr.top, src, sr, useSrcKey);
    else
        StretchRect(dst, dr, src, sr, useSrcKey);
    return DD_OK;
}

// Copies without stretching to (x, y). A picture that would stick out of the destination is
// refused whole, not clipped.
int32_t BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, bool useSrcKey) {
    if (!dst || !src) return DDERR_INVALIDPARAMS;
    if (int32_t rc = UsablePair(dst, src); rc != DD_OK) return rc;
    const Rect sr = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
    if (!Inside(src, sr)) return DDERR_INVALIDRECT;
    if (dst->primary) return PresentFrame(*src, sr);
    // Added in 64 bits: an x near the top of the int range plus the width would overflow and could
    // slip past the comparison below.
    const int64_t right = static_cast<int64_t>(x) + (sr.right - sr.left);
    const int64_t bottom = static_cast<int64_t>(y) + (sr.bottom - sr.top);
    if (x < 0 || y < 0 || right > dst->width || bottom > dst->height) return DDERR_INVALIDRECT;
    if (!SameFormat(dst->format, src->format)) return DDERR_INVALIDPIXELFORMAT;
    if (Empty(sr)) return DD_OK;
    CopyRect(dst, x, y, src, sr, useSrcKey);
    return DD_OK;
}

// Writes raw as a pixel value already in the surface's own format; no colour conversion takes
// place.
int32_t BltFill(Surface* dst, const Rect* dstRect, uint32_t raw) {
    if (!dst) return DDERR_INVALIDPARAMS;
    if (int32_t rc = Usable(dst); rc != DD_OK) return rc;
    const Rect r = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    if (!Inside(dst, r)) return DDERR_INVALIDRECT;
    if (Empty(r)) return DD_OK;
    // Bits beyond the pixel are dropped: on a 16-bit surface 0x12345678 fills with 0x5678.
    raw &= FormatBits(dst->format);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int bpp = dst->format.bitsPerPixel;
    // A full-width rectangle is one run through the rows and their padding.
    const bool whole = r.left == 0 && r.right == dst->width && bpp != 24;
    switch (bpp) {
        case 16: {
            auto* p = reinterpret_cast<uint16_t*>(PixelAt(dst, r.left, r.top));
            // The stride counts pixels, not bytes, because p is a typed pointer: a pitch of 1280
            // gives 640.
            const size_t stride = dst->pitch / 2;
            if (whole) {
                // The run ends with the last pixel of the last row, leaving the padding after it
                // alone. With a stride of 640, a width of 638 and 3 rows it is 2 * 640 + 638 =
                // 1918 pixels.
                blit::Fill16()(p, stride * (h - 1) + w, static_cast<uint16_t>(raw));
            } else {
                for (int row = 0; row < h; ++row) blit::Fill16()(p + stride * row, w, static_cast<uint16_t>(raw));
            }
            break;
        }
        case 32: {
            auto* p = reinterpret_cast<uint32_t*>(PixelAt(dst, r.left, r.top));
            const size_t stride = dst->pitch / 4;
            if (whole) {
                blit::Fill32()(p, stride * (h - 1) + w, raw);
            } else {
                // Row by row, so that pixels left and right of the rectangle keep their values.
                for (int row = 0; row < h; ++row) blit::Fill32()(p + stride * row, w, raw);
            }
            break;
        }
        default:
            // Each row starts from its own address: with a pitch that is not a multiple of three,
            // one run across the padding would put the colour bytes out of step.
            for (int row = 0; row < h; ++row) blit::Fill24(PixelAt(dst, r.left, r.top + row), w, raw);
            break;
    }
    return DD_OK;
}

}  // namespace platform
