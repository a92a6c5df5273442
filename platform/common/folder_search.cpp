/*
 * Deletes the host file behind an engine path, returning false on failure.
 */
#include "platform/folder_search.h"

#include <cstdio>

#include "platform/system.h"

namespace platform {

bool RemoveFile(const std::string& enginePath) { return std::remove(HostPath(enginePath).c_str()) == 0; }

}  // namespace platform
