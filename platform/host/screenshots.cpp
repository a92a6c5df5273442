// The player's folders: screenshots in the pictures folder, saves in the data
// home when the game's own folder cannot take them.
#include "platform/screenshots.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/sjis.h"
#include "platform/system.h"

namespace platform {
namespace {

bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// The game's name as one folder name, whatever it holds.
std::string FolderName(const std::string& game) {
    std::string name = game.empty() ? std::string("ox") : game;
    for (char& c : name)
        if (c == '/') c = '_';
    if (name == "." || name == "..") name = "ox";
    return name;
}

// Makes base/<game> if needed (*folder: its path, "" when base is "").
bool GameFolderIn(const std::string& base, const std::string& game, std::string* folder) {
    folder->clear();
    if (base.empty()) {
        errno = ENOENT;
        return false;
    }
    *folder = base + "/" + FolderName(game);
    return MakeFolders(*folder);
}

std::string HomeFolder(const char* below) {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + below : std::string();
}

}  // namespace

std::string ProgramName() {
    std::string host = HostPath(ProgramPath());
    const size_t slash = host.find_last_of('/');
    std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    return name.empty() ? std::string("ox") : name;
}

bool ScreenshotFolder(const std::string& game, std::string* folder) {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    return GameFolderIn(pictures && *pictures ? std::string(pictures) : HomeFolder("/Pictures"), game, folder);
}

std::string ScreenshotPath(const std::string& folder, const LocalTime& t, int n) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string path = folder + "/" + folder.substr(folder.rfind('/') + 1) + "-" + stamp;
    if (n > 1) path += "-" + std::to_string(n);
    return path + ".bmp";
}

bool FolderRefusesWrites(const std::string& hostFolder) {
    if (hostFolder.empty() || ::access(hostFolder.c_str(), W_OK | X_OK) == 0) return false;
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

bool PlayerDataFolder(const std::string& program, std::string* folder) {
    // Only an absolute data home counts, as the base-directory rules say.
    const char* data = std::getenv("XDG_DATA_HOME");
    return GameFolderIn(data && data[0] == '/' ? std::string(data) : HomeFolder("/.local/share"), program, folder);
}

}  // namespace platform
