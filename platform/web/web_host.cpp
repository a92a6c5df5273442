// A page's forms of what the host services ask of the system: the program's
// file, free memory, syncing a file and sleeping.
#include <emscripten.h>

#include <chrono>
#include <thread>

#include "platform/host/build_host.h"
#include "platform/platform.h"

namespace platform {

// The program's host path the page names (web_window.cpp).
std::string WebProgramPath();

namespace detail {

// The page's files put the game's folder where the page says.
std::string ProgramHostPath() { return WebProgramPath(); }

// A page is not told the machine's memory.
uint64_t SystemFreeMemory() { return 0; }

// A page's files live in memory and reach the browser's storage when the
// window layer syncs them after a save; its fsync has nothing to flush (and,
// on the host's files under node, fails inside the runtime).
int SyncToDisk(int) { return 0; }

}  // namespace detail

// A page must not be held: the wait hands the browser its time. A program
// linked without ASYNCIFY (the test suites under node) has no page to hand
// it to and waits in place.
void SleepMs(uint32_t ms) {
    if (emscripten_has_asyncify())
        emscripten_sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
