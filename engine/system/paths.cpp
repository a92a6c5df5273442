// The program folder, the data path and small value files.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/system.h"
#include "platform/sjis.h"
#include "platform/system.h"

namespace {

constexpr size_t kPathSize = 256;

// Rebuilt on every GetPath call; callers copy it at once.
char PATH_BUFFER[kPathSize];
// The data folder, "" = beside the program.
char DATA_FOLDER[kPathSize];

// Data path + name, or "" when it does not fit a path buffer.
std::string ValuePath(const char* name) {
    std::string p = std::string(oxSystem::GetPath(1)) + name;
    return p.size() < kPathSize ? p : std::string();
}

}  // namespace

namespace oxSystem {

const char* GetPath(int flag) {
    std::string program = platform::ProgramPath();
    size_t cut = program.rfind('\\');
    std::string folder = cut == std::string::npos ? std::string() : program.substr(0, cut + 1);
    std::string result = folder;
    if (flag == 1 && DATA_FOLDER[0] != 0) {
        // The program folder's own last component, with its backslash.
        size_t prev = folder.size() >= 2 ? folder.rfind('\\', folder.size() - 2) : std::string::npos;
        std::string last = prev == std::string::npos ? folder : folder.substr(prev + 1);
        result = std::string(DATA_FOLDER) + "\\" + last;
    }
    // A path that does not fit is refused (empty) rather than cut short.
    if (result.size() >= kPathSize) result.clear();
    std::memcpy(PATH_BUFFER, result.c_str(), result.size() + 1);
    return PATH_BUFFER;
}

void SetDataFolder(const char* fileName) {
    std::string path = platform::SystemFolder();
    if (path.size() != 3) path += "\\";  // a drive root such as "C:\" has its backslash
    path += fileName;
    DATA_FOLDER[0] = 0;
    if (path.size() >= kPathSize) return;
    FILE* f = platform::OpenFile(path, "rt");
    if (!f) return;
    char line[kPathSize] = {};
    if (!std::fgets(line, sizeof line, f)) line[0] = 0;
    std::fclose(f);
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;  // files written with CR LF
    if (n > 0 && line[n - 1] == '\\') line[--n] = 0;
    std::memcpy(DATA_FOLDER, line, n + 1);
}

void SaveValue(const char* fileName, int value) {
    std::string p = ValuePath(fileName);
    if (p.empty()) return;
    FILE* f = platform::OpenFile(p, "wt");
    if (!f) return;
    std::fprintf(f, "%d", value);
    std::fclose(f);
}

int LoadValue(const char* fileName) {
    // A missing file, or one that holds no number, loads as 0.
    std::string p = ValuePath(fileName);
    if (p.empty()) return 0;
    FILE* f = platform::OpenFile(p, "rt");
    if (!f) return 0;
    int value = 0;
    if (std::fscanf(f, "%d", &value) != 1) value = 0;
    std::fclose(f);
    return value;
}

void SaveValue2(const char* fileName, int value) { SaveValue(fileName, value); }
int LoadValue2(const char* fileName) { return LoadValue(fileName); }

uint32_t GetDiskFree(char driveLetter) {
    uint64_t bytes = platform::DiskFreeBytes(driveLetter);
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

}  // namespace oxSystem
