// Searching a folder for files of one kind (platform/files.h), as a
// converter that packs a folder needs it, and removing a file by its engine name.
#pragma once
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

// Removes the file at an engine path; false when there was none to remove.
bool RemoveFile(const std::string& enginePath);

}  // namespace platform
