// The desktop forms of what the host services ask of the system: the
// program's file, free memory, syncing a file, sleeping, and a screenshot
// left where it was saved.
#include <sys/sysinfo.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

#include "platform/host/build_host.h"
#include "platform/platform.h"
#include "platform/screenshots.h"

namespace platform {

namespace detail {

std::string ProgramHostPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, static_cast<size_t>(n));
}

uint64_t SystemFreeMemory() {
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    return static_cast<uint64_t>(si.freeram) * si.mem_unit;
}

int SyncToDisk(int fd) { return ::fsync(fd); }

}  // namespace detail

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The file is already where it belongs.
void DeliverScreenshot(const std::string&) {}

}  // namespace platform
