// oxpack: builds, lists and extracts the engine's pack files.
//   oxpack images PACK FOLDER [--append]
//   oxpack sounds PACK FOLDER [--append]
//   oxpack list [--images|--sounds] PACK
//   oxpack extract [--images|--sounds] PACK NAME OUT
#include "tools/oxpack.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "platform/sjis.h"

namespace oxpack {

std::string Printable(const std::string& sjisName) {
    std::string out;
    for (size_t i = 0; i < sjisName.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(sjisName[i]);
        bool pair = platform::sjis::IsLeadByte(c) && i + 1 < sjisName.size();
        if (pair) {
            std::string two = sjisName.substr(i, 2);
            std::string utf8 = platform::sjis::ToUtf8(two);
            if (utf8 != "\xEF\xBF\xBD") {  // U+FFFD: the pair does not decode
                out += utf8;
                ++i;
                continue;
            }
        }
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0xA1 && c <= 0xDF) {
            out += platform::sjis::ToUtf8(std::string(1, static_cast<char>(c)));  // half-width kana
        } else {
            char hex[5];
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

}  // namespace oxpack

namespace {

using oxpack::Kind;

const Kind* const kKinds[] = {&oxpack::kImages, &oxpack::kSounds};

const char kUsageText[] =
    "usage: oxpack COMMAND ...\n"
    "  oxpack images PACK FOLDER [--append]   build an image pack from FOLDER's *.bmp\n"
    "  oxpack sounds PACK FOLDER [--append]   build a sound pack from FOLDER's *.wav\n"
    "  oxpack list [--images|--sounds] PACK   one line per entry, then the totals\n"
    "  oxpack extract [--images|--sounds] PACK NAME OUT\n"
    "                                         write entry NAME to the file OUT\n"
    "  oxpack COMMAND --help                  help on one command\n"
    "Exit status: 0 done, 1 failed (damaged pack, missing entry, unreadable file),\n"
    "2 bad command line or a pack kind this build cannot handle.\n";

const char kBuildHelp[] =
    "usage: oxpack %s PACK FOLDER [--append]\n"
    "Builds PACK from the %s in FOLDER (the files directly in it whose names end\n"
    "in %s in any case), in byte order of their names, with the engine's own\n"
    "converter. Entry names are the file names in upper case. PACK is written\n"
    "anew unless --append is given, which adds the entries after those it holds\n"
    "(an equal name then occurs twice and the first one is the one loaded).\n";

const char kListHelp[] =
    "usage: oxpack list [--images|--sounds] PACK\n"
    "Prints each entry's index, byte offset, name, size and format, one line\n"
    "each, then the totals. The kind of pack is found from its contents unless\n"
    "--images or --sounds is given. A damaged pack is reported with the entry's\n"
    "index, its byte offset and what is wrong, and the exit status is 1.\n";

const char kExtractHelp[] =
    "usage: oxpack extract [--images|--sounds] PACK NAME OUT\n"
    "Writes the first entry named NAME (any case, no folder) to the file OUT:\n"
    "an image as a 24-bit BMP picture (each 5-bit channel scaled to 8 bits, as\n"
    "the engine shows it on a full-colour screen), a sound as a WAVE file. The\n"
    "entry's own name is never used as a path: only OUT is written.\n";

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

const Kind* KindNamed(const std::string& option) {
    for (const Kind* k : kKinds)
        if (option == std::string("--") + k->name) return k;
    return nullptr;
}

int NotHere(const Kind& k) {
    return oxpack::Report(oxpack::kUsage, std::string(k.name) + ": packs of " + k.files +
                                              " are not supported by this build of oxpack yet");
}

// The kind whose entries cover the whole pack; else the one that covers most
// of it (its reader then names the damage). nullptr when the pack cannot be
// opened.
const Kind* Detect(const std::string& pack) {
    const Kind* best = nullptr;
    uint64_t bestCovered = 0;
    bool opened = false;
    for (const Kind* k : kKinds) {
        uint64_t covered = 0, size = 0;
        if (!k->cover || !k->cover(pack, &covered, &size)) continue;
        opened = true;
        if (covered == size) return k;
        if (!best || covered > bestCovered) {
            best = k;
            bestCovered = covered;
        }
    }
    return opened ? best : nullptr;
}

int Build(const Kind& k, const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    bool append = false;
    for (const std::string& a : args) {
        if (IsHelp(a)) {
            std::printf(kBuildHelp, k.name, k.files, &k == &oxpack::kImages ? ".bmp" : ".wav");
            return oxpack::kOk;
        }
        if (a == "--append") append = true;
        else if (a.size() > 1 && a[0] == '-') return oxpack::Report(oxpack::kUsage, "unknown option " + a);
        else plain.push_back(a);
    }
    if (plain.size() != 2) return oxpack::Report(oxpack::kUsage, std::string("usage: oxpack ") + k.name + " PACK FOLDER [--append]");
    if (!k.build) return NotHere(k);
    return k.build(plain[0], plain[1], append);
}

// Splits the arguments of list/extract into the pack kind option and the rest.
bool ReadOnlyArgs(const std::vector<std::string>& args, const Kind** forced, std::vector<std::string>* plain,
                  int* status) {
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
    if (forced) {
        if (!forced->cover) *status = NotHere(*forced);
        return forced->cover ? forced : nullptr;
    }
    const Kind* k = Detect(pack);
    if (!k) *status = oxpack::Report(oxpack::kFailed, pack + ": cannot be opened");
    return k;
}

int List(const std::vector<std::string>& args) {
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
    const Kind* k = KindOf(forced, plain[0], &status);
    return k ? k->extract(plain[0], plain[1], plain[2]) : status;
}

}  // namespace

// The tool runs no frames: the shell's hooks of a game do nothing.
void GameInit() {}
void GameFrame() {}
void AppActivate(int) {}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
