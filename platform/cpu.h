// The processor question every kernel family asks once: the widest vector
// instruction set its rows may use.
#pragma once

#include <cstdint>

// SSE2 intrinsics are there: on every x86 build, and on a wasm build with
// -msimd128 -msse2, whose <emmintrin.h> maps them onto wasm's 128-bit vectors.
#if defined(__x86_64__) || defined(__i386__) || (defined(__wasm_simd128__) && defined(__SSE2__))
#define OX_SSE2_INTRINSICS 1
#else
#define OX_SSE2_INTRINSICS 0
#endif
// AVX2 bodies: x86 only.
#if defined(__x86_64__) || defined(__i386__)
#define OX_AVX2_INTRINSICS 1
#else
#define OX_AVX2_INTRINSICS 0
#endif

// A kernel's SSE2 form, or on wasm its scalar row: for the kernels whose SSE2
// body the web bench (bench/web/page_kernels_bench.cpp) measured slower than
// the scalar row there.
#if defined(__wasm__)
#define OX_SSE2_UNLESS_WASM(sse2Form, scalarForm) scalarForm
#else
#define OX_SSE2_UNLESS_WASM(sse2Form, scalarForm) sse2Form
#endif
// Before a scalar loop that wasm's auto-vectoriser makes slower: keeps it scalar
// there (nothing elsewhere).
#if defined(__wasm__) && defined(__clang__)
#define OX_KEEP_SCALAR_ON_WASM _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define OX_KEEP_SCALAR_ON_WASM
#endif

// Functions defined between the two are compiled for AVX2; they may run only
// where Level() says Simd::Avx2 or wider.
#if defined(__clang__)
#define OX_TARGET_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define OX_TARGET_AVX2_END _Pragma("clang attribute pop")
#else
#define OX_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define OX_TARGET_AVX2_END _Pragma("GCC pop_options")
#endif

// The same for AVX-512 (foundation, byte and word lanes, and the 128- and
// 256-bit forms with masks); only where Level() says Simd::Avx512.
#if defined(__clang__)
#define OX_TARGET_AVX512_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512f,avx512bw,avx512vl\"))), apply_to = function)")
#define OX_TARGET_AVX512_END _Pragma("clang attribute pop")
#else
#define OX_TARGET_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512f,avx512bw,avx512vl\")")
#define OX_TARGET_AVX512_END _Pragma("GCC pop_options")
#endif

namespace platform::cpu {

// Ordered: a wider set includes the narrower ones.
enum class Simd { Scalar, Sse2, Avx2, Avx512 };
// The widest level there is: LimitSimdForTest(kWidest) lifts the limit.
constexpr Simd kWidest = Simd::Avx512;

// What the processor's identification says, as far as the levels need it:
// leaf 1's EDX and ECX, leaf 7's EBX (subleaf 0), and XCR0 (the register
// states the operating system saves; read only where OSXSAVE is set).
struct Identification {
    uint32_t leaf1Edx = 0, leaf1Ecx = 0, leaf7Ebx = 0;
    uint64_t xcr0 = 0;
};
// The widest level `id` allows: SSE2 where its bit is set; AVX2 where AVX
// and AVX2 are and the OS saves the YMM state; AVX-512 where F, BW and VL are
// and the OS also saves the opmask and ZMM states.
Simd LevelOf(const Identification& id);

// What the processor has (LevelOf its identification on x86; SSE2 on a wasm
// build with 128-bit vectors, which loads only where they are; Scalar
// elsewhere), lowered by $OX_SIMD = "scalar", "sse2", "avx2" or "avx512"
// (read once; another value is reported once on stderr and ignored). Ignores
// the test limit.
Simd Available();
// The set the kernels use now: Available(), lowered by LimitSimdForTest.
Simd Level();
// Test and benchmark hook: the kernels take at most `widest` until the next
// call (kWidest lifts the limit).
void LimitSimdForTest(Simd widest);
// True when Level() includes `level`.
inline bool Has(Simd level) { return Level() >= level; }
// The form of a kernel for Level(): one of those given (a family with no
// AVX-512 form runs its AVX2 form there).
template <class Fn>
Fn Choose(Fn scalar, Fn sse2, Fn avx2, Fn avx512) {
    switch (Level()) {
        case Simd::Scalar: return scalar;
        case Simd::Sse2: return sse2;
        case Simd::Avx2: return avx2;
        case Simd::Avx512: return avx512;
    }
    return scalar;
}
template <class Fn>
Fn Choose(Fn scalar, Fn sse2, Fn avx2) {
    return Choose(scalar, sse2, avx2, avx2);
}
// True when the processor's string copy (rep movsb) is a fast one (ERMS);
// false off x86. Not lowered by $OX_SIMD or the test limit.
bool FastStringCopy();
// "scalar", "sse2", "avx2" or "avx512".
const char* NameOf(Simd level);
// The level of a processor that has `processor`, lowered by the setting
// `value` (null or empty: not lowered); *known is false for a value that
// names no level, which then lowers nothing.
Simd Lowered(Simd processor, const char* value, bool* known);

}  // namespace platform::cpu
