// What every host's replacing file does alike: the data made durable before
// the host's own move puts it in the target's place.
#include <cerrno>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/replacing_file.h"

namespace platform {

bool ReplacingFile::Flush() {
    if (fd_ < 0) return false;
    // The data reaches the disk before the name does: after a crash the name
    // leads to the old file or to the whole new one.
    if (faults::Hit("file.full")) {
        Fail(ENOSPC);
        return false;
    }
    if (detail::SyncToDisk(fd_) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

}  // namespace platform
