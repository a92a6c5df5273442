// The single-instance lock the sdl backend's table points at, on Windows: a
// named mutex whose first holder comes forward when a second copy starts
// (named_lock.cpp holds the Windows side).
#include "platform/desktop/instance_lock.h"
#include "platform/sjis.h"
#include "platform/windows/named_lock.h"

namespace platform::desktop {

const detail::InstanceLockOps INSTANCE_LOCK{
    .acquire = [](const char* nameSjis) {
        return windows::AcquireNamedLock(sjis::ToUtf8(nameSjis), detail::Ops().wake);
    },
    .release = windows::ReleaseNamedLock,
    .pollKnocks = [] {
        if (windows::TakeKnocks() > 0) BringWindowToFront();
    },
    .raiseRequests = windows::KnocksTaken,
};

}  // namespace platform::desktop
