// The program folder, the data path and small value files.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/system/save_places.h"
#include "engine/system/system.h"
#include "platform/files.h"
#include "platform/replacing_file.h"
#include "platform/screenshots.h"
#include "platform/sjis.h"
#include "platform/system.h"

namespace {

constexpr size_t kPathSize = 256;

// Rebuilt on every GetPath call; callers copy it at once.
char PATH_BUFFER[kPathSize];
// The data folder, "" = beside the program.
char DATA_FOLDER[kPathSize];

// Offsets of the real backslashes of a Shift-JIS string: the second byte of
// a two-byte character may be 0x5C (ソ, 表, 能...) and is no separator.
std::vector<size_t> Separators(const std::string& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (platform::sjis::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
        else if (s[i] == '\\') out.push_back(i);
    }
    return out;
}

bool EndsWithSeparator(const std::string& s) {
    std::vector<size_t> seps = Separators(s);
    return !seps.empty() && seps.back() == s.size() - 1;
}

// The program folder (engine form), or "" when it does not fit a path buffer.
std::string ProgramFolder() {
    std::string program = platform::ProgramPath();
    std::vector<size_t> seps = Separators(program);
    std::string folder = seps.empty() ? std::string() : program.substr(0, seps.back() + 1);
    return folder.size() < kPathSize ? folder : std::string();
}

// The player's own folder for this game in the data home (engine form), when
// the program folder exists but is not theirs to write (made if needed: when
// it cannot be, the saves that fail there say so); "" when the program folder
// takes saves itself, or there is no home to go to.
std::string PlayerFolderFor(const std::string& programFolder) {
    if (programFolder.empty() || !platform::FolderRefusesWrites(platform::HostPath(programFolder))) return "";
    std::string host;
    platform::PlayerDataFolder(platform::ProgramName(), &host);
    if (host.empty()) return "";
    std::string folder = platform::EnginePathOf(host);
    if (!EndsWithSeparator(folder)) folder += "\\";
    return folder;
}

// folder + name, or "" when folder is "" or the whole does not fit a path
// buffer (never a bare name, which would land in the working folder).
std::string Within(const std::string& folder, const char* name) {
    if (folder.empty()) return std::string();
    std::string p = folder + (name ? name : "");
    return p.size() < kPathSize ? p : std::string();
}

// A folder named in the data-folder file that is neither rooted ("\save",
// "/save") nor on a drive ("D:\save").
bool IsRelativeFolder(const std::string& folder) {
    if (folder.empty() || folder[0] == '\\' || folder[0] == '/') return false;
    return !(folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':');
}

// The folder part of an engine path, with its separator ("" for a bare name).
std::string FolderPartOf(const std::string& path) {
    std::vector<size_t> seps = Separators(path);
    size_t cut = seps.empty() ? std::string::npos : seps.back();
    const size_t slash = path.rfind('/');  // never the second byte of a character
    if (slash != std::string::npos && (cut == std::string::npos || slash > cut)) cut = slash;
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A data-folder file whose folder does not fit a path buffer is not used: the
// saves stay beside the program, and the player is told why.
void ReportRefusedFolder(const std::string& file) {
    std::fprintf(stderr, "ox: data-folder file %s not used: its folder is too long (%s)\n",
                 platform::HostPath(file).c_str(), std::strerror(ENAMETOOLONG));
}

// The "%d" number at the start of the file (blanks skipped, a sign), 0 when
// there is none. A number beyond the int range gives the nearest end of it,
// where "%d" would leave the result undefined (a score file edited to
// 99999999999 must not load as some other number).
int ReadDecimal(FILE* f, bool* found) {
    int c;
    do c = std::fgetc(f);
    while (c != EOF && std::isspace(c));
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::fgetc(f);
    }
    long long v = 0;
    *found = c != EOF && std::isdigit(c);
    for (; c != EOF && std::isdigit(c); c = std::fgetc(f))
        if (v <= 1LL << 31) v = v * 10 + (c - '0');  // past the range: stays past it
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

namespace oxSystem {

const char* GetPath(int flag) {
    std::string program = platform::ProgramPath();
    std::vector<size_t> seps = Separators(program);
    std::string folder = seps.empty() ? std::string() : program.substr(0, seps.back() + 1);
    std::string result = folder;
    if (flag == 1 && DATA_FOLDER[0] != 0) {
        // The program folder's own last component, with its backslash.
        std::string last = seps.size() >= 2 ? folder.substr(seps[seps.size() - 2] + 1) : folder;
        result = std::string(DATA_FOLDER) + "\\" + last;
    } else if (flag == 1) {
        // An installed game's folder is not its player's: saves go to theirs.
        if (std::string player = PlayerFolderFor(folder); !player.empty()) result = player;
    }
    // A path that does not fit is refused (empty) rather than cut short.
    if (result.size() >= kPathSize) result.clear();
    std::memcpy(PATH_BUFFER, result.c_str(), result.size() + 1);
    return PATH_BUFFER;
}

void SetDataFolder(const char* fileName) try {
    std::string path = platform::SystemFolder();
    // A root ("C:\", "\") already ends with its separator. Here that is the
    // test, not the length: "\ab" is a folder like any other.
    if (!EndsWithSeparator(path)) path += "\\";
    if (fileName) path += fileName;
    DATA_FOLDER[0] = 0;
    if (path.size() >= kPathSize) return;
    // The file is optional: only one that is there and cannot be read is told.
    std::string why;
    FILE* f = platform::OpenForReading(path, nullptr, &why);
    if (!f) {
        if (why != "missing") platform::ReportFileProblem(path, why);
        return;
    }
    char line[kPathSize] = {};
    if (!std::fgets(line, sizeof line, f)) line[0] = 0;
    size_t n = std::strlen(line);
    // A first line longer than the buffer is refused, not cut to another folder.
    bool tooLong = false;
    if (n == sizeof line - 1 && line[n - 1] != '\n') {
        int next = std::fgetc(f);
        tooLong = next != EOF && next != '\n' && next != '\r';
    }
    std::fclose(f);
    if (tooLong) {
        ReportRefusedFolder(path);
        return;
    }
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;  // files written with CR LF
    std::string folder(line, n);
    if (!platform::sjis::IsUtf8BeyondAscii(folder)) {
        if (EndsWithSeparator(folder)) folder.pop_back();
    } else {
        // A file written on this system names its folder in UTF-8: carried
        // into the engine's form as the program folder is, '\' kept as a
        // separator. (Byte by byte: in UTF-8 no '\' or '/' is part of a character.)
        if (folder.back() == '\\' || folder.back() == '/') folder.pop_back();
        std::string engine;
        for (size_t start = 0;;) {
            size_t cut = folder.find('\\', start);
            engine += platform::EnginePathOf(folder.substr(start, cut - start));
            if (cut == std::string::npos) break;
            engine += '\\';
            start = cut + 1;
        }
        folder = engine;
    }
    // A relative folder belongs to the file that names it, wherever the game
    // was started from.
    if (IsRelativeFolder(folder)) folder = FolderPartOf(path) + folder;
    if (folder.size() >= kPathSize) {
        ReportRefusedFolder(path);
        return;
    }
    std::memcpy(DATA_FOLDER, folder.c_str(), folder.size() + 1);
} catch (const std::bad_alloc&) {
    DATA_FOLDER[0] = 0;  // as a file that cannot be read
}

void SaveValue(const char* fileName, int value) {
    std::string p = Within(GetPath(1), fileName);
    if (p.empty()) {
        detail::ReportFailedSave("value", platform::HostPath(std::string(GetPath(1)) + (fileName ? fileName : "")),
                                 ENAMETOOLONG);
        return;
    }
    // Replaced whole or not at all: a full disk or a crash mid-save leaves
    // the value saved before.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    platform::ReplacingFile f(p);
    if (!f.Write(text, static_cast<size_t>(n)) || !f.Commit()) detail::ReportFailedSave("value", f.target(), f.error());
}

int LoadValue(const char* fileName) try {
    // A missing file, or one that holds no number, loads as 0. A game whose
    // saves moved to the player's folder finds the ones it shipped with, or
    // saved before it was installed, beside the program. No file is the
    // usual first run, and says nothing; a file that is there and cannot be
    // read, or holds no number, is told.
    std::string p = Within(GetPath(1), fileName);
    if (p.empty()) return 0;
    std::string why;
    FILE* f = platform::OpenForReading(p, nullptr, &why);
    if (!f && why == "missing" && DATA_FOLDER[0] == 0) {
        const std::string beside = Within(ProgramFolder(), fileName);
        if (!beside.empty() && beside != p) {
            p = beside;
            f = platform::OpenForReading(p, nullptr, &why);
        }
    }
    if (!f) {
        if (why != "missing") platform::ReportFileProblem(p, why);
        return 0;
    }
    bool found = false;
    const int value = ReadDecimal(f, &found);
    std::fclose(f);
    if (!found) platform::ReportFileProblem(p, "holds no number");
    return value;
} catch (const std::bad_alloc&) {
    return 0;  // as a file that cannot be read
}

void SaveValue2(const char* fileName, int value) { SaveValue(fileName, value); }
int LoadValue2(const char* fileName) { return LoadValue(fileName); }

uint32_t GetDiskFree(char driveLetter) {
    uint64_t bytes = platform::DiskFreeBytes(driveLetter);
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

namespace detail {

std::string SaveFolder() {
    const std::string program = ProgramFolder();
    std::string player = PlayerFolderFor(program);
    return Within(player.empty() ? program : player, "");
}

void ReportFailedSave(const char* what, const std::string& hostPath, int error) {
    std::fprintf(stderr, "ox: %s not saved to %s: %s\n", what, hostPath.c_str(),
                 std::strerror(error ? error : EIO));
}

}  // namespace detail

}  // namespace oxSystem
