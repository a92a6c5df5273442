// A file replaced through a temporary file in its folder, flushed, then moved
// over the old one by MoveFileExW: the move is one step, so the name leads to
// the old file or to the whole new one.
//
// The temporary is held open from its creation to the move, and its handle
// shares no access but removal: another save can neither open nor remove a
// live one. A process killed mid-save lets go of its handle, so a temporary
// that can be opened alone is one nobody will finish, and the next save of
// the same name removes it.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/system.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

constexpr const wchar_t* kTempMark = L".oxtmp-";
// Room left in a folder entry's 255 characters for "." + the mark and the numbers.
constexpr size_t kTempStemMax = 200;

// ".NAME.oxtmp-": what every temporary standing in for NAME starts with.
std::wstring TempPrefix(const std::wstring& name) { return L"." + name.substr(0, kTempStemMax) + kTempMark; }

// "PID-N" and nothing else.
bool IsTempTail(const wchar_t* s) {
    bool digits = false;
    for (; *s >= L'0' && *s <= L'9'; ++s) digits = true;
    if (!digits || *s++ != L'-') return false;
    digits = false;
    for (; *s >= L'0' && *s <= L'9'; ++s) digits = true;
    return digits && *s == 0;
}

// Removes the temporaries for name that no live save holds open: opened with
// no sharing at all, which succeeds only when no other handle is open, and
// removed as that handle closes.
void RemoveStaleTemporaries(const std::wstring& folder, const std::wstring& name) {
    const std::wstring prefix = TempPrefix(name);
    WIN32_FIND_DATAW e;
    const HANDLE find = FindFirstFileW((folder + prefix + L"*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (e.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring entry = e.cFileName;
        if (entry.compare(0, prefix.size(), prefix) != 0 || !IsTempTail(entry.c_str() + prefix.size())) continue;
        const HANDLE h = CreateFileW((folder + entry).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    } while (FindNextFileW(find, &e));
    FindClose(find);
}

// Creates a new temporary for name in folder, held open; -1 with errno set.
int MakeTemporary(const std::wstring& folder, const std::wstring& name, std::string* path) {
    static std::atomic<unsigned> counter{0};
    const std::wstring base = folder + TempPrefix(name) + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring t = base + std::to_wstring(++counter);
        // Removal shared: the move that commits it opens it for that.
        const HANDLE h = CreateFileW(t.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = GetLastError();
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
            errno = windows::ErrnoOf(e);
            return -1;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(h);
            DeleteFileW(t.c_str());
            errno = EMFILE;
            return -1;
        }
        *path = windows::Utf8(t);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// The folder part of a host path with its separator ("" for a bare name).
std::string FolderOf(const std::string& host) {
    const size_t slash = host.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

}  // namespace

bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name, in
    // the same step that would have made it.
    if (MoveFileExW(windows::Wide(from).c_str(), windows::Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    errno = windows::ErrnoOf(GetLastError());
    return false;
}

ReplacingFile::ReplacingFile(const std::string& enginePath) {
    target_ = HostPath(enginePath);
    if (target_.empty()) {
        error_ = ENOENT;
        return;
    }
    const DWORD attrs = GetFileAttributesW(windows::Wide(target_).c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        // A folder or a device is not replaced.
        error_ = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EINVAL;
        return;
    }
    const std::wstring folder = windows::Wide(FolderOf(target_));
    const std::wstring name = windows::Wide(target_.substr(FolderOf(target_).size()));
    RemoveStaleTemporaries(folder, name);
    fd_ = MakeTemporary(folder, name, &temp_);
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
    }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    // Removed while still held, so no other save sees it free first.
    if (!temp_.empty()) {
        DeleteFileW(windows::Wide(temp_).c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
}

bool ReplacingFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0) return false;
    // A full disk (or a test's stand-in for one) or a failed write abandons
    // the replacement; the old file stays.
    if (faults::Hit("file.full")) {
        Fail(ENOSPC);
        return false;
    }
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    for (const char* p = static_cast<const char*>(data); bytes > 0;) {
        DWORD wrote = 0;
        const DWORD step = bytes > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes);
        if (!WriteFile(h, p, step, &wrote, nullptr) || wrote == 0) {
            Fail(wrote == 0 && GetLastError() == ERROR_SUCCESS ? ENOSPC : windows::ErrnoOf(GetLastError()));
            return false;
        }
        p += wrote;
        bytes -= wrote;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!Flush()) return false;
    // Moved while still held: until the name is the target's, no other save
    // takes the temporary for stale.
    if (!MoveFileExW(windows::Wide(temp_).c_str(), windows::Wide(target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(windows::ErrnoOf(GetLastError()));
        return false;
    }
    temp_.clear();
    _close(fd_);
    fd_ = -1;
    return true;
}

std::string ReplacingFile::CommitAsNew(const std::function<std::string(int)>& hostPathFor, int tries) {
    if (!Flush()) return std::string();
    for (int n = 1; n <= tries; ++n) {
        const std::string to = hostPathFor(n);
        if (MoveWithoutReplacing(temp_, to)) {
            temp_.clear();
            _close(fd_);
            fd_ = -1;
            return to;
        }
        if (errno != EEXIST) break;
    }
    Fail(errno);
    return std::string();
}

}  // namespace platform
