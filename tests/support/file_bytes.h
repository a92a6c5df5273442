// A whole file as bytes, read or written in one call (tests' fixtures).
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace oxtest {

// A UTF-8 host path as std::filesystem takes it: on Windows a narrow name
// would be read in another code page.
inline std::filesystem::path HostPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
// A path as a UTF-8 host path (with '/' between its names on every host).
inline std::string Utf8Path(const std::filesystem::path& p) {
    const std::u8string u8 = p.generic_u8string();
    return std::string(u8.begin(), u8.end());
}

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes b as the whole file, making its folder first.
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    const std::filesystem::path folder = HostPath(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    std::ofstream(HostPath(path), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace oxtest
