// Every bench's report names the vector instruction set its kernels run at
// ("ox_simd" in the context), so a table built from two reports (two
// machines, or Linux beside Wine) shows whether both ran the same kernels.
#include <benchmark/benchmark.h>

#include "platform/cpu.h"

namespace {

const bool kNamed = [] {
    benchmark::AddCustomContext("ox_simd", platform::cpu::NameOf(platform::cpu::Available()));
    return true;
}();

}  // namespace
