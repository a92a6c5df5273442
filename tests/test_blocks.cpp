// The falling-block game through the real main loop on the headless backend:
// injected key messages, a clock moved by the test, presented frames read back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/game/game.h"
#include "ox.h"
#include "platform/headless.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;
using ox::SHELL;

namespace {

constexpr uint32_t kStep = 16;  // ms per frame

// Runs the game; `between` is called after every frame (n = frames done so
// far) and returns false to end the program.
void RunGame(const std::function<bool(int)>& between) {
    oxtest::ResetHeadless();
    oxtest::SetProgramDir(OX_BUILD_DIR);  // bmp/ lies beside the game
    GAME = GameState{};
    hl::SetTime(1000);
    int frames = 0;
    uint64_t presents = platform::PresentCount();
    hl::SetPumpHook([&] {
        if (SHELL.quitting) return;
        // One pump per frame: the loop pumps once when the queue is empty.
        if (platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        ++frames;
        if (!between(frames)) {
            oxSystem::Quit();
            return;
        }
        hl::AdvanceTime(kStep);
    });
    ASSERT_EQ(oxtest::RunWinMain(), 0);
}

uint32_t Pixel(int x, int y) {
    const auto& f = hl::LastFrame();
    return f.rgb[static_cast<size_t>(y) * f.width + x];
}

bool Near(uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8) {
        int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
        if (d > 8 || d < -8) return false;
    }
    return true;
}

}  // namespace

TEST(Blocks, FirstFrameDrawsAllEightBlocks) {
    platform::Image tiles;
    ASSERT_TRUE(platform::LoadBmpFile(oxtest::EnginePath(std::string(OX_BUILD_DIR) + "/bmp/block.bmp"), &tiles));
    RunGame([](int n) { return n < 1; });
    EXPECT_EQ(GAME.blocks[0].fl, 1);
    EXPECT_FLOAT_EQ(GAME.blocks[0].x, 360.0f);
    EXPECT_FLOAT_EQ(GAME.blocks[0].y, -40.0f);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(GAME.blocks[i].fl, 0);
        EXPECT_FLOAT_EQ(GAME.blocks[i].x, 0.0f);
        EXPECT_EQ(GAME.blocks[i].xn, 0);
    }
    // The unspawned blocks sit at (0, 0) with tile 0: it shows beside the
    // overlay text and outside the mouse marker at (-10, -10)-(10, 10).
    for (auto [x, y] : {std::pair{3, 15}, {3, 25}, {4, 36}, {36, 3}, {20, 5}})
        EXPECT_TRUE(Near(Pixel(x, y), tiles.rgb[static_cast<size_t>(y) * tiles.width + x])) << x << "," << y;
}

TEST(Blocks, FallSpeedNormalAndWithDownHeld) {
    float yAfterOneSecond = 0;
    RunGame([&](int n) {
        if (n == 1 + 1000 / kStep) {
            yAfterOneSecond = GAME.blocks[0].y;
            return false;
        }
        return true;
    });
    // The first frame moves by 0 (a fresh block's speed), the 62 after it
    // by 100 px/s.
    EXPECT_NEAR(yAfterOneSecond, -40.0f + 100.0f * 62 * kStep / 1000.0f, 0.01f);

    float yHeld = 0;
    RunGame([&](int n) {
        if (n == 2) hl::KeyDown(VK_DOWN);
        if (n == 2 + 1000 / kStep) {
            yHeld = GAME.blocks[0].y;
            return false;
        }
        return true;
    });
    // Frames 2 and 3 fall at 100 px/s (frame 3 reads the press after its
    // move), the 61 after them at 200.
    EXPECT_NEAR(yHeld, -40.0f + 100.0f * 2 * kStep / 1000.0f + 200.0f * 61 * kStep / 1000.0f, 0.01f);
}

TEST(Blocks, LandsAfterAboutSixSeconds) {
    int landedAt = 0;
    RunGame([&](int n) {
        if (GAME.blocks[0].s_fl == 0 && landedAt == 0) landedAt = n;
        return landedAt == 0 && n < 1000;
    });
    EXPECT_NEAR(landedAt * kStep / 1000.0, 6.0, 0.1);
    EXPECT_FLOAT_EQ(GAME.blocks[0].y, 560.0f);
}

