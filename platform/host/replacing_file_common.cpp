// What every host's replacing file does alike: a failure abandons the
// temporary, and the data is made durable before the host's own move puts it
// in the target's place.
#include <cerrno>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/replacing_file.h"

namespace platform {

// The first failure is the one reported; the temporary goes at once.
void ReplacingFile::Fail(int error) {
    if (error_ == 0) error_ = error;
    Abandon();
}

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
