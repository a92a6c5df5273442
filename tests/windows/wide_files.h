// Files named by UTF-8 host paths, for the Windows build's suites:
// std::filesystem takes them through their wide form.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace oxtest::windows {

// A host path (UTF-8) as the wide path std::filesystem takes.
inline std::filesystem::path Wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The whole file, "" when it cannot be read.
inline std::string Slurp(const std::string& hostUtf8) {
    std::ifstream in(Wide(hostUtf8), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when the folder holds no hidden file (a save's temporary, a probe).
inline bool NoTemporaryIn(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(Wide(folder)))
        if (e.path().filename().u8string().starts_with(u8".")) return false;
    return true;
}

}  // namespace oxtest::windows
