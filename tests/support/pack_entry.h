// One image-pack entry made by hand, byte for byte as packs store it: width,
// height, the name and its NUL, then the 15-bit pixels row by row from the top.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace packtest {

inline std::vector<uint8_t> Entry(int w, int h, const std::string& name, const std::vector<uint16_t>& pixels) {
    std::vector<uint8_t> b;
    auto put16 = [&](unsigned v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(static_cast<unsigned>(w));
    put16(static_cast<unsigned>(h));
    for (char c : name) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    for (uint16_t p : pixels) put16(p);
    return b;
}

}  // namespace packtest
