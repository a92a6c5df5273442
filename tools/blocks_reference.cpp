// Runs the falling-block game on the headless backend through a fixed clock
// and key sequence and writes the last presented frame, so that another
// build of the game (the web one) can be compared with it byte for byte.
//   blocks_reference GAME_DIR FRAMES OUT [TEXT_OUT]
// GAME_DIR holds bmp/; the clock starts at 1000 ms and moves 16 ms per frame;
// Left goes down after frames 1 and 4 and up after frames 2 and 5. OUT gets
// width and height (32-bit little-endian) and then 0x00RRGGBB pixels.
// TEXT_OUT, when given, gets the same for the text sample in both built-in
// faces drawn after the last frame (platform/web/tests/text_sample.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/game/game.h"
#include "app/shell.h"
#include "ox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/web/tests/text_sample.h"

namespace hl = platform::headless;

// Width, height (32-bit little-endian), then the pixels; false with a line on failure.
bool WritePicture(const char* path, int width, int height, const std::vector<uint32_t>& rgb) {
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return false;
    }
    const uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    bool ok = std::fwrite(size, sizeof size, 1, out) == 1 &&
              std::fwrite(rgb.data(), sizeof(uint32_t), rgb.size(), out) == rgb.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "blocks_reference: cannot write %s\n", path);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s GAME_DIR FRAMES OUT [TEXT_OUT]\n", argv[0]);
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    if (frames < 1) {
        std::fprintf(stderr, "blocks_reference: FRAMES must be at least 1\n");
        return 2;
    }
    setenv("OX_PLATFORM", "headless", 1);
    if (!platform::Init()) return 1;
    hl::Reset();
    platform::SetProgramPathForTest(platform::EnginePathOf(std::string(argv[1]) + "/blocks"));
    hl::SetTime(1000);
    int done = 0;
    std::vector<uint32_t> sample;
    uint64_t presents = platform::PresentCount();
    hl::SetPumpHook([&] {
        if (ox::SHELL.quitting || platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        ++done;
        if (done >= frames) {
            if (argc == 5) sample = ox_text_sample::DrawAndRead();
            oxSystem::Quit();
            return;
        }
        if (done == 1 || done == 4) hl::KeyDown(VK_LEFT);
        if (done == 2 || done == 5) hl::KeyUp(VK_LEFT);
        hl::AdvanceTime(16);
    });
    if (WinMain(nullptr, nullptr, "", 1) != 0) return 1;
    const hl::Frame& f = hl::LastFrame();
    bool ok = WritePicture(argv[3], f.width, f.height, f.rgb);
    if (argc == 5) ok = WritePicture(argv[4], ox_text_sample::kWidth, ox_text_sample::kHeight, sample) && ok;
    std::printf("blocks_reference: %dx%d after %d frames, tile at x = %d\n", f.width, f.height, done,
                static_cast<int>(GAME.blocks[0].x));
    return ok ? 0 : 1;
}
