// The single-instance lock: a lock on a file named after the lock name (and
// the display) in the user's runtime folder. The running copy listens on a
// local socket; a second copy knocks there, so the first raises its window,
// and then gives up.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/backend.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/sjis.h"

namespace platform {
namespace {

struct InstanceState {
    int lockFd = -1;
    int listenFd = -1;
    bool held = false;   // headless: the in-process lock
    int knocks = 0;      // raise requests received
};
InstanceState I;

std::string RuntimeDir() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    if (d && *d && access(d, W_OK) == 0) return d;
    // The shared /tmp: only a folder that is ours alone, so that nobody else
    // can hold our lock or point its file somewhere else.
    std::string tmp = "/tmp/ox-" + std::to_string(getuid());
    mkdir(tmp.c_str(), 0700);
    struct stat st;
    if (lstat(tmp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return "";
    return tmp;
}

// A file name made from the lock name: '/' and control characters cannot
// appear in a name, everything else is kept.
std::string FileName(const std::string& nameUtf8) {
    std::string out;
    for (unsigned char c : nameUtf8) out += (c == '/' || c < 0x20) ? '_' : static_cast<char>(c);
    if (out.size() > 200) out.resize(200);
    return out;
}

sockaddr_un SocketAddress(const std::string& nameUtf8, socklen_t* len) {
    // An abstract socket: no file to clean up, and no length limit from the
    // runtime folder's path. Named by a hash of the lock name.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : nameUtf8) h = (h ^ c) * 1099511628211ull;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string n = "ox-instance-" + std::to_string(getuid()) + "-" + std::to_string(h);
    std::memcpy(a.sun_path + 1, n.data(), n.size());
    *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n.size());
    return a;
}

}  // namespace

int AcquireInstanceLock(const char* nameSjis) {
    if (IsHeadless()) {
        // Tests run many copies at once: the headless lock is per process;
        // a test makes "another copy" appear with the fault below.
        if (faults::Hit("instance.other")) return 0;
        I.held = true;
        return 1;
    }
    // One instance per display, as the original's lock is one per session:
    // copies on two X servers (parallel test runs) do not see each other.
    std::string name = sjis::ToUtf8(nameSjis);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) display = std::getenv("WAYLAND_DISPLAY");
    if (display && *display) name += std::string("@") + display;
    std::string dir = RuntimeDir();
    if (dir.empty()) return 1;  // no place for a lock: run rather than refuse
    std::string path = dir + "/" + FileName(name) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 1;  // no place for a lock: run rather than refuse
    socklen_t len;
    sockaddr_un addr = SocketAddress(name, &len);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            if (connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
                ssize_t w = write(s, "raise\n", 6);
                (void)w;
            }
            close(s);
        }
        return 0;
    }
    I.lockFd = fd;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(s, 4) == 0) {
        I.listenFd = s;
    } else if (s >= 0) {
        close(s);
    }
    return 1;
}

void ReleaseInstanceLock() {
    I.held = false;
    if (I.listenFd >= 0) close(I.listenFd);
    if (I.lockFd >= 0) close(I.lockFd);  // closing drops the flock
    I.listenFd = I.lockFd = -1;
}

namespace detail {
void PollInstanceKnocks() {
    if (I.listenFd < 0) return;
    int c;
    while ((c = accept4(I.listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        close(c);
        ++I.knocks;
        BringWindowToFront();
    }
}
}  // namespace detail

namespace headless {
int RaiseRequests() { return I.knocks; }
}  // namespace headless

}  // namespace platform
