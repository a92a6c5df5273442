// What the picture readers' fuzz targets do with a decoded image: copy it
// onto small surfaces of two formats, whole and from a rectangle chosen by
// the input's last bytes (any values: bad ones are refused).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/image.h"
#include "platform/surface.h"

inline void CopyOntoSmallSurfaces(const platform::Image& image, const uint8_t* data, size_t size) {
    const uint8_t a = size > 0 ? data[size - 1] : 0, b = size > 1 ? data[size - 2] : 0;
    const int sx = a % 4, sy = b % 4, sw = a / 4 % 8, sh = b / 4 % 8;
    for (const platform::PixelFormat& f : {platform::Format565(), platform::Format24()}) {
        platform::Surface* s = platform::CreateSurface(7, 5, f, platform::MemoryKind::System);
        if (!s) continue;
        platform::CopyImageToSurface(s, image, 0, 0, 0, 0);
        platform::CopyImageToSurface(s, image, sx, sy, sw, sh);
        platform::ReleaseSurface(s);
    }
}
