// The parts of the system queries every host shares: the program path's
// override, reading a whole file, and the fixed values tests put in place of
// the disk, the memory and the clock.
#include <cstdio>

#include "platform/host/build_host.h"
#include "platform/host/fixed_values.h"
#include "platform/system.h"

namespace platform {
namespace {
std::string PROGRAM_PATH_OVERRIDE;  // Shift-JIS engine form, "" = the real one

bool FIXED_DISK_SET = false, FIXED_MEMORY_SET = false, FIXED_TIME_SET = false;
uint64_t FIXED_DISK = 0, FIXED_MEMORY = 0;  // bytes
LocalTime FIXED_TIME{};
}  // namespace

std::string ProgramPath() {
    if (!PROGRAM_PATH_OVERRIDE.empty()) return PROGRAM_PATH_OVERRIDE;
    std::string host = detail::ProgramHostPath();
    return host.empty() ? "" : EnginePathOf(host);
}

void SetProgramPathForTest(const std::string& sjisPath) { PROGRAM_PATH_OVERRIDE = sjisPath; }

bool ReadFile(const std::string& enginePath, std::string* out, size_t maxBytes) {
    FILE* f = OpenFile(enginePath, "rb");
    if (!f) return false;
    out->clear();
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out->size() + n > maxBytes) {
            ok = false;
            break;
        }
        out->append(buf, n);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

void SetDiskFreeForTest(const uint64_t* bytes) {
    FIXED_DISK_SET = bytes != nullptr;
    if (bytes) FIXED_DISK = *bytes;
}

void SetFreeMemoryForTest(const uint64_t* bytes) {
    FIXED_MEMORY_SET = bytes != nullptr;
    if (bytes) FIXED_MEMORY = *bytes;
}

void SetLocalTimeForTest(const LocalTime* t) {
    FIXED_TIME_SET = t != nullptr;
    if (t) FIXED_TIME = *t;
}

namespace detail {

bool FixedDiskFree(uint64_t* bytes) {
    if (FIXED_DISK_SET) *bytes = FIXED_DISK;
    return FIXED_DISK_SET;
}

bool FixedFreeMemory(uint64_t* bytes) {
    if (FIXED_MEMORY_SET) *bytes = FIXED_MEMORY;
    return FIXED_MEMORY_SET;
}

bool FixedLocalTime(LocalTime* t) {
    if (FIXED_TIME_SET) *t = FIXED_TIME;
    return FIXED_TIME_SET;
}

}  // namespace detail
}  // namespace platform
