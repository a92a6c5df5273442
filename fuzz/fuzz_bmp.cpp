// Fuzzing the BMP reader: any input must be refused or decoded without a
// crash, an over-read or an unbounded allocation; what decodes is copied onto
// small surfaces of two formats, from a rectangle chosen by the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_image_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Image image;
    if (!platform::DecodeBmp(data, size, &image)) return 0;
    if (image.rgb.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
    CopyOntoSmallSurfaces(image, data, size);
    return 0;
}
