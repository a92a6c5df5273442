// The single-instance lock: a lock on a file named after the lock name (and
// the display) in the user's runtime folder. The running copy listens on a
// local socket; a second copy knocks there, so the first raises its window,
// and then gives up. A knock wakes a first copy that sleeps in its message
// wait (inactive, not running frames).
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/desktop/instance_lock.h"
#include "platform/sjis.h"

namespace platform {
namespace {

// Waits for knocks while the program may be asleep in its message wait:
// takes each connection and wakes the wait; the main thread raises the
// window when it next looks at its queue.
struct KnockWatcher {
    std::thread thread;
    int stopFd = -1;               // an eventfd: written to end the thread
    std::atomic<int> pending{0};   // knocks taken, not yet seen by the main thread
    ~KnockWatcher() { Stop(); }
    void Start(int listenFd, void (*wake)());
    void Stop();
};

struct InstanceState {
    int lockFd = -1;
    int listenFd = -1;
    int knocks = 0;      // raise requests received
    KnockWatcher watcher;
};
InstanceState INSTANCE;

// Takes every connection waiting on the listening socket; the count.
int AcceptKnocks(int listenFd) {
    int n = 0, c;
    while ((c = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        close(c);
        ++n;
    }
    return n;
}

void KnockWatcher::Start(int listenFd, void (*wake)()) {
    if (thread.joinable() || !wake) return;
    stopFd = eventfd(0, EFD_CLOEXEC);
    if (stopFd < 0) return;
    thread = std::thread([this, listenFd, wake] {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;  // nothing more to watch with
            }
            if (fds[1].revents) return;
            if (int n = AcceptKnocks(listenFd)) {
                pending += n;
                wake();
            }
        }
    });
}

void KnockWatcher::Stop() {
    if (!thread.joinable()) return;
    uint64_t one = 1;
    ssize_t w = write(stopFd, &one, sizeof one);
    (void)w;
    thread.join();
    close(stopFd);
    stopFd = -1;
}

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

sockaddr_un SocketAddress(const std::string& lockPath, socklen_t* len) {
    // An abstract socket: no file to clean up, and no length limit from the
    // runtime folder's path. Named by a hash of the lock file's path, so that
    // sessions with runtime folders of their own never knock on each other.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : lockPath) h = (h ^ c) * 1099511628211ull;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string n = "ox-instance-" + std::to_string(getuid()) + "-" + std::to_string(h);
    std::memcpy(a.sun_path + 1, n.data(), n.size());
    *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n.size());
    return a;
}

int Acquire(const char* nameSjis) {
    // One instance per display, as a Windows named lock is one per session:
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
    sockaddr_un addr = SocketAddress(path, &len);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            if (connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
                // The first copy may close before reading: no SIGPIPE for that.
                ssize_t w = send(s, "raise\n", 6, MSG_NOSIGNAL);
                (void)w;
            }
            close(s);
        }
        return 0;
    }
    INSTANCE.lockFd = fd;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(s, 4) == 0) {
        INSTANCE.listenFd = s;
        INSTANCE.watcher.Start(s, detail::Ops().wake);
    } else if (s >= 0) {
        close(s);
    }
    return 1;
}

void Release() {
    INSTANCE.watcher.Stop();  // before its socket closes
    if (INSTANCE.listenFd >= 0) close(INSTANCE.listenFd);
    if (INSTANCE.lockFd >= 0) close(INSTANCE.lockFd);  // closing drops the flock
    INSTANCE.listenFd = INSTANCE.lockFd = -1;
}

void PollKnocks() {
    if (INSTANCE.listenFd < 0) return;
    int n = INSTANCE.watcher.pending.exchange(0) + AcceptKnocks(INSTANCE.listenFd);
    if (n == 0) return;
    INSTANCE.knocks += n;
    BringWindowToFront();
}

int RaiseRequests() { return INSTANCE.knocks; }

}  // namespace

namespace desktop {
const detail::InstanceLockOps INSTANCE_LOCK{
    .acquire = Acquire,
    .release = Release,
    .pollKnocks = PollKnocks,
    .raiseRequests = RaiseRequests,
};
}  // namespace desktop

}  // namespace platform
