// Opening outside files for reading, and the folder search over Windows'
// directory listing, through wide-character names.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/faults.h"
#include "platform/sjis.h"
#include "platform/system.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

// Stores the reason, if the caller wants one, and returns null, so each failure can be a single
// return statement.
FILE* Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return nullptr;
}

std::string CannotOpen(int error) { return std::string("cannot be opened (") + std::strerror(error) + ")"; }

}  // namespace

// On success the caller owns the stream and must close it. On failure the result is null, why gets
// the reason and size is not written; both pointers may be null.
FILE* OpenHostForReading(const std::string& hostPath, uint64_t* size, std::string* why) {
    if (hostPath.empty()) return Refuse(why, "missing");
    // A file that became unreadable (its permission taken away, its medium gone).
    if (faults::Hit("file.read")) {
        errno = EACCES;
        return Refuse(why, CannotOpen(EACCES));
    }
    // Opening never waits: a pipe's client end opens at once or fails busy,
    // and a folder opens (backup semantics) so that it can be told as one.
    // Others may read, replace and remove the file while the game reads it.
    const HANDLE h = CreateFileW(windows::Wide(hostPath).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // A malformed name or an absent drive counts as a missing file, the same as a name that is
        // not there.
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME ||
            e == ERROR_INVALID_DRIVE)
            return Refuse(why, "missing");
        // A busy pipe cannot be opened to ask its type, so it is told by the error and given the
        // same reason as a pipe that did open.
        if (e == ERROR_PIPE_BUSY) return Refuse(why, "not a regular file (a pipe)");
        return Refuse(why, CannotOpen(windows::ErrnoOf(e)));
    }
    // The file information is asked only for disk handles. When kind stays null, that call has
    // succeeded, so the size read from info further down is valid.
    const DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info{};
    const char* kind = nullptr;
    if (type == FILE_TYPE_PIPE) kind = "a pipe";
    else if (type == FILE_TYPE_CHAR) kind = "a device";
    else if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) kind = "not a file";
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) kind = "a folder";
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) kind = "a device";
    if (kind) {
        CloseHandle(h);
        return Refuse(why, std::string("not a regular file (") + kind + ")");
    }
    // Ownership moves in steps: until this succeeds the handle is closed with CloseHandle;
    // afterwards the descriptor owns it and _close releases both; after _fdopen the stream owns
    // the descriptor.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return Refuse(why, CannotOpen(EMFILE));
    }
    FILE* f = _fdopen(fd, "rb");
    if (!f) {
        // Saved first, because _close may change errno.
        const int e = errno;
        _close(fd);
        return Refuse(why, CannotOpen(e));
    }
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
    if (size) *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return f;
}

FILE* OpenForReading(const std::string& enginePath, uint64_t* size, std::string* why) {
    // An empty path skips HostPath and stays empty, so it is refused as "missing".
    return OpenHostForReading(enginePath.empty() ? std::string() : HostPath(enginePath), size, why);
}

// Returns bare file names, without the folder, in the engine's encoding. A folder that cannot be
// listed gives an empty list, and so does an empty list of extensions.
std::vector<std::string> FindFiles(const std::string& engineFolder, const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    std::string host = engineFolder.empty() ? std::string(".") : HostPath(engineFolder);
    // The separator makes the pattern list the folder's contents: "data" becomes "data\*", where
    // "data*" would match names beginning with data.
    if (host.back() != '\\') host += '\\';
    WIN32_FIND_DATAW e;
    const HANDLE h = FindFirstFileW(windows::Wide(host + "*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE) return names;
    std::vector<std::wstring> exts;
    for (const std::string& x : extensions) exts.push_back(windows::Wide(sjis::ToUtf8(x)));
    // Compares the tail of the name ordinally and without regard to case, so "A.DAT" matches
    // ".dat". The length check keeps the start of the tail inside the name.
    auto endsInOne = [&exts](const std::wstring& name) {
        for (const std::wstring& ext : exts)
            if (name.size() >= ext.size() &&
                CompareStringOrdinal(name.c_str() + name.size() - ext.size(), -1, ext.c_str(), -1, TRUE) ==
                    CSTR_EQUAL)
                return true;
        return false;
    };
    // FindFirstFileW has already filled in the first entry, so the body runs before the next one
    // is fetched.
    do {
        if (e.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        if (!endsInOne(e.cFileName)) continue;
        names.push_back(sjis::FromHostName(windows::Utf8(e.cFileName)));
    } while (FindNextFileW(h, &e));
    FindClose(h);
    // Makes the order independent of how the file system lists the folder; it is by byte value in
    // the engine's encoding.
    std::sort(names.begin(), names.end());
    return names;
}

// True only when the file was deleted by this call; a file that is not there gives false.
bool RemoveFile(const std::string& enginePath) {
    return DeleteFileW(windows::Wide(HostPath(enginePath)).c_str()) != 0;
}

}  // namespace platform
