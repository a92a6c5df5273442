// Claiming a screenshot file in the user's Pictures folder: a new name each
// time, never an existing file.
#include "platform/screenshots.h"

#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>

#include "platform/system.h"
#include "platform/windows/wide.h"

namespace platform {
std::string ProgramName() {
    std::string host = HostPath(ProgramPath());
    const size_t slash = host.find_last_of("\\/");
    std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    // "blocks.exe" names the game "blocks".
    const size_t dot = name.size() >= 4 ? name.size() - 4 : std::string::npos;
    if (dot != std::string::npos && CompareStringOrdinal(windows::Wide(name.substr(dot)).c_str(), -1, L".exe", -1,
                                                         TRUE) == CSTR_EQUAL)
        name.resize(dot);
    return name.empty() ? std::string("ox") : name;
}

std::string ClaimScreenshotFile(const std::string& game) {
    const std::string base = windows::KnownFolder("pictures");
    if (base.empty()) {
        errno = ENOENT;
        return "";
    }
    // The game's name becomes one folder name, whatever it holds.
    std::string folderName = game.empty() ? std::string("ox") : game;
    for (char& c : folderName)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (folderName == "." || folderName == "..") folderName = "ox";
    const std::string folder = base + "\\" + folderName;
    // Every missing folder on the way made in one call.
    const int made = SHCreateDirectoryExW(nullptr, windows::Wide(folder).c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        errno = EACCES;
        return "";
    }
    // "<game>-YYYYMMDD-HHMMSS", then "-2", "-3" ... within one second.
    const LocalTime t = GetLocalTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const std::string stem = folder + "\\" + folderName + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string path = stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".bmp";
        // Created exclusively: an existing file is never touched.
        const HANDLE h = CreateFileW(windows::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return path;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            errno = EACCES;
            return "";
        }
    }
    errno = EEXIST;
    return "";
}

}  // namespace platform
