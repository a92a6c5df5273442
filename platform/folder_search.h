// Searching a folder for files of one kind, as a converter that packs a
// folder needs it, and removing a file by its engine name.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Names (Shift-JIS, no folder part) of the regular files in the folder at an
// engine path whose names end in `suffix` compared without regard to ASCII
// case (".WAV" finds a.wav and B.Wav), sorted by their bytes so that the
// order never depends on the file system. Empty when the folder cannot be read.
std::vector<std::string> FindFiles(const std::string& engineFolder, const std::string& suffix);
// Removes the file at an engine path; false when there was none to remove.
bool RemoveFile(const std::string& enginePath);

}  // namespace platform
