// Runs an example (linked beside this file) through the real main loop on the
// headless backend: the mouse moves and clicks, the arrow keys, Space and M
// are pressed and held, then Esc must end it with status 0, with frames
// presented, a picture that is not blank and no error box on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/shell_state.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

TEST(Example, RunsWithInputAndQuitsOnEsc) {
    oxtest::ResetHeadless();
    oxtest::SetProgramDir(OX_BUILD_DIR);  // the game's pictures and the examples' media are there
    hl::SetTime(1000);
    int frames = 0;
    uint64_t presents = platform::PresentCount();
    std::set<uint32_t> colours;
    hl::SetPumpHook([&] {
        if (ox::SHELL.quitting || platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        ++frames;
        switch (frames) {
            case 3: hl::MouseMove(400, 300); break;
            case 5: hl::MouseButton(1, true); break;
            case 6: hl::MouseButton(1, false); break;
            case 8: hl::KeyDown(VK_SPACE); break;
            case 9: hl::KeyUp(VK_SPACE); break;
            case 10: hl::KeyDown(VK_RIGHT); break;
            case 30: hl::KeyUp(VK_RIGHT); break;
            case 31: hl::KeyDown(VK_UP); break;
            case 40: hl::KeyUp(VK_UP); break;
            case 41: hl::KeyDown('M'); break;
            case 42: hl::KeyUp('M'); break;
            case 50: {
                const auto& f = hl::LastFrame();
                for (uint32_t c : f.rgb) colours.insert(c);
                // OX_EXAMPLE_PICTURE=dir keeps the frame to look at.
                if (const char* dir = std::getenv("OX_EXAMPLE_PICTURE"))
                    oxtest::WritePpm(std::string(dir) + "/" OX_EXAMPLE_NAME ".ppm", f.width, f.height, f.rgb.data());
                break;
            }
            case 60: hl::KeyDown(VK_ESCAPE); break;
            default: break;
        }
        hl::AdvanceTime(16);
        if (frames > 600) ox::SHELL.quitting = 1;  // never hang a test run
    });
    EXPECT_EQ(oxtest::RunWinMain(), 0) << OX_EXAMPLE_NAME;
    EXPECT_GE(frames, 60);
    EXPECT_LT(frames, 600) << "Esc ended the program";
    EXPECT_GT(colours.size(), 2u) << "the picture is not blank";
    for (const auto& box : hl::Boxes()) ADD_FAILURE() << "box: " << box.textSjis;
}
