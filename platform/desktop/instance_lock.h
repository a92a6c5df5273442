// The desktop single-instance lock (a file lock and a local socket), which
// the sdl backend's table points at.
#pragma once
#include "platform/window/backend.h"

namespace platform::desktop {

extern const detail::InstanceLockOps INSTANCE_LOCK;

}  // namespace platform::desktop
