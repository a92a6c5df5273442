// Program resources. None are built into the program: a game (or a test)
// registers data under a type and a name, and the engine's look-ups find it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::resources {

// Types the engine looks up: "BITMAP" (a BMP file image), "WAVE", "RCDATA".
void Register(const std::string& type, const std::string& nameSjis, std::vector<uint8_t> data);
void ClearAll();
// The data registered under type and name (names compare case-insensitively,
// as Windows resource names do); nullptr when there is none.
const std::vector<uint8_t>* Find(const std::string& type, const std::string& nameSjis);

}  // namespace platform::resources
