// Fault injection for tests: a named step of the platform layer can be told to
// fail, so that every failure path of the engine is reachable headless.
// Names are "<area>.<step>", e.g. "draw.device", "draw.primary", "sound.device".
// Files: "file.read" refuses opening a file for reading (EACCES, as an
// unreadable file), "file.full" fails the write of a replaced file (ENOSPC,
// as a full disk; platform/replacing_file.h); "file.renameat2" and
// "file.link" refuse the one-step no-replace move and the hard link, as file
// systems without them do (MoveWithoutReplacing then takes its next way).
#pragma once
#include <string>

namespace platform::faults {

// Makes Hit(name) return true the next `count` times (-1: until cleared).
void Set(const std::string& name, int count = -1);
void Clear(const std::string& name);
void ClearAll();
// True when the named step must fail now (consumes one count).
bool Hit(const std::string& name);

}  // namespace platform::faults
