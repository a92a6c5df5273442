// UTF-16 conversions and the user's known folders.
#include "platform/windows/wide.h"

#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstring>

namespace platform::windows {

std::wstring Wide(const std::string& utf8) {
    // The conversion call treats a zero length as an error, so empty input is answered here.
    if (utf8.empty()) return {};
    // The first call only measures and the second fills. The explicit length keeps a terminator
    // out of the count: the three bytes E8 A1 A8 give n = 1. Flag 0 lets malformed bytes be
    // replaced; MB_ERR_INVALID_CHARS would make the call fail instead.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    // A failed measurement gives n = 0 and so an empty string, the same result as empty input.
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string KnownFolder(const char* which) {
    const KNOWNFOLDERID* id = nullptr;
    if (std::strcmp(which, "appdata") == 0) id = &FOLDERID_RoamingAppData;
    else if (std::strcmp(which, "localappdata") == 0) id = &FOLDERID_LocalAppData;
    else if (std::strcmp(which, "pictures") == 0) id = &FOLDERID_Pictures;
    else if (std::strcmp(which, "fonts") == 0) id = &FOLDERID_Fonts;
    // Keys match exactly, case included; an unknown one ends here before id is dereferenced.
    if (!id) return "";
    PWSTR path = nullptr;
    std::string out;
    // KF_FLAG_CREATE makes a missing folder.
    if (SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_CREATE, nullptr, &path)) && path) out = Utf8(path);
    // The shell allocates path and the caller must free it, even after a failure; null is
    // accepted.
    CoTaskMemFree(path);
    return out;
}

int ErrnoOf(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    // Another handle's share mode or byte lock counts as denied access, though it may pass.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
        return EINVAL;
    default:
        return EIO;
    }
}

}  // namespace platform::windows
