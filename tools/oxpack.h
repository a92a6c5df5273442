// The pack tool: one command set per pack kind (images, sounds), each kind in
// its own oxpack_<kind>.cpp. The packs have no header, so a kind is told from
// another by how far its entries cover the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace oxpack {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;  // a damaged pack, an entry not found, a build that failed
constexpr int kUsage = 2;   // a bad command line

struct Kind {
    const char* name;     // the build command and the list/extract option: "images", "sounds"
    const char* files;    // what the folder holds: "BMP pictures", "WAVE files"
    // Builds pack from the folder's files (appending when asked); an exit status.
    int (*build)(const std::string& pack, const std::string& folder, bool append);
    // Bytes from the start of the pack covered by whole entries of this kind,
    // how many entries those are, and the file's size; false when the pack
    // cannot be opened.
    bool (*cover)(const std::string& pack, uint64_t* covered, uint64_t* entries, uint64_t* size);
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
// Terminal columns of UTF-8 text: wide East Asian characters take two.
size_t DisplayWidth(const std::string& utf8);
// utf8 followed by spaces up to width columns (as %-*s would pad bytes).
std::string Column(const std::string& utf8, size_t width);
// A note for the listing when no game can ask for an entry of this name
// (games' names are upper-cased before the comparison, the loader refuses
// names longer than `longest` bytes, and the empty one unless emptyAskable;
// no game's text holds a character outside code page 932):
// "  (no game can ask for this name: ...)", or "" for a name a game can use.
std::string UnaskableNote(const std::string& sjisName, size_t longest, bool emptyAskable);

// Where a build works. The converters work beside "the program": the folder
// is made the program's, so entry names are the bare file names, and the pack
// is built beside itself under a temporary name that takes the pack's place
// only when every file went in, so that a failed build leaves it as it was.
struct BuildSite {
    std::filesystem::path pack;       // absolute
    std::filesystem::path work;       // the temporary pack beside it
    std::string engineFolder;         // the folder in engine form, with its '\\'
    std::string engineWork;           // work relative to the folder, in engine form
    std::vector<std::string> files;   // the folder's files of the kind (FindFiles)
    uint64_t before = 0;              // bytes of the pack copied for --append
};
// Checks the command line's folder and pack and finds the folder's files that
// end in one of the extensions ({".WAV"}; `files` and `pattern` name them in
// messages); refuses a pack that is (or would become) one of those files, and
// files whose names the engine's Shift-JIS names cannot carry (no game could
// ask for them). kOk, or the status after reporting what is wrong.
int PrepareBuild(const std::string& packArg, const std::string& folderArg, const std::vector<std::string>& extensions,
                 const std::string& files, const std::string& pattern, BuildSite* site);
// Makes the folder the program's and starts the temporary pack: empty, or a
// copy of the pack for --append. An exit status; a temporary pack that cannot
// be made is reported with the system's reason, and a failed copy leaves none.
int StartWork(const std::string& packArg, bool append, BuildSite* site);
// Puts the temporary pack in the pack's place; an exit status.
int FinishWork(const std::string& packArg, const BuildSite& site);
// Drops the temporary pack after a failed build; returns status.
int DropWork(int status, const BuildSite& site);
// The size of a file, 0 when it has none.
uint64_t FileSize(const std::string& path);

// Every name the tool takes and prints is UTF-8 text; these carry it to and
// from the host's file calls (Windows' narrow calls would read it in the ANSI
// code page, so a folder named 画像 would not be found there).
// A UTF-8 host path as std::filesystem takes it.
std::filesystem::path FsPath(const std::string& utf8);
// A std::filesystem path as UTF-8 text.
std::string Utf8(const std::filesystem::path& path);
// Opens a host path (UTF-8) for binary writing, emptying the file; nullptr
// with errno set when it cannot.
FILE* CreateHostFile(const std::string& utf8);

}  // namespace oxpack
