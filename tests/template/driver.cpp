// Plays the game ox-new writes, through the real main loop on the headless
// backend: Enter starts a game, Right moves the ship, Space beeps, Esc ends
// it. Exits 0 when frames were drawn, the ship moved right, the game count
// was saved and no error box came up; prints how long after the start the
// first frame was presented, for the timing.
//
//   template_driver                  the count starts afresh beside the
//                                    program and must be saved there as 1
//   template_driver FILE COUNT       the count must be saved in FILE (a host
//                                    path) as COUNT: the game read COUNT - 1
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace hl = platform::headless;

namespace {

// The left edge of the ship's yellow in the last frame, -1 when none shows.
int ShipLeft() {
    const hl::Frame& f = hl::LastFrame();
    int left = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const uint32_t c = f.rgb[static_cast<size_t>(y) * f.width + x];
            const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            if (r > 200 && g > 180 && g < 245 && b < 120 && (left < 0 || x < left)) left = x;
        }
    return left;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [SAVED_FILE COUNT]\n", argv[0]);
        return 2;
    }
    setenv("OX_PLATFORM", "headless", 1);
    if (!platform::Init()) return 1;
    std::string saved = argc == 3 ? argv[1] : "";
    const int count = argc == 3 ? std::atoi(argv[2]) : 1;
    if (saved.empty()) {
        const std::string folder = platform::HostPath(platform::ProgramPath());
        saved = folder.substr(0, folder.find_last_of('/')) + "/played.txt";
        std::remove(saved.c_str());
    }
    hl::SetTime(1000);
    int frames = 0, before = -1, after = -1;
    uint64_t presents = 0;
    hl::SetPumpHook([&] {
        if (platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        if (++frames == 1) {
            const auto took = std::chrono::steady_clock::now() - started;
            std::printf("first frame %lld ms after the start\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            std::fflush(stdout);
        }
        switch (frames) {
            case 3: hl::KeyDown(VK_RETURN); break;
            case 4: hl::KeyUp(VK_RETURN); break;
            case 8: before = ShipLeft(); hl::KeyDown(VK_RIGHT); break;
            case 30: hl::KeyUp(VK_RIGHT); break;
            case 32: after = ShipLeft(); hl::KeyDown(VK_SPACE); break;
            case 33: hl::KeyUp(VK_SPACE); break;
            case 40: hl::KeyDown(VK_ESCAPE); break;
            default: break;
        }
        hl::AdvanceTime(16);
        if (frames > 400) hl::CloseButton();  // never hang a test run
    });
    const int status = WinMain(nullptr, nullptr, "", 1);
    platform::Shutdown();

    int failures = 0;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what.c_str());
            ++failures;
        }
    };
    check(status == 0, "WinMain ended with " + std::to_string(status));
    check(frames >= 40 && frames < 400, "frames drawn: " + std::to_string(frames));
    check(before >= 0 && after > before + 40,
          "the ship stood at x = " + std::to_string(before) + ", then " + std::to_string(after));
    std::ifstream in(saved);
    int value = -1;
    in >> value;
    check(value == count, saved + " holds " + std::to_string(value) + ", not " + std::to_string(count));
    for (const auto& box : hl::Boxes()) check(false, "error box: " + box.textSjis);
    if (failures == 0) std::printf("frames %d, ship %d -> %d, played.txt %d\n", frames, before, after, value);
    return failures == 0 ? 0 : 1;
}
