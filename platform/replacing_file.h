// Writing a file so that it is replaced whole or not at all: the bytes go to a
// temporary file in the same folder, which is flushed to the disk and then
// renamed over the old file. A crash, a full disk or any write error before
// Commit leaves the old file as it was (and no temporary file behind).
#pragma once
#include <cstddef>
#include <string>

namespace platform {

class ReplacingFile {
public:
    // Starts replacing the file at enginePath (Shift-JIS, '\' or '/'
    // separators). When the file is a symbolic link, the file it leads to is
    // replaced. ok() is false when the temporary file cannot be made.
    explicit ReplacingFile(const std::string& enginePath);
    // Without a successful Commit the temporary file is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False once anything went wrong (every later call then does nothing).
    bool ok() const { return fd_ >= 0; }
    // Appends bytes; false on an error (the disk full: ENOSPC), which
    // abandons the replacement.
    bool Write(const void* data, size_t bytes);
    // Flushes the new contents to the disk and puts them in the old file's
    // place. False (the old file untouched) on any error.
    bool Commit();

private:
    void Abandon();
    std::string target_, temp_;  // host paths
    int fd_ = -1;
};

}  // namespace platform
