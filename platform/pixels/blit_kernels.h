// Kernels of the blitter. Each fast kernel has a scalar reference of the
// same signature that tests compare it with; the dispatching entry points pick
// the form of cpu::Level() (platform/cpu.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::blit {

// Colour-keyed copy of a block of w x h 16-bit pixels whose rows lie
// dstPitch and srcPitch bytes apart: dst[i] = src[i] unless src[i] == key.
// The blocks must not overlap (rows of one block may share no bytes either,
// as rows of a rectangle inside a surface never do).
using KeyRect16Fn = void (*)(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch,
                             size_t w, size_t h, uint16_t key);
void KeyRect16Scalar(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                     size_t h, uint16_t key);

// The same for 32-bit pixels, comparing the low 24 (colour) bits only.
using KeyRect32Fn = void (*)(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch,
                             size_t w, size_t h, uint32_t key);
void KeyRect32Scalar(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
                     size_t h, uint32_t key);

// 24-bit pixels (three bytes each): scalar only.
void KeyRect24(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w,
               size_t h, uint32_t key);

// Fill of n pixels with one raw value.
using Fill16Fn = void (*)(uint16_t* dst, size_t n, uint16_t value);
void Fill16Scalar(uint16_t* dst, size_t n, uint16_t value);
using Fill32Fn = void (*)(uint32_t* dst, size_t n, uint32_t value);
void Fill32Scalar(uint32_t* dst, size_t n, uint32_t value);
void Fill24(uint8_t* dst, size_t n, uint32_t value);

// Copy of n bytes between blocks that do not overlap, as memcpy: blocks of
// kStringCopyFrom bytes and more go through StringCopy where the processor's
// string copy is a fast one and the C library's memcpy would not use it
// (glibc's does by itself; the Windows build's copies with vector loops).
void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n);
constexpr size_t kStringCopyFrom = 4096;
// The processor's string copy (rep movsb) of n bytes; memcpy off x86.
void StringCopy(uint8_t* dst, const uint8_t* src, size_t n);

// The vector kernels, one body compiled per instruction set; each takes the
// arguments of its scalar reference.
#define OX_BLIT_KERNELS                                                                                     \
    void KeyRect16(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h, \
                   uint16_t key);                                                                          \
    void KeyRect32(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h, \
                   uint32_t key);                                                                          \
    void Fill16(uint16_t* dst, size_t n, uint16_t value);                                                  \
    void Fill32(uint32_t* dst, size_t n, uint32_t value);
namespace sse2 {
OX_BLIT_KERNELS
}
namespace avx2 {
OX_BLIT_KERNELS
}
#undef OX_BLIT_KERNELS
// Keyed copies only: the fills take the AVX2 form at that level.
namespace avx512 {
void KeyRect16(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h, uint16_t key);
void KeyRect32(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t w, size_t h, uint32_t key);
}  // namespace avx512

// The kernels in use: the form of cpu::Level().
KeyRect16Fn KeyRect16();
KeyRect32Fn KeyRect32();
Fill16Fn Fill16();
Fill32Fn Fill32();

}  // namespace platform::blit
