// Claiming a screenshot file: a new name each time, never an existing file.
#include "platform/screenshots.h"

#include <fcntl.h>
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
    return true;
}

}  // namespace

std::string ProgramName() {
    std::string host = HostPath(ProgramPath());
    const size_t slash = host.find_last_of('/');
    std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    return name.empty() ? std::string("ox") : name;
}

std::string ClaimScreenshotFile(const std::string& game) {
    std::string base;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures) {
        base = pictures;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/Pictures";
    } else {
        errno = ENOENT;
        return "";
    }
    // The game's name becomes one folder name, whatever it holds.
    std::string folderName = game.empty() ? std::string("ox") : game;
    for (char& c : folderName)
        if (c == '/') c = '_';
    if (folderName == "." || folderName == "..") folderName = "ox";
    const std::string folder = base + "/" + folderName;
    if (!MakeFolders(folder)) return "";
    const LocalTime t = GetLocalTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    for (int n = 1; n < 1000; ++n) {
        std::string path = folder + "/" + folderName + "-" + stamp;
        if (n > 1) path += "-" + std::to_string(n);
        path += ".bmp";
        // Created exclusively: an existing file is never touched.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return "";
    }
    errno = EEXIST;
    return "";
}

}  // namespace platform
