// Opening outside files for reading, and the folder search over the host's
// directory listing.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/faults.h"
#include "platform/sjis.h"
#include "platform/system.h"

namespace platform {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

FILE* Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return nullptr;
}

}  // namespace

FILE* OpenHostForReading(const std::string& hostPath, uint64_t* size, std::string* why) {
    if (hostPath.empty()) return Refuse(why, "missing");
    // A file that became unreadable (its permission taken away, its medium gone).
    if (faults::Hit("file.read")) {
        errno = EACCES;
        return Refuse(why, std::string("cannot be opened (") + std::strerror(EACCES) + ")");
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    // O_NOCTTY: a terminal named as a file must not become ours.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return Refuse(why, "missing");
        return Refuse(why, std::string("cannot be opened (") + std::strerror(e) + ")");
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return Refuse(why, std::string("cannot be opened (") + std::strerror(e) + ")");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refuse(why, std::string("not a regular file (") + KindOf(st.st_mode) + ")");
    }
    // Reads of a regular file never wait anyway; the flag is cleared so that
    // the stream behaves as any other.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int e = errno;
        ::close(fd);
        return Refuse(why, std::string("cannot be opened (") + std::strerror(e) + ")");
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return f;
}

FILE* OpenForReading(const std::string& enginePath, uint64_t* size, std::string* why) {
    return OpenHostForReading(enginePath.empty() ? std::string() : HostPath(enginePath), size, why);
}

std::vector<std::string> FindFiles(const std::string& engineFolder, const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    std::string host;
    if (!engineFolder.empty()) host = HostPath(engineFolder);
    if (host.empty()) host.assign(1, '.');
    DIR* d = opendir(host.c_str());
    if (!d) return names;
    std::vector<std::string> exts;
    for (const std::string& x : extensions) exts.push_back(sjis::ToUtf8(x));
    auto endsInOne = [&exts](const std::string& name) {
        for (const std::string& ext : exts)
            if (name.size() >= ext.size() && strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0)
                return true;
        return false;
    };
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!endsInOne(name)) continue;
        struct stat st;
        std::string full = host;
        if (full.back() != '/') full += '/';
        full += name;
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(sjis::FromHostName(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFile(const std::string& enginePath) { return std::remove(HostPath(enginePath).c_str()) == 0; }

}  // namespace platform
