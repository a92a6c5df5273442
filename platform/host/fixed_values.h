// The values tests fix in place of the host's (system.h's Set...ForTest),
// read by each host's form of the queries.
#pragma once
#include <cstdint>

#include "platform/system.h"

namespace platform::detail {

// True, with the value, when a test has fixed it.
bool FixedDiskFree(uint64_t* bytes);
bool FixedFreeMemory(uint64_t* bytes);
bool FixedLocalTime(LocalTime* t);

}  // namespace platform::detail
