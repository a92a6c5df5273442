// The processor's vector instruction sets, asked once, and the two ways of
// lowering them: $OX_SIMD for a whole run, LimitSimdForTest within one.
#include "platform/cpu.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform::cpu {
namespace {

Simd Processor() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
    return __builtin_cpu_supports("sse2") ? Simd::Sse2 : Simd::Scalar;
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

bool FastStringCopy() {
#if defined(__x86_64__) || defined(__i386__)
    // Leaf 7's EBX bit 9: enhanced rep movsb.
    static const bool fast = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b >> 9 & 1u);
    }();
    return fast;
#else
    return false;
#endif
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
