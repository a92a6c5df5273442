// A file replaced through a temporary file in its folder and a rename.
#include "platform/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/system.h"

namespace platform {
namespace {

constexpr const char* kTempMark = ".oxtmp-";
// Room left in a folder entry's 255 bytes for "." + the mark and the numbers.
constexpr size_t kTempStemMax = 200;

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

std::string NameOf(const std::string& host) { return host.substr(host.rfind('/') + 1); }

// ".NAME.oxtmp-": what every temporary standing in for NAME starts with.
std::string TempPrefix(const std::string& name) {
    return "." + name.substr(0, kTempStemMax) + kTempMark;
}

void SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)detail::SyncToDisk(dir);
        ::close(dir);
    }
}

// "PID-N" and nothing else.
bool IsTempTail(const char* s) {
    bool digits = false;
    for (; *s >= '0' && *s <= '9'; ++s) digits = true;
    if (!digits || *s++ != '-') return false;
    digits = false;
    for (; *s >= '0' && *s <= '9'; ++s) digits = true;
    return digits && *s == 0;
}

// Removes the temporaries for name that no live save holds. A save holds its
// temporary's lock from creation to the rename, and a kill lets go of it, so
// a lock that can be taken marks a temporary nobody will finish (whatever
// became of the process number in its name).
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = TempPrefix(name);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (std::string_view(e->d_name).substr(0, prefix.size()) != prefix) continue;
        if (!IsTempTail(e->d_name + prefix.size())) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// Creates and locks a new temporary for target's name; -1 with errno set.
int MakeTemporary(const std::string& folder, const std::string& name, std::string* path) {
    static std::atomic<unsigned> counter{0};
    const std::string base = (folder == "/" ? "" : folder) + "/" + TempPrefix(name) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = base + std::to_string(++counter);
        // Made with the mode any new file gets (the process's umask applies).
        const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Between the create and the lock another save may have taken it for
        // stale and removed it: then the name no longer leads here.
        struct stat mine, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 && ::stat(path->c_str(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (faults::Hit("file.renameat2")) {
        errno = EINVAL;
    } else {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    }
#endif
    // A file system without the one-step move: a new link cannot replace
    // anything either.
    if (faults::Hit("file.link")) {
        errno = EPERM;
    } else {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
    }
    // Nor links (a FAT stick, a page's memory files): the name is claimed
    // exclusively and the whole file renamed over the claim at once.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

ReplacingFile::ReplacingFile(const std::string& enginePath) {
    target_ = HostPath(enginePath);
    if (target_.empty()) {
        error_ = ENOENT;
        return;
    }
    // A link stays a link: what it leads to is replaced.
    struct stat st;
    int mode = -1;  // the old file's, when there is one
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(target_.c_str(), nullptr);
        if (real) {
            target_ = real;
            std::free(real);
        }
    }
    if (::stat(target_.c_str(), &st) == 0) {
        // A folder or a device is not replaced.
        if (!S_ISREG(st.st_mode)) {
            error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return;
        }
        mode = static_cast<int>(st.st_mode & 07777);
    }
    const std::string folder = FolderOf(target_);
    const std::string name = NameOf(target_);
    RemoveStaleTemporaries(folder, name);
    fd_ = MakeTemporary(folder, name, &temp_);
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        return;
    }
    if (mode >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) Fail(errno);
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    // The temporary goes before its lock does, so no other save sees it free.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool ReplacingFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0) return false;
    if (faults::Hit("file.full")) {
        Fail(ENOSPC);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!Flush()) return false;
    // Renamed while still open and locked: until the name is the target's,
    // no other save takes the temporary for stale.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    temp_.clear();
    ::close(fd_);  // the data is on the disk already
    fd_ = -1;
    // The rename itself is made durable through the folder.
    SyncFolder(FolderOf(target_));
    return true;
}

std::string ReplacingFile::CommitAsNew(const std::function<std::string(int)>& hostPathFor, int tries) {
    if (!Flush()) return std::string();
    for (int n = 1; n <= tries; ++n) {
        const std::string to = hostPathFor(n);
        if (MoveWithoutReplacing(temp_, to)) {
            temp_.clear();
            ::close(fd_);
            fd_ = -1;
            SyncFolder(FolderOf(to));
            return to;
        }
        if (errno != EEXIST) break;
    }
    Fail(errno);
    return std::string();
}

}  // namespace platform
