// The Windows forms of what the host services ask of the system: the
// program's file, free memory, syncing a file, sleeping, and a screenshot
// left where it was saved.
#include <io.h>
#include <windows.h>

#include "platform/host/build_host.h"
#include "platform/windows/wide.h"

namespace platform {

namespace detail {

std::string ProgramHostPath() {
    // A path may pass MAX_PATH: the buffer grows until the name fits.
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        if (n < buf.size()) {
            buf.resize(n);
            return windows::Utf8(buf);
        }
        if (buf.size() >= 32768) return "";
        buf.resize(buf.size() * 2);
    }
}

uint64_t SystemFreeMemory() {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m)) return 0;
    return m.ullAvailPhys;
}

int SyncToDisk(int fd) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    if (FlushFileBuffers(h)) return 0;
    errno = EIO;
    return -1;
}

}  // namespace detail

void SleepMs(uint32_t ms) { Sleep(ms); }

// The file is already where it belongs.
void DeliverScreenshot(const std::string&) {}

}  // namespace platform
