// The data-folder file over arbitrary bytes: whatever its first line holds,
// reading it must stay within its buffers and leave a data path that fits
// one (or is refused, empty), ends in the program folder's own name and holds
// no line break; a plain
// ASCII folder comes back as written, less one trailing backslash (a relative
// one under the folder that holds the file); an empty or missing file leaves
// the data path beside the program.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/system/system.h"
#include "platform/system.h"
#include "tests/support/harness.h"

namespace {

const char* const kFile = "oxdata.ini";
std::string FILE_PATH;  // host path of the data-folder file

// The folder the file names when its first line is plain printable ASCII
// short enough for any buffer; false for other lines.
bool PlainFolder(const uint8_t* data, size_t size, std::string* folder) {
    std::string line;
    for (size_t i = 0; i < size && data[i] != '\n'; ++i) {
        if (data[i] < 0x20 || data[i] > 0x7E) return false;
        line += char(data[i]);
    }
    if (line.size() > 200) return false;
    if (!line.empty() && line.back() == '\\') line.pop_back();
    *folder = line;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string system = oxtest::TempDir();
    setenv("OX_SYSTEM_DIR", system.c_str(), 1);
    FILE_PATH = system + "/" + kFile;
    platform::SetProgramPathForTest("\\games\\Blocks\\blocks");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(FILE_PATH.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    oxSystem::SetDataFolder(kFile);
    const std::string program = oxSystem::GetPath(0);
    const std::string data1 = oxSystem::GetPath(1);
    if (program != "\\games\\Blocks\\") __builtin_trap();
    if (data1.size() >= 256 || data1.find('\n') != std::string::npos) __builtin_trap();
    // A data path that would not fit is refused (empty): nothing is saved then.
    if (!data1.empty() && data1 != program) {
        const std::string suffix = "\\Blocks\\";
        if (data1.size() <= suffix.size() || data1.compare(data1.size() - suffix.size(), suffix.size(), suffix) != 0)
            __builtin_trap();
    }
    std::string plain;
    if (PlainFolder(data, size, &plain)) {
        // A relative folder belongs to the file that names it.
        const bool relative = !plain.empty() && plain[0] != '\\' && plain[0] != '/' &&
                              !(plain.size() >= 2 && std::isalpha(static_cast<unsigned char>(plain[0])) && plain[1] == ':');
        if (relative) plain = platform::SystemFolder() + "\\" + plain;
        const std::string expected = plain.empty() ? program : plain + "\\Blocks\\";
        if (expected.size() < 256 && data1 != expected) __builtin_trap();
    }
    // The same file read again gives the same path.
    oxSystem::SetDataFolder(kFile);
    if (oxSystem::GetPath(1) != data1) __builtin_trap();
    // Without the file the data path is the program folder again.
    std::remove(FILE_PATH.c_str());
    oxSystem::SetDataFolder(kFile);
    if (std::string(oxSystem::GetPath(1)) != program) __builtin_trap();
    return 0;
}
