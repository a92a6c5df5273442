// The frame's mouse bookkeeping, the general boxes' titles and icons, and a
// closing fade into a scene that has a frame routine, on the headless backend
// through the real main loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;
using ox::SHELL;

namespace {

struct Mouse {
    int moveX, moveY;
    int leftClick, rightClick, leftDouble, rightDouble;
    int leftLatch, rightLatch;
    bool operator==(const Mouse&) const = default;
};

TEST(Frame, MouseMovementAndOneFrameFlags) {
    oxtest::ResetHeadless();
    // Input posted during frame n is handled before frame n + 1.
    const std::vector<std::function<void()>> input = {
        [] {
            hl::MouseMove(100, 50);
            hl::MouseButton(1, true);
            hl::MouseButton(2, true);
        },
        [] {
            hl::MouseMove(90, 70);
            hl::MouseButton(1, false);
            hl::MouseButton(1, true, true);
            hl::MouseButton(2, false);
            hl::MouseButton(2, true, true);
        },
        [] {},
        [] {},
    };
    std::vector<Mouse> seen;
    oxtest::gameInit = [] { SHELL.frame.scene = 1; };
    oxtest::gameFrame = [&] {
        const ox::InputState& in = SHELL.input;
        seen.push_back({SHELL.frame.mouseMoveX, SHELL.frame.mouseMoveY, in.leftClick, in.rightClick,
                        in.leftDoubleClick, in.rightDoubleClick, in.leftLatch, in.rightLatch});
        if (seen.size() <= input.size()) input[seen.size() - 1]();
        else oxSystem::Quit();
    };
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    const std::vector<Mouse> expected = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {100, 50, 1, 1, 0, 0, 1, 1},  // the presses' frame
        {-10, 20, 0, 0, 1, 1, 1, 1},  // clicks gone, the double clicks' frame
        {0, 0, 0, 0, 0, 0, 1, 1},     // every one-frame flag gone; the latches stay
        {0, 0, 0, 0, 0, 0, 1, 1},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(seen[i] == expected[i]) << "frame " << i;
}

TEST(Boxes, TitlesAndIconsOfMessageAndAsk) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    const std::string kMessageTitle = "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57";  // メッセージ
    const std::string kErrorTitle = "\x83\x47\x83\x89\x81\x5B\x94\xAD\x90\xB6";    // エラー発生
    struct Case {
        const char* name;
        void (*show)();
        const std::string& title;
        platform::BoxKind icon;
        bool yesNo;
    } cases[] = {
        {"Message", [] { oxSystem::Message("m"); }, kMessageTitle, platform::BoxKind::Warning, false},
        {"Ask", [] { oxSystem::Ask("a"); }, kMessageTitle, platform::BoxKind::Question, true},
        {"Error", [] { oxSystem::Error("oxTest::Op", "e"); }, kErrorTitle, platform::BoxKind::Warning, false},
    };
    for (const Case& c : cases) {
        hl::ClearBoxes();
        c.show();
        ASSERT_EQ(hl::Boxes().size(), 1u) << c.name;
        EXPECT_EQ(hl::Boxes()[0].titleSjis, c.title) << c.name;
        EXPECT_EQ(hl::Boxes()[0].kind, static_cast<int>(c.icon)) << c.name;
        EXPECT_EQ(hl::Boxes()[0].yesNo, c.yesNo) << c.name;
    }
    oxtest::StopEngine();
}

TEST(FadeLoop, ClosingFadeIntoASceneWithAFrameRoutine) {
    // Scene 2 has no routine; the fade started at start-up runs for ten
    // frames, then scene 1's routine runs with the scene-changed flag 1 once.
    oxtest::ResetHeadless();
    struct Call {
        int sceneChanged;
        uint64_t presentsBefore;
        int transitionDir;
    };
    std::vector<Call> calls;
    uint64_t presentsAtStart = 0;
    oxtest::gameInit = [&] {
        oxDraw::Screen(800, 600, 1);
        presentsAtStart = platform::PresentCount();
        SHELL.frame.scene = 2;
        SHELL.frame.nextScene = 1;
        oxDraw::FadeOut();
    };
    oxtest::gameFrame = [&] {
        calls.push_back({SHELL.frame.sceneChanged, platform::PresentCount() - presentsAtStart,
                         oxDraw::DRAW.transitionDir});
        oxDraw::Flip();
        if (calls.size() == 3) oxSystem::Quit();
    };
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].sceneChanged, 1);
    EXPECT_EQ(calls[0].presentsBefore, 10u);  // the ten fade frames came first
    EXPECT_EQ(calls[0].transitionDir, 0);
    EXPECT_EQ(calls[1].sceneChanged, 0);
    EXPECT_EQ(calls[2].sceneChanged, 0);
}

}  // namespace
