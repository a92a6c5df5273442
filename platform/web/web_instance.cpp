// The single-instance lock in the web build: each page is a program of its
// own, so the lock is always had (no sockets or threads in a page). The
// headless backend keeps its per-process lock for the tests.
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {

int AcquireInstanceLock(const char*) {
    if (IsHeadless() && faults::Hit("instance.other")) return 0;
    return 1;
}

void ReleaseInstanceLock() {}

namespace detail {
void PollInstanceKnocks() {}
}  // namespace detail

namespace headless {
int RaiseRequests() { return 0; }
}  // namespace headless

}  // namespace platform
