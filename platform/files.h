// Outside files: opening a file that a game names for reading (pictures,
// packs, WAVE files, songs, value files, the data-folder file), the one line
// a reader says on standard error when it cannot use one, and the folder
// search of the converters.
//
// Every reader of outside files opens them with OpenForReading: the open
// never blocks (a FIFO would hold the game at start-up for ever), anything
// that is not a regular file (a FIFO, a device such as /dev/zero, a folder,
// a socket) is refused before a byte is read, and the size a reader checks
// its limits against is the file's own, taken from the open descriptor.
//
// The error line, one per failed load, beside the error box (which keeps its
// own text):
//   ox: <host path>: <reason>
// where the host path is the file as it was looked for (UTF-8, '/'
// separators) and the reason is lower-case English without a full stop, for
// example "missing", "not a regular file (a FIFO)", "truncated at byte 1234
// (the pixel data needs 4096 bytes)", "truncated PNG (end of stream)", "too large
// (70000 x 1 pixels; at most 16384 on a side)", "out of memory".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Opens the file at an engine path (see HostPath) for binary reading without
// blocking. Returns the stream at the file's start and, in *size, its bytes;
// nullptr when it is missing, cannot be opened or is not a regular file, with
// the reason in *why ("missing", "not a regular file (a FIFO)", "cannot be
// opened (Permission denied)"). The fault "file.read" refuses it (EACCES).
FILE* OpenForReading(const std::string& enginePath, uint64_t* size = nullptr, std::string* why = nullptr);
// The same for a host path (UTF-8, '/' separators), used as it is.
FILE* OpenHostForReading(const std::string& hostPath, uint64_t* size = nullptr, std::string* why = nullptr);

// Writes the error line "ox: <host path of enginePath>: <reason>" to
// standard error; "ox: <reason>" when there is no path (no pack set).
void ReportFileProblem(const std::string& enginePath, const std::string& reason);
// The same for a host path.
void ReportHostFileProblem(const std::string& hostPath, const std::string& reason);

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
