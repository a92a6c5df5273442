// What the host services ask of the system the build runs on: defined once by
// platform/desktop/ and once by platform/web/, whichever the build compiles.
#pragma once
#include <cstdint>
#include <string>

namespace platform::detail {

// The running program's file as a host path; "" when it cannot be known.
std::string ProgramHostPath();
// Free memory as the system reports it where /proc/meminfo says nothing; 0
// when the system does not say.
uint64_t SystemFreeMemory();
// Makes a written file's bytes durable (fsync's result: 0, or -1 with errno).
int SyncToDisk(int fd);

}  // namespace platform::detail
