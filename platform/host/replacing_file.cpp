// A file replaced through a temporary file in its folder and a rename.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/system.h"

namespace platform {
namespace {

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

// Mode bits a new file gets from open(…, 0666) under the process's umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& enginePath) {
    target_ = HostPath(enginePath);
    if (target_.empty()) return;
    // A link stays a link: what it leads to is replaced.
    struct stat st;
    mode_t mode = NewFileMode();
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(target_.c_str(), nullptr);
        if (real) {
            target_ = real;
            std::free(real);
        }
    }
    if (::stat(target_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return;  // a folder or a device is not replaced
        mode = st.st_mode & 07777;
    }
    const std::string folder = FolderOf(target_);
    const std::string name = target_.substr(target_.rfind('/') + 1);
    std::vector<char> templ;
    const std::string t = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    templ.assign(t.begin(), t.end());
    templ.push_back('\0');
    fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd_ < 0) return;
    temp_ = templ.data();
    if (::fchmod(fd_, mode) != 0) Abandon();
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool ReplacingFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0) return false;
    if (faults::Hit("file.full")) {
        errno = ENOSPC;
        Abandon();
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Abandon();
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) return false;
    // The data reaches the disk before the name does: after a crash the name
    // leads to the old file or to the whole new one.
    if (faults::Hit("file.full") || detail::SyncToDisk(fd_) != 0) {
        Abandon();
        return false;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        Abandon();
        return false;
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return false;
    }
    temp_.clear();
    // The rename itself is made durable through the folder.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)detail::SyncToDisk(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace platform
