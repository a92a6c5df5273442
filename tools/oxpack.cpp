// oxpack: builds, lists and extracts the engine's pack files.
//   oxpack images PACK FOLDER [--append]
//   oxpack sounds PACK FOLDER [--append]
//   oxpack list [--images|--sounds] PACK
//   oxpack extract [--images|--sounds] PACK NAME OUT
#include "tools/oxpack.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/system.h"
#ifdef _WIN32
#include "platform/windows/wide.h"
#endif

namespace oxpack {

// Walks the bytes and tries a lead byte together with its successor first. When that pair does not
// decode, only the lead byte is used up, through the single-byte branches below, and the next byte
// is then judged by itself.
std::string Printable(const std::string& sjisName) {
    std::string out;
    for (size_t i = 0; i < sjisName.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(sjisName[i]);
        // A lead byte that ends the name has no partner and is shown as a single byte.
        bool pair = platform::sjis::IsLeadByte(c) && i + 1 < sjisName.size();
        if (pair) {
            std::string two = sjisName.substr(i, 2);
            std::string utf8 = platform::sjis::ToUtf8(two);
            if (utf8 != "\xEF\xBF\xBD") {  // U+FFFD: the pair does not decode
                out += utf8;
                // Skips the trail byte. A Shift-JIS trail byte can be 0x5C, which would otherwise
                // come out as a doubled backslash.
                ++i;
                continue;
            }
        }
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else if (c == '\\') {
            // Doubled so that a backslash in the name cannot be taken for the start of a \xNN
            // escape.
            out += "\\\\";
        } else if (c >= 0xA1 && c <= 0xDF) {
            out += platform::sjis::ToUtf8(std::string(1, static_cast<char>(c)));  // half-width kana
        } else {
            char hex[5];
            // Four characters and the NUL, for example \x1B for an escape byte, fill hex exactly.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

int Report(int status, const std::string& text) {
    std::fprintf(stderr, "oxpack: %s\n", text.c_str());
    return status;
}

namespace {

// Two columns for the wide and full-width ranges of East Asian scripts,
// one for everything else.
size_t Columns(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || c == 0x2329 || c == 0x232A ||
                      (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) ||
                      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x2FFFD) ||
                      (c >= 0x30000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

}  // namespace

size_t DisplayWidth(const std::string& utf8) {
    size_t width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        size_t k = 1;
        for (; k < length && i + k < utf8.size(); ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        width += Columns(c);
        i += k;
    }
    return width;
}

std::string Column(const std::string& utf8, size_t width) {
    const size_t used = DisplayWidth(utf8);
    return used >= width ? utf8 : utf8 + std::string(width - used, ' ');
}

std::string UnaskableNote(const std::string& sjisName, size_t longest, bool emptyAskable) {
    std::string why;
    if (sjisName.empty()) {
        if (!emptyAskable) why = "it is empty";
    } else if (platform::sjis::Upper(sjisName) != sjisName) {
        why = "it has lower-case letters";
    } else if (sjisName.size() > longest) {
        why = "it is longer than " + std::to_string(longest) + " bytes";
    } else {
        // Lead bytes 0x85 and 0x86 start no character of code page 932: such a
        // name holds a host character in an escape unit, which no game's
        // Shift-JIS text holds.
        for (size_t i = 0; i < sjisName.size() && why.empty(); ++i) {
            const unsigned char c = static_cast<unsigned char>(sjisName[i]);
            if (c == 0x85 || c == 0x86) why = "it holds a character outside code page 932";
            else if (platform::sjis::IsLeadByte(c)) ++i;
        }
    }
    return why.empty() ? why : "  (no game can ask for this name: " + why + ")";
}

namespace {

namespace fs = std::filesystem;

constexpr size_t kEnginePathLimit = 255;  // bytes of an engine path, its NUL not counted

// A host path in the engine's Shift-JIS '\' form; false when the engine's
// file names cannot carry it (characters outside code page 932, too long).
bool EngineForm(const fs::path& host, std::string* engine, std::string* why) {
    std::string utf8 = Utf8(host);
    std::string sjis = platform::sjis::FromUtf8(utf8);
    if (platform::sjis::ToUtf8(sjis) != utf8) {
        *why = "has characters the engine's file names cannot carry";
        return false;
    }
    for (char& c : sjis)
        if (c == '/') c = '\\';
    if (sjis.size() > kEnginePathLimit) {
        *why = "is longer than the engine's " + std::to_string(kEnginePathLimit) + "-byte paths";
        return false;
    }
    *engine = sjis;
    return true;
}

}  // namespace

uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(FsPath(path), ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

fs::path FsPath(const std::string& utf8) {
#ifdef _WIN32
    return fs::path(platform::windows::Wide(utf8));
#else
    return fs::path(utf8);
#endif
}

std::string Utf8(const fs::path& path) {
#ifdef _WIN32
    return platform::windows::Utf8(path.native());
#else
    return path.string();
#endif
}

FILE* CreateHostFile(const std::string& utf8) {
#ifdef _WIN32
    return _wfopen(platform::windows::Wide(utf8).c_str(), L"wb");
#else
    return std::fopen(utf8.c_str(), "wb");
#endif
}

int PrepareBuild(const std::string& packArg, const std::string& folderArg, const std::vector<std::string>& extensions,
                 const std::string& files, const std::string& pattern, BuildSite* site) {
    std::error_code ec;
    const fs::path folder = fs::absolute(FsPath(folderArg), ec).lexically_normal();
    if (ec || !fs::is_directory(folder, ec)) return Report(kFailed, folderArg + ": not a folder");
    site->pack = fs::absolute(FsPath(packArg), ec).lexically_normal();
    if (ec || site->pack.filename().empty()) return Report(kFailed, packArg + ": not a file name");
    if (fs::is_directory(site->pack, ec)) return Report(kFailed, packArg + ": is a folder");
    site->work = site->pack;
    site->work += ".oxpack-part";
    std::string why;
    if (!EngineForm(folder / "", &site->engineFolder, &why)) return Report(kFailed, folderArg + ": " + why);
    if (!EngineForm(site->work.lexically_relative(folder), &site->engineWork, &why))
        return Report(kFailed, packArg + ": " + why);
    if (site->engineFolder.size() + site->engineWork.size() > kEnginePathLimit)
        return Report(kFailed, packArg + ": is too far from " + folderArg + " for the engine's 255-byte paths");
    site->files = platform::FindFiles(site->engineFolder, extensions);
    if (site->files.empty())
        return Report(kFailed, folderArg + ": no " + files + " (" + pattern + "); " + packArg + " not written");
    // The pack takes its place only once its files are read; in the folder
    // under a name of theirs it would replace one of them, and the next build
    // would take it for one.
    const std::string packName = Utf8(site->pack.filename());
    bool among = false;
    if (fs::equivalent(site->pack.parent_path(), folder, ec))
        for (const std::string& extension : extensions)
            among = among || (packName.size() >= extension.size() &&
                              strcasecmp(packName.c_str() + packName.size() - extension.size(), extension.c_str()) == 0);
    for (const std::string& file : site->files)
        among = among || fs::equivalent(folder / FsPath(platform::sjis::ToHostName(file)), site->pack, ec);
    if (among)
        return Report(kFailed, packArg + ": lies among the " + files + " of " + folderArg + " (" + pattern +
                                   "); not written");
    // A name outside code page 932 would be stored in an escape unit that no
    // game's name can hold.
    bool refused = false;
    for (const std::string& file : site->files) {
        std::string engine;
        if (!EngineForm(FsPath(platform::sjis::ToHostName(file)), &engine, &why)) {
            Report(kFailed, platform::sjis::ToUtf8(file) + ": " + why);
            refused = true;
        }
    }
    if (refused) return Report(kFailed, packArg + " not written");
    return kOk;
}

int StartWork(const std::string& packArg, bool append, BuildSite* site) {
    platform::SetProgramPathForTest(site->engineFolder + "oxpack");
    std::error_code ec;
    fs::remove(site->work, ec);
    site->before = 0;
    if (append && fs::exists(site->pack, ec)) {
        if (!fs::copy_file(site->pack, site->work, ec))
            return DropWork(Report(kFailed, packArg + ": cannot be copied: " + ec.message()), *site);
        site->before = FileSize(Utf8(site->work));
        return kOk;
    }
    // The converters pass over a pack they cannot open: the reason is found
    // here, before any file is read.
    FILE* f = CreateHostFile(Utf8(site->work));
    if (!f) return Report(kFailed, packArg + ": cannot be written: " + std::strerror(errno));
    std::fclose(f);
    return kOk;
}

int FinishWork(const std::string& packArg, const BuildSite& site) {
    std::error_code ec;
    fs::rename(site.work, site.pack, ec);
    return ec ? DropWork(Report(kFailed, packArg + ": cannot be written: " + ec.message()), site) : kOk;
}

// Uses its own error code and ignores it, so the status of the first failure is what reaches the
// caller.
int DropWork(int status, const BuildSite& site) {
    std::error_code ec;
    fs::remove(site.work, ec);
    return status;
}

}  // namespace oxpack

namespace {

using oxpack::Kind;

// The order matters to Detect: on a full tie the earlier kind is kept, so an empty pack, which
// both kinds cover with no entries, counts as images.
const Kind* const kKinds[] = {&oxpack::kImages, &oxpack::kSounds};

const char kUsageText[] =
    "usage: oxpack COMMAND ...\n"
    "  oxpack images PACK FOLDER [--append]   build an image pack from FOLDER's *.bmp, *.png\n"
    "  oxpack sounds PACK FOLDER [--append]   build a sound pack from FOLDER's *.wav\n"
    "  oxpack list [--images|--sounds] PACK   one line per entry, then the totals\n"
    "  oxpack extract [--images|--sounds] PACK NAME OUT\n"
    "                                         write entry NAME to the file OUT\n"
    "  oxpack COMMAND --help                  help on one command\n"
    "Exit status: 0 done, 1 failed (damaged pack, missing entry, unreadable file),\n"
    "2 bad command line.\n";

const char kBuildHelp[] =
    "usage: oxpack %s PACK FOLDER [--append]\n"
    "Builds PACK from the %s in FOLDER (the files directly in it whose names end\n"
    "in %s in any case), in byte order of their names, with the engine's own\n"
    "converter. Entry names are the file names in upper case. PACK is written\n"
    "anew unless --append is given, which adds the entries after those it holds\n"
    "(an equal name then occurs twice and the first one is the one loaded); a\n"
    "damaged PACK is not appended to. PACK may not be one of FOLDER's files, and\n"
    "every file name must be one the engine's code page 932 names can carry.\n"
    "A build that fails leaves PACK as it was.\n";

const char kListHelp[] =
    "usage: oxpack list [--images|--sounds] PACK\n"
    "Prints each entry's index, byte offset, name, size and format, one line\n"
    "each, then the totals. The kind of pack is found from its contents unless\n"
    "--images or --sounds is given. An entry whose name no game can ask for\n"
    "(lower-case letters, too long, a character outside code page 932, or\n"
    "empty in an image pack) is marked. A damaged pack is reported with the\n"
    "entry's index, its byte offset and what is wrong, and the exit status is 1.\n";

const char kExtractHelp[] =
    "usage: oxpack extract [--images|--sounds] PACK NAME OUT\n"
    "Writes the first entry named NAME (any case, no folder) to the file OUT:\n"
    "an image as a 24-bit BMP picture (each 5-bit channel scaled to 8 bits, as\n"
    "the engine shows it on a full-colour screen), a sound as a WAVE file. The\n"
    "entry's own name is never used as a path: only OUT is written.\n";

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// Compares with "--" put before each kind's name, so a new kind in kKinds gets its option without
// a change here.
const Kind* KindNamed(const std::string& option) {
    for (const Kind* k : kKinds)
        if (option == std::string("--") + k->name) return k;
    return nullptr;
}

// The kind whose entries cover the whole pack; else the one that covers most
// of it (its reader then names the damage). When both cover it, the one that
// needs fewer entries: read as images, a sound pack whose samples are mostly
// silence can fall apart into thousands of empty pictures that happen to end
// with the file. nullptr when the pack cannot be opened.
const Kind* Detect(const std::string& pack) {
    const Kind* best = nullptr;
    uint64_t bestCovered = 0, bestEntries = 0;
    bool bestWhole = false, opened = false;
    for (const Kind* k : kKinds) {
        uint64_t covered = 0, entries = 0, size = 0;
        if (!k->cover(pack, &covered, &entries, &size)) continue;
        opened = true;
        // True when the entries end exactly at the end of the file, with no bytes left over.
        const bool whole = covered == size;
        // A whole cover beats a partial one. Among partial ones more bytes win: 700 of 1000 beats
        // 300. Among whole ones fewer entries win: 12 beats 4000.
        const bool better = !best || (whole && !bestWhole) ||
                            (whole == bestWhole && (whole ? entries < bestEntries : covered > bestCovered));
        if (better) {
            best = k;
            bestCovered = covered;
            bestEntries = entries;
            bestWhole = whole;
        }
    }
    return opened ? best : nullptr;
}

int Build(const Kind& k, const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    bool append = false;
    for (const std::string& a : args) {
        if (IsHelp(a)) {
            std::printf(kBuildHelp, k.name, k.files, &k == &oxpack::kImages ? ".bmp or .png" : ".wav");
            return oxpack::kOk;
        }
        if (a == "--append") append = true;
        else if (a.size() > 1 && a[0] == '-') return oxpack::Report(oxpack::kUsage, "unknown option " + a);
        else plain.push_back(a);
    }
    if (plain.size() != 2) return oxpack::Report(oxpack::kUsage, std::string("usage: oxpack ") + k.name + " PACK FOLDER [--append]");
    return k.build(plain[0], plain[1], append);
}

// Splits the arguments of list/extract into the pack kind option and the rest.
bool ReadOnlyArgs(const std::vector<std::string>& args, const Kind** forced, std::vector<std::string>* plain,
                  int* status) {
    // When both kind options are given the last one holds. forced is left alone when there is
    // none, so callers start it at nullptr; status is set only on failure.
    for (const std::string& a : args) {
        if (a.size() > 1 && a[0] == '-') {
            const Kind* k = KindNamed(a);
            if (!k) {
                *status = oxpack::Report(oxpack::kUsage, "unknown option " + a);
                return false;
            }
            *forced = k;
        } else {
            plain->push_back(a);
        }
    }
    return true;
}

const Kind* KindOf(const Kind* forced, const std::string& pack, int* status) {
    // A folder opens for reading here, with a size of nothing sensible.
    std::error_code ec;
    if (std::filesystem::is_directory(oxpack::FsPath(pack), ec)) {
        *status = oxpack::Report(oxpack::kFailed, pack + ": is a folder, not a pack");
        return nullptr;
    }
    if (forced) return forced;
    const Kind* k = Detect(pack);
    if (!k) *status = oxpack::Report(oxpack::kFailed, pack + ": cannot be opened");
    return k;
}

int List(const std::vector<std::string>& args) {
    // Help is looked for in a pass of its own, so it is shown even after a bad option.
    for (const std::string& a : args)
        if (IsHelp(a)) return std::fputs(kListHelp, stdout), oxpack::kOk;
    const Kind* forced = nullptr;
    std::vector<std::string> plain;
    int status = oxpack::kUsage;
    if (!ReadOnlyArgs(args, &forced, &plain, &status)) return status;
    if (plain.size() != 1) return oxpack::Report(oxpack::kUsage, "usage: oxpack list [--images|--sounds] PACK");
    const Kind* k = KindOf(forced, plain[0], &status);
    return k ? k->list(plain[0]) : status;
}

int Extract(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (IsHelp(a)) return std::fputs(kExtractHelp, stdout), oxpack::kOk;
    const Kind* forced = nullptr;
    std::vector<std::string> plain;
    int status = oxpack::kUsage;
    if (!ReadOnlyArgs(args, &forced, &plain, &status)) return status;
    if (plain.size() != 3)
        return oxpack::Report(oxpack::kUsage, "usage: oxpack extract [--images|--sounds] PACK NAME OUT");
    // Opening OUT for writing would empty the pack before its entry is read.
    std::error_code ec;
    if (std::filesystem::equivalent(oxpack::FsPath(plain[0]), oxpack::FsPath(plain[2]), ec))
        return oxpack::Report(oxpack::kFailed, plain[2] + ": is the pack itself; not written");
    const Kind* k = KindOf(forced, plain[0], &status);
    return k ? k->extract(plain[0], plain[1], plain[2]) : status;
}

}  // namespace

// The tool runs no frames: the shell's hooks of a game do nothing.
void GameInit() {}
void GameFrame() {}
void AppActivate(int) {}

namespace {

// The command line's words after the program's name, as UTF-8.
int Run(std::vector<std::string> args) {
    if (args.empty()) {
        std::fputs(kUsageText, stderr);
        return oxpack::kUsage;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (IsHelp(command)) return std::fputs(kUsageText, stdout), oxpack::kOk;
    for (const Kind* k : kKinds)
        if (command == k->name) return Build(*k, args);
    if (command == "list") return List(args);
    if (command == "extract") return Extract(args);
    std::fprintf(stderr, "oxpack: unknown command %s\n%s", command.c_str(), kUsageText);
    return oxpack::kUsage;
}

}  // namespace

#ifdef _WIN32
// The wide command line (linked with -municode): the narrow one would arrive
// in the ANSI code page, which cannot hold every folder's name.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(platform::windows::Utf8(argv[i]));
    return Run(std::move(args));
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
