// The pack tool: one command set per pack kind (images, sounds), each kind in
// its own oxpack_<kind>.cpp. The packs have no header, so a kind is told from
// another by how far its entries cover the file.
#pragma once
#include <cstdint>
#include <string>

namespace oxpack {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;  // a damaged pack, an entry not found, a build that failed
constexpr int kUsage = 2;   // a bad command line, or a kind this build cannot handle

struct Kind {
    const char* name;     // the build command and the list/extract option: "images", "sounds"
    const char* files;    // what the folder holds: "BMP pictures", "WAVE files"
    // Builds pack from the folder's files (appending when asked); an exit status.
    int (*build)(const std::string& pack, const std::string& folder, bool append);
    // Bytes from the start of the pack covered by whole entries of this kind,
    // and the file's size; false when the pack cannot be opened. nullptr: the
    // kind cannot read packs in this build.
    bool (*cover)(const std::string& pack, uint64_t* covered, uint64_t* size);
    // One line per entry and the totals, or the damage; an exit status.
    int (*list)(const std::string& pack);
    // Writes the first entry named name (any case) to the file out; an exit status.
    int (*extract)(const std::string& pack, const std::string& name, const std::string& out);
};

extern const Kind kImages;
extern const Kind kSounds;

// An entry name (Shift-JIS) for the terminal: UTF-8, with control bytes and
// bytes that do not decode shown as \xNN, so that a damaged name cannot
// steer the terminal.
std::string Printable(const std::string& sjisName);
// "oxpack: " + the text on standard error; returns status.
int Report(int status, const std::string& text);

}  // namespace oxpack
