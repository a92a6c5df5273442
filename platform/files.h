// Folder search: the files of one folder whose names end in an extension,
// as the engine's converters look for "*.BMP" and "*.WAV".
#pragma once
#include <string>
#include <vector>

namespace platform {

// Names (Shift-JIS, no folder part) of the regular files in the folder at
// engineFolder (Shift-JIS, '\' or '/' separators; "" is the working folder)
// whose names end in extension (".BMP"), compared without regard to ASCII case
// as Windows file names are. Sorted in byte order, so the same folder
// always gives the same sequence. Empty when the folder cannot be read.
std::vector<std::string> FindFiles(const std::string& engineFolder, const std::string& extension);
// The same for names ending in any of the extensions ({".BMP", ".PNG"}), all
// in one byte-ordered list.
std::vector<std::string> FindFiles(const std::string& engineFolder, const std::vector<std::string>& extensions);

// Removes the file at an engine path; false when there was none to remove.
bool RemoveFile(const std::string& enginePath);

}  // namespace platform
