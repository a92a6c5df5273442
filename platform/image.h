// Decoded images (BMP files) and copying them onto surfaces.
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
};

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
// engine path (see HostPath).
bool LoadBmpFile(const std::string& enginePath, Image* out, std::string* why = nullptr);
// Reads an engine path and decodes it straight onto a new surface
// (DecodeBmpSurface). nullptr with a reason on failure.
Surface* LoadBmpSurface(const std::string& enginePath, const PixelFormat& format, MemoryKind memory,
                        std::string* why = nullptr);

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
