// Files and environment queries: the program's path, the system folder, file
// names handed in by games, free disk space and memory, version, local time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Full path of the running program file in the engine form of EnginePathOf
// ("/home/u/ox/blocks" becomes "\home\u\ox\blocks").
// Tests may override it (SetProgramPathForTest).
std::string ProgramPath();
void SetProgramPathForTest(const std::string& sjisPath);
// The "Windows folder": $OX_SYSTEM_DIR, else $XDG_CONFIG_HOME, else ~/.config,
// in the engine's Shift-JIS '\' form.
std::string SystemFolder();

// The engine form of a host path: '/' becomes '\\', and characters that
// Shift-JIS lacks travel in escape units (sjis.h) that HostPath undoes.
std::string EnginePathOf(const std::string& hostPath);
// Turns an engine path (Shift-JIS, '\' or '/' separators) into a host path,
// falling back to a case-insensitive match of each component when the name
// does not exist as written.
std::string HostPath(const std::string& enginePath);
// fopen on an engine path; a mode that only reads opens as OpenForReading
// (platform/files.h) does: never blocking, regular files only.
FILE* OpenFile(const std::string& enginePath, const char* mode);
// Reads a whole regular file; false when it cannot be opened or read, is
// larger than maxBytes (refused before anything is allocated) or the memory
// cannot be had, with the reason in *why (see platform/files.h).
bool ReadFile(const std::string& enginePath, std::string* out, size_t maxBytes = 256u << 20,
              std::string* why = nullptr);

// Free bytes on the file system of the program folder (the drive letter has no
// meaning here). 64-bit: callers decide how to narrow.
uint64_t DiskFreeBytes(char driveLetter);
uint64_t FreePhysicalMemory();

struct OsVersionInfo {
    uint32_t platformId, major, minor, build;
};
OsVersionInfo GetOsVersion();

struct LocalTime {
    int year, month, day, weekday, hour, minute, second, milliseconds;
};
LocalTime GetLocalTime();
// Test hook: a fixed local time (nullptr: the real clock again).
void SetLocalTimeForTest(const LocalTime* t);
// Test hooks: fixed figures for DiskFreeBytes and FreePhysicalMemory
// (nullptr: the real ones again).
void SetDiskFreeForTest(const uint64_t* bytes);
void SetFreeMemoryForTest(const uint64_t* bytes);

}  // namespace platform
