// Fuzzing the PNG reader: any input must be refused or decoded without a
// crash, an over-read or an unbounded allocation; what decodes is laid over a
// colour and copied onto small surfaces of two formats, from a rectangle
// chosen by the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_image_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Image image;
    if (!platform::DecodeImage(data, size, &image) || !platform::IsPng(data, size)) return 0;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    if (image.width <= 0 || image.height <= 0 || image.width > platform::kMaxSurfaceSide ||
        image.height > platform::kMaxSurfaceSide || image.rgb.size() != pixels ||
        (!image.alpha.empty() && image.alpha.size() != pixels))
        __builtin_trap();
    for (uint32_t rgb : image.rgb)
        if (rgb > 0xFFFFFF) __builtin_trap();
    platform::MatteImage(&image, 0x00FF00FFu);
    if (!image.alpha.empty()) __builtin_trap();
    CopyOntoSmallSurfaces(image, data, size);
    return 0;
}
