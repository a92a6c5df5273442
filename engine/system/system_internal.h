// The calls of oxSystem that the shell and screen set-up make themselves,
// and the version table the query reads (not part of the game's interface).
#pragma once
#include <cstdint>

namespace oxSystem {

void InitState();                       // start-up defaults of every engine state
int CheckInstance(const char* title);   // 1 only instance; 0 another runs (raised)
void SetActive(int flag);               // the application-active flag
int Init();                             // wait slots, capture off, Alt mode 0; returns 1
// The version table as a function of the record (platform, major, minor).
int OSVersionCode(uint32_t platformId, uint32_t major, uint32_t minor);

}  // namespace oxSystem
