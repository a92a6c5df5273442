// A named pipe's server end for the opener's test (Windows calls live in
// files of their own, away from the engine's Win32-named interface).
#include <windows.h>

#include <string>

#include "platform/windows/wide.h"

namespace platform::windows::test {

void* MakePipe(const std::string& name) {
    const HANDLE h = CreateNamedPipeW(Wide(name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                      4096, 0, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void ClosePipe(void* pipe) { CloseHandle(static_cast<HANDLE>(pipe)); }

}  // namespace platform::windows::test
