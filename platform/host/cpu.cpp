// The processor's vector instruction sets, asked once, and the two ways of
// lowering them: $OX_SIMD for a whole run, LimitSimdForTest within one.
#include "platform/cpu.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform::cpu {
namespace {

Simd Processor() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
    return __builtin_cpu_supports("sse2") ? Simd::Sse2 : Simd::Scalar;
#elif OX_SSE2_INTRINSICS
    // A module built with wasm SIMD does not load without it.
    return Simd::Sse2;
#else
    return Simd::Scalar;
#endif
}

Simd Lower(Simd a, Simd b) { return a < b ? a : b; }

Simd FromEnvironment(Simd processor) {
    const char* value = std::getenv("OX_SIMD");
    bool known = true;
    const Simd level = Lowered(processor, value, &known);
    if (!known) std::fprintf(stderr, "OX_SIMD=%s is not scalar, sse2 or avx2; ignored\n", value);
    return level;
}

std::atomic<Simd> TEST_LIMIT{Simd::Avx2};

}  // namespace

Simd Available() {
    static const Simd level = FromEnvironment(Processor());
    return level;
}

Simd Level() { return Lower(Available(), TEST_LIMIT.load(std::memory_order_relaxed)); }

void LimitSimdForTest(Simd widest) { TEST_LIMIT.store(widest, std::memory_order_relaxed); }

Simd Lowered(Simd processor, const char* value, bool* known) {
    *known = true;
    if (!value || !*value) return processor;
    for (Simd level : {Simd::Scalar, Simd::Sse2, Simd::Avx2})
        if (std::strcmp(value, NameOf(level)) == 0) return Lower(processor, level);
    *known = false;
    return processor;
}

const char* NameOf(Simd level) {
    switch (level) {
        case Simd::Scalar: return "scalar";
        case Simd::Sse2: return "sse2";
        case Simd::Avx2: return "avx2";
    }
    return "scalar";
}

}  // namespace platform::cpu
