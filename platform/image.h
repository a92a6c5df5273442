// Decoded images (BMP and PNG files) and copying them onto surfaces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
    std::vector<uint8_t> alpha;  // 0 transparent .. 255 opaque, as rgb; empty when all opaque
};

// Decodes a picture held in memory by what it holds, whatever its name: a PNG
// (DecodePng) or else a BMP (DecodeBmp). False and a reason when neither.
bool DecodeImage(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);
// True when the bytes begin with the PNG signature.
bool IsPng(const uint8_t* data, size_t size);
// Decodes a PNG file held in memory: every colour type and depth, palette
// and tRNS transparency, interlaced or not; 16-bit channels keep their top 8
// bits, and no gamma is applied. The alpha is kept when any pixel is not
// opaque. Refuses damaged files (bad signature, checksum or compressed data,
// truncated) and pictures wider or taller than kMaxSurfaceSide or above 64
// Mpixels before any room is made for the pixels; false with a reason, *out
// unchanged. Where no PNG library is built in, every PNG is refused so.
bool DecodePng(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);
// Lays the image over the colour `matte` (0x00RRGGBB) and drops its alpha:
// fully transparent pixels become the matte, partly transparent ones are
// blended with it (rounded to nearest), opaque ones stay. Nothing without alpha.
void MatteImage(Image* image, uint32_t matte);

// Decodes a BMP file held in memory: 1/4/8/16/24/32 bits, OS/2 and Windows
// headers, bottom-up and top-down, RLE4/RLE8, bit fields. Refuses damaged or
// oversized images (over kMaxSurfaceSide on a side or 64 Mpixels, refused
// before anything is allocated) with false and a reason in the words of the
// error line (platform/files.h), leaving *out unchanged: truncated files,
// zero or negative sizes, palette indices past the palette, unknown header
// sizes, depths or compressions, top-down RLE, no memory for the picture.
// RLE pixels the stream never reaches take palette entry 0; RLE writes past
// the picture are dropped.
bool DecodeBmp(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);
// The same decode straight onto a new surface of the picture's size in
// `format` (pixels converted as CopyImageToSurface converts them), with no
// copy of the whole picture in between. nullptr with a reason on failure.
Surface* DecodeBmpSurface(const uint8_t* data, size_t size, const PixelFormat& format, MemoryKind memory,
                          std::string* why = nullptr);
// Reads (OpenForReading: regular files only, sized first) and decodes an
// engine path (see HostPath): a BMP or a PNG (DecodeImage).
bool LoadBmpFile(const std::string& enginePath, Image* out, std::string* why = nullptr);
// Reads an engine path and decodes a BMP straight onto a new surface
// (DecodeBmpSurface). nullptr with a reason on failure. A PNG, which may
// carry transparency, is decoded into *png instead when png is given
// (nullptr returned, *png filled, or left empty with a reason).
Surface* LoadBmpSurface(const std::string& enginePath, const PixelFormat& format, MemoryKind memory,
                        std::string* why = nullptr, Image* png = nullptr);

// Writes one row of surface->width 0x00RRGGBB pixels into row y of the
// surface, each channel truncated to the format's bits.
void PutRgbRow(Surface* surface, int y, const uint32_t* rgb);

// Stretches the rectangle (sx, sy, sw, sh) of the image (sw/sh 0: the whole
// width/height) onto the whole surface, converting pixels to the surface
// format with each channel truncated to the format's bits.
// Returns DD_OK; E_FAIL without a surface or image; DDERR_SURFACELOST or
// DDERR_SURFACEBUSY as a blit would; DDERR_INVALIDPARAMS when the rectangle
// is not inside the image.
int32_t CopyImageToSurface(Surface* surface, const Image& image, int sx, int sy, int sw, int sh);

}  // namespace platform
