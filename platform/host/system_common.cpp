// The parts of the system queries every host shares: the program path's
// override, reading a whole file, and the fixed values tests put in place of
// the disk, the memory and the clock.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files.h"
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

bool ReadFile(const std::string& enginePath, std::string* out, size_t maxBytes, std::string* why) {
    out->clear();
    std::string reason;
    uint64_t size = 0;
    FILE* f = OpenForReading(enginePath, &size, &reason);
    if (!f) {
        if (why) *why = reason;
        return false;
    }
    bool ok = true;
    // Sized before anything is allocated: the limit is checked against the
    // file's own size, and the bytes are read into room made once.
    if (size > maxBytes) {
        reason = "too large (" + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) + ")";
        ok = false;
    }
    try {
        if (ok) out->reserve(static_cast<size_t>(size));
        char buf[65536];
        size_t n;
        while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            if (out->size() + n > maxBytes) {  // it grew meanwhile
                reason = "too large (more than " + std::to_string(maxBytes) + " bytes)";
                ok = false;
                break;
            }
            out->append(buf, n);
        }
    } catch (const std::bad_alloc&) {
        reason = "out of memory (" + std::to_string(size) + " bytes)";
        ok = false;
    }
    if (ok && std::ferror(f)) {
        reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        ok = false;
    }
    std::fclose(f);
    if (!ok) {
        out->clear();
        out->shrink_to_fit();
        if (why) *why = reason;
    }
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
