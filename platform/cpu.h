// The processor question every kernel family asks once: the widest vector
// instruction set its rows may use.
#pragma once

// Functions defined between the two are compiled for AVX2; they may run only
// where Level() says Simd::Avx2.
#if defined(__clang__)
#define OX_TARGET_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define OX_TARGET_AVX2_END _Pragma("clang attribute pop")
#else
#define OX_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define OX_TARGET_AVX2_END _Pragma("GCC pop_options")
#endif

namespace platform::cpu {

// Ordered: a wider set includes the narrower ones.
enum class Simd { Scalar, Sse2, Avx2 };

// What the processor has (SSE2 on every x86-64, AVX2 where it says so; Scalar
// on other processors), lowered by $OX_SIMD = "scalar", "sse2" or "avx2" (read
// once; another value is reported once on stderr and ignored). Ignores the
// test limit.
Simd Available();
// The set the kernels use now: Available(), lowered by LimitSimdForTest.
Simd Level();
// Test and benchmark hook: the kernels take at most `widest` until the next
// call (Simd::Avx2 lifts the limit).
void LimitSimdForTest(Simd widest);
// True when Level() includes `level`.
inline bool Has(Simd level) { return Level() >= level; }
// The form of a kernel for Level(): one of the three given.
template <class Fn>
Fn Choose(Fn scalar, Fn sse2, Fn avx2) {
    const Simd level = Level();
    return level == Simd::Avx2 ? avx2 : level == Simd::Sse2 ? sse2 : scalar;
}
// True when the processor's string copy (rep movsb) is a fast one (ERMS);
// false off x86. Not lowered by $OX_SIMD or the test limit.
bool FastStringCopy();
// "scalar", "sse2" or "avx2".
const char* NameOf(Simd level);
// The level of a processor that has `processor`, lowered by the setting
// `value` (null or empty: not lowered); *known is false for a value that
// names no level, which then lowers nothing.
Simd Lowered(Simd processor, const char* value, bool* known);

}  // namespace platform::cpu
