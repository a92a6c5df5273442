/*
 * Brings the engine to a known state for a test and takes it down again. StartEngine first goes
 * through ResetHeadless, then prepares the engine state, the window and, if asked, the screen;
 * StopEngine quits and empties the message queue. The hooks are globals that each reset clears, so
 * a test assigns them after StartEngine or ResetHeadless. Temporary folders are gathered in one
 * list and removed when the process exits normally.
 */
#include "app/shell_internal.h"
#include "engine/system/system_internal.h"
#include "tests/support/harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "app/shell.h"
#include "engine/draw/draw.h"
#include "engine/system/system.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace oxtest {

std::function<void()> gameInit;
std::function<void()> gameFrame;
int lastAppActivate = -1;

namespace {
std::vector<std::string> TEMP_DIRS;

// Defined after TEMP_DIRS, so it is destroyed first and the list still exists when its destructor
// walks it. The error_code overload keeps a failed removal from throwing out of the destructor.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        for (auto& d : TEMP_DIRS) std::filesystem::remove_all(d, ec);
    }
} CLEANUP;

}  // namespace

std::string EnginePath(const std::string& hostPath) { return platform::EnginePathOf(hostPath); }

void SetProgramDir(const std::string& hostDir) { platform::SetProgramPathForTest(platform::EnginePathOf(hostDir + "/ox_test")); }

std::string TempDir() {
    // The name's randomness is ours: the wasm C library draws mkdtemp's
    // names from a millisecond clock, so suites started in the same
    // millisecond get the same name, and so does every retry. Only a folder
    // made here is ever listed for removal: never the shared folder itself.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::random_device random;
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "ox-test-%08x%08x", unsigned(random()), unsigned(random()));
        const std::string dir = (base / name).string();
        // mkdir succeeds only when it creates the folder itself, so two processes that draw the
        // same name cannot both get it.
        if (mkdir(dir.c_str(), 0700) == 0) {
            TEMP_DIRS.push_back(dir);
            return dir;
        }
        err = errno;
        // Only a name already taken is worth another draw; other errors end the loop at once.
        if (err != EEXIST) break;
    }
    std::fprintf(stderr, "cannot make a temporary folder in %s: %s\n", base.string().c_str(), std::strerror(err));
    std::abort();
}

std::string ProgramDir() {
    // One folder per test process: suites run in parallel and write files
    // under the same names.
    static const std::string dir = TempDir();
    return dir;
}

void ResetHeadless() {
    setenv("OX_PLATFORM", "headless", 1);
    platform::Init();
    platform::headless::Reset();
    platform::faults::ClearAll();
    platform::resources::ClearAll();
    platform::SetProgramPathForTest(platform::EnginePathOf(ProgramDir() + "/ox_test"));
    platform::SetLocalTimeForTest(nullptr);
    platform::SetDiskFreeForTest(nullptr);
    platform::SetFreeMemoryForTest(nullptr);
    setenv("OX_SYSTEM_DIR", TempDir().c_str(), 1);
    // The previous test's hooks may capture locals that are gone, so they are dropped before the
    // old window is destroyed below.
    gameInit = nullptr;
    gameFrame = nullptr;
    lastAppActivate = -1;
    if (platform::HasMainWindow()) platform::DestroyMainWindow();
    // Drop whatever the previous test left queued (its WM_DESTROY/WM_QUIT).
    platform::headless::Reset();
}

bool UseSdlDummyBackend() {
    setenv("OX_PLATFORM", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

int StartEngine(int width, int height, int type) {
    ResetHeadless();
    oxSystem::InitState();
    oxSystem::CheckInstance("ox test");
    // Set before the window is created, so that messages sent during creation can reach it.
    platform::SetWindowProc(WndProc);
    ox::SHELL.windowOptions = 3;
    ox::SHELL.fullscreen = 0;
    ox::SHELL.clientWidth = 800;
    ox::SHELL.clientHeight = 600;
    platform::CreateMainWindow("ox test", 0, 0, 800, 600, true, false);
    ox::SHELL.hasWindow = 1;
    // Leaves a window without a screen, which lets a caller such as CheckFullScreenDepth choose
    // full screen and depth before its own Screen call.
    if (width == 0) return 1;
    return oxDraw::Screen(width, height, type);
}

void DrainMessages() {
    platform::Msg m;
    while (platform::PeekMessage(&m)) {
        // Skipped rather than ending the loop, so messages queued behind it are still dispatched.
        if (m.message == WM_QUIT) continue;
        platform::DispatchMessage(m);
    }
}

void StopEngine() {
    oxSystem::Quit();
    DrainMessages();
}

// Does not go through ResetHeadless, which would clear the hooks the caller has set to drive and
// end the run.
int RunWinMain() {
    setenv("OX_PLATFORM", "headless", 1);
    platform::Init();
    return WinMain(nullptr, nullptr, "", 1);
}

bool WritePpm(const std::string& path, int width, int height, const uint32_t* rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    // Each value is 0x00RRGGBB and the top byte is dropped: 0x00FF8000 is written as 255, 128, 0.
    for (int i = 0; i < width * height; ++i) {
        unsigned char px[3] = {static_cast<unsigned char>(rgb[i] >> 16), static_cast<unsigned char>(rgb[i] >> 8),
                               static_cast<unsigned char>(rgb[i])};
        std::fwrite(px, 1, 3, f);
    }
    std::fclose(f);
    return true;
}

}  // namespace oxtest
