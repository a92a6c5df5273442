// The single-instance lock in the web build: each page is a program of its
// own, so the lock is always had (no sockets or threads in a page). The
// headless backend keeps its per-process lock for the tests.
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {
namespace {
bool HELD = false;  // the lock is taken
}  // namespace

int AcquireInstanceLock(const char*) {
    if (IsHeadless() && faults::Hit("instance.other")) return 0;
    HELD = true;
    return 1;
}

void ReleaseInstanceLock() { HELD = false; }

namespace detail {
void PollInstanceKnocks() { (void)HELD; }
}  // namespace detail

namespace headless {
int RaiseRequests() { return 0; }
}  // namespace headless

}  // namespace platform
