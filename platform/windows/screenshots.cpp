// The player's folders on Windows: screenshots in the Pictures known folder,
// saves in the roaming application data folder (%APPDATA%\<game>\) when the
// game's own folder cannot take them (a game installed under Program Files).
#include "platform/screenshots.h"

#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

// The game's name as one folder name, whatever it holds.
std::string FolderName(const std::string& game) {
    std::string name = game.empty() ? std::string("ox") : game;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (name == "." || name == "..") name = "ox";
    return name;
}

// Makes base\<game> if needed (*folder: its path, "" when base is "").
bool GameFolderIn(const std::string& base, const std::string& game, std::string* folder) {
    folder->clear();
    if (base.empty()) {
        errno = ENOENT;
        return false;
    }
    *folder = base + (base.back() == '\\' ? "" : "\\") + FolderName(game);
    // Every missing folder on the way made in one call.
    const int made = SHCreateDirectoryExW(nullptr, windows::Wide(*folder).c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
        errno = windows::ErrnoOf(static_cast<unsigned long>(made));
        return false;
    }
    const DWORD attrs = GetFileAttributesW(windows::Wide(*folder).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace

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

bool ScreenshotFolder(const std::string& game, std::string* folder) {
    return GameFolderIn(windows::KnownFolder("pictures"), game, folder);
}

std::string ScreenshotPath(const std::string& folder, const LocalTime& t, int n) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string path = folder + "\\" + folder.substr(folder.find_last_of("\\/") + 1) + "-" + stamp;
    if (n > 1) path += "-" + std::to_string(n);
    return path + ".bmp";
}

bool FolderRefusesWrites(const std::string& hostFolder) {
    if (hostFolder.empty()) return false;
    // Windows' permissions are lists that no attribute tells: the one sure
    // answer is a file made there, gone again as its handle closes.
    std::string folder = hostFolder;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe = folder + ".oxprobe-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(++counter);
        const HANDLE h = CreateFileW(windows::Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return false;
        }
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
        if (e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT) {
            errno = windows::ErrnoOf(e);
            return true;
        }
        return false;  // a missing folder, or some other trouble the save itself will tell
    }
    return false;
}

bool PlayerDataFolder(const std::string& program, std::string* folder) {
    std::string appData = windows::KnownFolder("appdata");
    if (appData.empty())
        if (const char* env = std::getenv("APPDATA"); env && *env) appData = env;
    return GameFolderIn(appData, program, folder);
}

}  // namespace platform
