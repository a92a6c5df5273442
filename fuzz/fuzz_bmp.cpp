// Fuzzing the BMP reader: any input must be refused or decoded without a
// crash, an over-read or an unbounded allocation; what decodes is copied onto
// small surfaces of two formats, from a rectangle chosen by the input.
#include <cstddef>
#include <cstdint>

#include "platform/image.h"
#include "platform/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Image image;
    if (!platform::DecodeBmp(data, size, &image)) return 0;
    if (image.rgb.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
    // The last bytes pick the image rectangle (any values: bad ones are refused).
    const uint8_t a = size > 0 ? data[size - 1] : 0, b = size > 1 ? data[size - 2] : 0;
    const int sx = a % 4, sy = b % 4, sw = a / 4 % 8, sh = b / 4 % 8;
    for (const platform::PixelFormat& f : {platform::Format565(), platform::Format24()}) {
        platform::Surface* s = platform::CreateSurface(7, 5, f, platform::MemoryKind::System);
        if (!s) continue;
        platform::CopyImageToSurface(s, image, 0, 0, 0, 0);
        platform::CopyImageToSurface(s, image, sx, sy, sw, sh);
        platform::ReleaseSurface(s);
    }
    return 0;
}
