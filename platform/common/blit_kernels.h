// Row kernels of the blitter. Each fast kernel has a scalar reference of the
// same signature that tests compare it with; the dispatching entry points pick
// the widest path the processor has (checked once at run time).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::blit {

// Colour-keyed copy of n 16-bit pixels: dst[i] = src[i] unless src[i] == key.
// dst and src must not overlap.
using KeyRow16Fn = void (*)(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key);
void KeyRow16Scalar(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key);
void KeyRow16Sse2(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key);
void KeyRow16Avx2(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key);

// The same for 32-bit pixels, comparing the low 24 (colour) bits only.
using KeyRow32Fn = void (*)(uint32_t* dst, const uint32_t* src, size_t n, uint32_t key);
void KeyRow32Scalar(uint32_t* dst, const uint32_t* src, size_t n, uint32_t key);
void KeyRow32Sse2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t key);
void KeyRow32Avx2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t key);

// 24-bit pixels (three bytes each): scalar only.
void KeyRow24(uint8_t* dst, const uint8_t* src, size_t n, uint32_t key);

// Fill of n pixels with one raw value.
using Fill16Fn = void (*)(uint16_t* dst, size_t n, uint16_t value);
void Fill16Scalar(uint16_t* dst, size_t n, uint16_t value);
void Fill16Sse2(uint16_t* dst, size_t n, uint16_t value);
void Fill16Avx2(uint16_t* dst, size_t n, uint16_t value);
using Fill32Fn = void (*)(uint32_t* dst, size_t n, uint32_t value);
void Fill32Scalar(uint32_t* dst, size_t n, uint32_t value);
void Fill32Sse2(uint32_t* dst, size_t n, uint32_t value);
void Fill24(uint8_t* dst, size_t n, uint32_t value);

// True when the processor runs the AVX2 kernels.
bool HasAvx2();

// The kernels in use (the widest available).
KeyRow16Fn KeyRow16();
KeyRow32Fn KeyRow32();
Fill16Fn Fill16();
Fill32Fn Fill32();

}  // namespace platform::blit
