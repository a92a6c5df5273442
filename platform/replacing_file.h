// Writing a file so that it is replaced whole or not at all: the bytes go to a
// temporary file in the same folder, which is flushed to the disk and then
// renamed over the old file. A crash, a full disk or any write error before
// Commit leaves the old file as it was (and no temporary file behind).
//
// The temporary is named ".NAME.oxtmp-PID-N" after the file it stands in for.
// A process killed mid-save cannot remove its own, so each new replacement of
// NAME first removes the ones left by processes that are gone, or written
// before NAME was last replaced.
#pragma once
#include <cstddef>
#include <functional>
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
    // Flushes the new contents and gives them the first free name of
    // hostPathFor(1), hostPathFor(2) … hostPathFor(tries) (host paths in the
    // folder of the path given at construction, which is itself never
    // written), replacing no file, not even one made at the same moment by
    // another process. The host path taken, or "" on any error (EEXIST when
    // every name was taken).
    std::string CommitAsNew(const std::function<std::string(int)>& hostPathFor, int tries);

    // The host path being replaced (for messages).
    const std::string& target() const { return target_; }
    // The errno of the first failure, 0 while none (EISDIR for a folder,
    // EINVAL for another file that is not a regular one).
    int error() const { return error_; }

private:
    void Fail(int error);
    bool Flush();
    void Abandon();
    std::string target_, temp_;  // host paths
    int fd_ = -1;
    int error_ = 0;
};

// Moves the file at from to the name to unless that name exists, in one step
// where the file system allows it. False with errno set (EEXIST when taken).
bool MoveWithoutReplacing(const std::string& fromHost, const std::string& toHost);

}  // namespace platform