TEST(Blocks, LeftFourTimesStopsAtTheWall) {
    std::vector<float> xs;
    RunGame([&](int n) {
        // Pressed for a frame, released for two (the state reads 2 and then
        // 0 before the next press can read 1), four times.
        if (n % 3 == 1 && n < 12) hl::KeyDown(VK_LEFT);
        if (n % 3 == 2 && n < 12) {
            hl::KeyUp(VK_LEFT);
            xs.push_back(GAME.blocks[0].x);
        }
        return n < 12;
    });
    EXPECT_EQ(xs, (std::vector<float>{320, 280, 240, 240}));
}

TEST(Blocks, UpCyclesTheTile) {
    std::vector<int> tiles;
    RunGame([&](int n) {
        if (n % 3 == 1 && n < 9) hl::KeyDown(VK_UP);
        if (n % 3 == 2 && n < 9) {
            hl::KeyUp(VK_UP);
            tiles.push_back(GAME.blocks[0].xn);
        }
        return n < 9;
    });
    EXPECT_EQ(tiles, (std::vector<int>{1, 2, 0}));
}

TEST(Blocks, LandedBlockStaysAndTheNextSpawnsNextFrame) {
    int landed = 0;
    bool checked = false;
    RunGame([&](int n) {
        if (n == 2) hl::KeyDown(VK_RIGHT);
        if (n == 3) hl::KeyUp(VK_RIGHT);
        if (landed == 0 && GAME.blocks[0].s_fl == 0 && GAME.blocks[0].fl == 1) {
            landed = n;
            EXPECT_EQ(GAME.blocks[1].fl, 0);  // not in the landing frame
            return true;
        }
        if (landed && n == landed + 1) {
            EXPECT_EQ(GAME.blocks[1].fl, 1);
            EXPECT_FLOAT_EQ(GAME.blocks[1].x, 360.0f);
            EXPECT_FLOAT_EQ(GAME.blocks[1].y, -40.0f);
            EXPECT_FLOAT_EQ(GAME.blocks[0].x, 400.0f);
            EXPECT_FLOAT_EQ(GAME.blocks[0].y, 560.0f);
            checked = true;
            return false;
        }
        return n < 1000;
    });
    EXPECT_TRUE(checked);
}

TEST(Blocks, AfterTheEighthLandingNothingMoves) {
    int allDone = 0;
    std::vector<float> before;
    RunGame([&](int n) {
        hl::AdvanceTime(84);  // 100 ms frames: eight falls take about 48 s
        bool done = true;
        for (auto& b : GAME.blocks) done = done && b.fl == 1 && b.s_fl == 0;
        if (done && allDone == 0) {
            allDone = n;
            for (auto& b : GAME.blocks) before.push_back(b.y);
            hl::KeyDown(VK_LEFT);
        }
        return allDone == 0 ? n < 2000 : n < allDone + 5;
    });
    ASSERT_GT(allDone, 0);
    EXPECT_EQ(GAME.n_fl, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(GAME.blocks[i].y, 560.0f);
        EXPECT_FLOAT_EQ(GAME.blocks[i].x, 360.0f);
    }
}

TEST(Blocks, KeysReadZeroDuringAFade) {
    std::vector<float> xs;
    RunGame([&](int n) {
        if (n == 1) oxDraw::FadeIn();  // ten presents of fade follow
        if (n == 2) hl::KeyDown(VK_LEFT);
        if (n == 3) hl::KeyUp(VK_LEFT);
        if (n == 4) xs.push_back(GAME.blocks[0].x);
        if (n == 14) hl::KeyDown(VK_LEFT);  // after the fade
        if (n == 15) {
            hl::KeyUp(VK_LEFT);
            xs.push_back(GAME.blocks[0].x);
        }
        return n < 15;
    });
    EXPECT_EQ(xs, (std::vector<float>{360, 320}));
}

TEST(Blocks, OverlayShowsTheLastBlocksValues) {
    std::vector<uint32_t> first, second;
    auto grab = [](std::vector<uint32_t>& out) {
        for (int y = 90; y < 104; ++y)
            for (int x = 10; x < 70; ++x) out.push_back(Pixel(x, y));
    };
    RunGame([&](int n) {
        // Block 7 is printed last: its "x=" line shows 0 until it spawns.
        if (n == 2) grab(first);
        if (n == 2) GAME.blocks[7].x = 123.0f;
        if (n == 3) {
            grab(second);
            return false;
        }
        return true;
    });
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
}
