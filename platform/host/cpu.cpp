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

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform::cpu {
namespace {

Simd Processor() {
#if defined(__x86_64__) || defined(__i386__)
    Identification id;
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return Simd::Scalar;
    id.leaf1Edx = d;
    id.leaf1Ecx = c;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) id.leaf7Ebx = b;
    // XGETBV faults where the OS has not enabled it (OSXSAVE clear).
    if (id.leaf1Ecx & (1u << 27)) {
        unsigned lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        id.xcr0 = (static_cast<uint64_t>(hi) << 32) | lo;
    }
    return LevelOf(id);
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
    if (!known) std::fprintf(stderr, "OX_SIMD=%s is not scalar, sse2, avx2 or avx512; ignored\n", value);
    return level;
}

std::atomic<Simd> TEST_LIMIT{kWidest};

}  // namespace

Simd LevelOf(const Identification& id) {
    auto all = [](uint64_t bits, uint64_t want) { return (bits & want) == want; };
    constexpr uint32_t kSse2 = 1u << 26;                  // leaf 1 EDX
    constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;  // leaf 1 ECX
    constexpr uint32_t kAvx2 = 1u << 5, kAvx512F = 1u << 16, kAvx512Bw = 1u << 30, kAvx512Vl = 1u << 31;
    // XCR0: SSE (1) and YMM (2) state; opmask (5), upper halves of ZMM0-15 (6), ZMM16-31 (7).
    constexpr uint64_t kYmmState = 0x6, kZmmState = 0xE6;
    if (!all(id.leaf1Edx, kSse2)) return Simd::Scalar;
    const bool osSaves = all(id.leaf1Ecx, kOsxsave);
    if (!osSaves || !all(id.leaf1Ecx, kAvx) || !all(id.leaf7Ebx, kAvx2) || !all(id.xcr0, kYmmState))
        return Simd::Sse2;
    if (!all(id.leaf7Ebx, kAvx512F | kAvx512Bw | kAvx512Vl) || !all(id.xcr0, kZmmState)) return Simd::Avx2;
    return Simd::Avx512;
}

Simd Available() {
    static const Simd level = FromEnvironment(Processor());
    return level;
}

Simd Level() { return Lower(Available(), TEST_LIMIT.load(std::memory_order_relaxed)); }

void LimitSimdForTest(Simd widest) { TEST_LIMIT.store(widest, std::memory_order_relaxed); }

Simd Lowered(Simd processor, const char* value, bool* known) {
    *known = true;
    if (!value || !*value) return processor;
    for (Simd level : {Simd::Scalar, Simd::Sse2, Simd::Avx2, Simd::Avx512})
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
        case Simd::Avx512: return "avx512";
    }
    return "scalar";
}

}  // namespace platform::cpu
