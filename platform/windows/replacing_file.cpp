// A file replaced through a temporary file in its folder, flushed, then moved
// over the old one by MoveFileExW: the move is one step, so the name leads to
// the old file or to the whole new one.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/system.h"
#include "platform/windows/wide.h"

namespace platform {

ReplacingFile::ReplacingFile(const std::string& enginePath) {
    target_ = HostPath(enginePath);
    if (target_.empty()) return;
    const DWORD attrs = GetFileAttributesW(windows::Wide(target_).c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return;  // a folder or a device is not replaced
    const size_t slash = target_.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = target_.substr(slash == std::string::npos ? 0 : slash + 1);
    // A name no other writer picks: the process and a counter, created
    // exclusively so that an old leftover is never written into.
    static unsigned counter = 0;
    for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
        const std::string t = folder + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(++counter) + ".tmp";
        fd_ = _wopen(windows::Wide(t).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd_ >= 0) temp_ = t;
        else if (errno != EEXIST) return;
    }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        DeleteFileW(windows::Wide(temp_).c_str());
        temp_.clear();
    }
}

bool ReplacingFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0) return false;
    // A full disk (or a test's stand-in for one) or a failed write abandons
    // the replacement; the old file stays.
    bool failed = faults::Hit("file.full");
    if (failed) errno = ENOSPC;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    for (const char* p = static_cast<const char*>(data); !failed && bytes > 0;) {
        DWORD wrote = 0;
        const DWORD step = bytes > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes);
        failed = !WriteFile(h, p, step, &wrote, nullptr) || wrote == 0;
        if (failed && GetLastError() == ERROR_DISK_FULL) errno = ENOSPC;
        p += wrote;
        bytes -= wrote;
    }
    if (failed) Abandon();
    return !failed;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) return false;
    // The bytes are on the disk before the move, which is written through:
    // after a crash the name leads to the old file or to the whole new one.
    const bool flushed = !faults::Hit("file.full") && detail::SyncToDisk(fd_) == 0;
    const bool closed = _close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed ||
        !MoveFileExW(windows::Wide(temp_).c_str(), windows::Wide(target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Abandon();
        return false;
    }
    temp_.clear();
    return true;
}

}  // namespace platform
