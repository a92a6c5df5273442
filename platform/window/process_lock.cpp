// The single-instance lock where every copy is a program of its own: a page
// (no sockets or threads), and the headless backend, whose tests run many
// copies at once. A test makes "another copy" appear with the fault
// instance.other; nothing knocks.
#include "platform/faults.h"
#include "platform/window/backend.h"

namespace platform::detail {
namespace {

int Acquire(const char*) { return faults::Hit("instance.other") ? 0 : 1; }
void Release() {}
void PollKnocks() {}
int NoRaiseRequests() { return 0; }

}  // namespace

const InstanceLockOps PROCESS_LOCK{
    .acquire = Acquire,
    .release = Release,
    .pollKnocks = PollKnocks,
    .raiseRequests = NoRaiseRequests,
};

}  // namespace platform::detail
