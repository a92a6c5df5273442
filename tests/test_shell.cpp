// The shell on the headless backend: start-up, the frame, the window
// procedure's message table, the key helpers, boxes, the log and quitting.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ox.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;
using ox::SHELL;

namespace {

struct FrameRecord {
    float delta;
    int sceneChanged;
    int scene;
    int blink;
};

// Runs WinMain with a game that enters scene 1 and records each frame; the
// script gets the frame number (0-based) after each frame and returns false
// to quit.
std::vector<FrameRecord> RunFrames(const std::function<bool(int)>& script, uint32_t startTime = 1000) {
    oxtest::ResetHeadless();
    hl::SetTime(startTime);
    std::vector<FrameRecord> frames;
    oxtest::gameInit = [] { SHELL.frame.scene = 1; };
    oxtest::gameFrame = [&] {
        frames.push_back({SHELL.frame.delta, SHELL.frame.sceneChanged, SHELL.frame.scene, SHELL.frame.blink});
        if (!script(static_cast<int>(frames.size()) - 1)) oxSystem::Quit();
    };
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    return frames;
}

}  // namespace

TEST(Shell, QuitFromGameInitEndsWithStatusZero) {
    oxtest::ResetHeadless();
    int frames = 0;
    oxtest::gameInit = [] { oxSystem::Quit(); };
    oxtest::gameFrame = [&] { ++frames; };
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    EXPECT_EQ(frames, 0);  // the close request is taken before any frame
    EXPECT_FALSE(platform::HasMainWindow());
    EXPECT_EQ(oxtest::lastAppActivate, 0);
}

TEST(Shell, SecondInstanceEndsWithoutWindow) {
    oxtest::ResetHeadless();
    platform::faults::Set("instance.other", 1);
    bool initCalled = false;
    oxtest::gameInit = [&] { initCalled = true; };
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    EXPECT_FALSE(initCalled);
    EXPECT_FALSE(platform::HasMainWindow());
}

TEST(Shell, AGameWithoutATitleKeepsThePrototypesWindowTitleAndLock) {
    oxtest::ResetHeadless();
    oxtest::gameInit = [] { oxSystem::Quit(); };
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    // "ぺけらんぽす（まだ切替が出来てねぇよバカヤロウ）" in Shift-JIS, then the lock's suffix.
    const std::string title =
        "\x82\xD8\x82\xAF\x82\xE7\x82\xF1\x82\xDB\x82\xB7\x81\x69\x82\xDC\x82\xBE\x90\xD8\x91\xD6\x82\xAA\x8F\x6F"
        "\x97\x88\x82\xC4\x82\xCB\x82\xA5\x82\xE6\x83\x6F\x83\x4A\x83\x84\x83\x8D\x83\x45\x81\x6A";
    EXPECT_EQ(title.size(), 48u);
    EXPECT_EQ(std::string(SHELL.mutexName), title + ":OxMutex");
}

TEST(Shell, FirstFrameHasNearZeroDeltaAndSceneChanged) {
    auto frames = RunFrames([](int n) {
        hl::AdvanceTime(16);
        return n < 2;
    });
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FLOAT_EQ(frames[0].delta, 0.0f);
    EXPECT_EQ(frames[0].sceneChanged, 1);
    EXPECT_FLOAT_EQ(frames[1].delta, 0.016f);
    EXPECT_EQ(frames[1].sceneChanged, 0);
}

TEST(Shell, SceneChangeFlagOverThreeFrames) {
    // The frame that writes a new scene number sees 0 for the rest of it;
    // the next frame has 1; the one after has 0 again.
    oxtest::ResetHeadless();
    std::vector<int> inRoutine, between;
    int frame = 0;
    oxtest::gameInit = [] { SHELL.frame.scene = 1; };
    oxtest::gameFrame = [&] {
        inRoutine.push_back(SHELL.frame.sceneChanged);
        if (frame++ == 1) {
            SHELL.frame.scene = 2;  // scene 2 has no routine: watch from outside
            inRoutine.push_back(SHELL.frame.sceneChanged);
        }
    };
    hl::SetPumpHook([&] {
        if (SHELL.frame.scene != 2 || SHELL.quitting) return;
        between.push_back(SHELL.frame.sceneChanged);
        if (between.size() == 2) oxSystem::Quit();
    });
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    EXPECT_EQ(inRoutine, (std::vector<int>{1, 0, 0}));
    // After the changing frame the flag is 1 (for the next frame); after
    // the next frame it is 0.
    EXPECT_EQ(between, (std::vector<int>{1, 0}));
}

TEST(Shell, BlinkIsOnForASecondAndOffFor200ms) {
    std::vector<int> blink;
    auto frames = RunFrames([&](int n) {
        hl::AdvanceTime(100);
        return n < 30;
    }, 0);
    for (auto& f : frames) blink.push_back(f.blink);
    // Frame n starts at t = 100 n; the clock has moved on by 100 ms when the
    // frame's blink timer runs, so frame 9's timer sees t = 1000.
    int firstOff = -1, firstOnAgain = -1;
    for (size_t i = 0; i < blink.size(); ++i) {
        if (firstOff < 0 && blink[i] == 0) firstOff = static_cast<int>(i);
        if (firstOff >= 0 && firstOnAgain < 0 && blink[i] == 1) firstOnAgain = static_cast<int>(i);
    }
    EXPECT_EQ(firstOff, 10);      // off from t = 1000
    EXPECT_EQ(firstOnAgain, 12);  // on again 200 ms later
}

TEST(Shell, FrameDeltaSurvivesClockWrap) {
    auto frames = RunFrames([](int n) {
        hl::AdvanceTime(20);  // crosses 2^32 between the first and second frame
        return n < 1;
    }, 0xFFFFFFF6u);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FLOAT_EQ(frames[1].delta, 0.020f);
}

TEST(Shell, CursorIsHiddenOnlyOverTheClientArea) {
    // Positions relative to the client area's top-left corner; the edges at
    // 800 and 600 are outside. In, in, out must show the cursor again (two
    // hides in a row would leave it hidden).
    struct Pos {
        int dx, dy;
        bool visible;
    } path[] = {{0, 0, false},  {400, 300, false}, {800, 0, true},    {0, 600, true},  {799, 599, false},
                {-1, 0, true},  {0, -1, true},     {10, 10, false},   {10, 10, false}, {900, 10, true}};
    const int n = static_cast<int>(std::size(path));
    std::vector<int> visible, shown;
    RunFrames([&](int frame) {
        if (frame > 0) {
            visible.push_back(platform::IsCursorVisible());
            shown.push_back(SHELL.frame.cursorShown);
        }
        if (frame == n) return false;
        hl::SetCursorScreenPos(SHELL.input.clientLeft + path[frame].dx, SHELL.input.clientTop + path[frame].dy);
        return true;
    });
    ASSERT_EQ(static_cast<int>(visible.size()), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(visible[i], path[i].visible) << i;
        EXPECT_EQ(shown[i], path[i].visible) << i;
    }
}

TEST(Shell, CommandLineIsCutToItsBuffer) {
    oxtest::ResetHeadless();
    oxtest::gameInit = [] { oxSystem::Quit(); };
    std::string line(300, 'c');
    EXPECT_EQ(WinMain(nullptr, nullptr, line.c_str(), 1), 0);
    EXPECT_EQ(std::string(oxSystem::GetCommandLine()), line.substr(0, 255));
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(oxtest::StartEngine(0), 1); }
    void TearDown() override { oxtest::StopEngine(); }
    static void Pump() { oxtest::DrainMessages(); }
};

TEST_F(Messages, DoubleClickSetsOnlyTheDoubleClickFlag) {
    hl::MouseButton(1, true);
    hl::MouseButton(1, false);
    Pump();
    EXPECT_EQ(SHELL.input.leftClick, 1);
    SHELL.input.leftClick = 0;
    hl::MouseButton(1, true, /*doubleClick=*/true);
    Pump();
    EXPECT_EQ(SHELL.input.leftDoubleClick, 1);
    EXPECT_EQ(SHELL.input.leftClick, 0);
    EXPECT_EQ(SHELL.input.leftHeld, 0);
}

TEST_F(Messages, ReleasingAnEarlierKeyKeepsTheLaterOne) {
    hl::KeyDown('A');
    hl::KeyDown('B');
    hl::KeyUp('A');
    Pump();
    EXPECT_EQ(SHELL.input.pressedKey, 'B');
    EXPECT_EQ(SHELL.input.lastKey, 'B');
    hl::KeyUp('B');
    Pump();
    EXPECT_EQ(SHELL.input.pressedKey, 0);
    EXPECT_EQ(SHELL.input.lastKey, 'B');
}

TEST_F(Messages, MousePositionIsUnsignedAndClientOriginSigned) {
    hl::MouseMove(-5, 20);
    hl::MoveWindow(-30, 40);
    Pump();
    EXPECT_EQ(SHELL.input.mouseX, 65531);
    EXPECT_EQ(SHELL.input.mouseY, 20);
    EXPECT_EQ(SHELL.input.clientLeft, -30);
    EXPECT_EQ(SHELL.input.clientTop, 40);
}

TEST_F(Messages, AltModes) {
    struct Case {
        int mode, vk;
        int expectPressed;
    } cases[] = {
        {0, VK_MENU, 0}, {0, VK_F10, 0}, {0, 'X', 0},  // mode 0 swallows every system key
        {2, VK_MENU, 0}, {2, VK_F10, VK_F10}, {2, 'X', 'X'},  // mode 2 holds back only Alt
        {1, VK_MENU, VK_MENU},
    };
    for (const Case& c : cases) {
        SHELL.input.pressedKey = 0;
        oxInput::SetAltMode(c.mode);
        hl::SysKeyDown(c.vk);
        Pump();
        EXPECT_EQ(SHELL.input.pressedKey, c.expectPressed) << "mode " << c.mode << " key " << c.vk;
    }
}

TEST_F(Messages, WhatReachesTheDefaultHandling) {
    // The table's result column: which messages the system's default
    // procedure still sees, and what the window procedure returns.
    struct Case {
        const char* name;
        uint32_t message;
        platform::WParam wParam;
        int altMode, fullscreen, boxOpen;
        bool passedOn;
        platform::LResult result;
    } cases[] = {
        {"Alt, mode 0", WM_SYSKEYDOWN, VK_MENU, 0, 0, 0, false, 0},
        {"F10, mode 0", WM_SYSKEYDOWN, VK_F10, 0, 0, 0, false, 0},
        {"Alt+X, mode 0", WM_SYSKEYDOWN, 'X', 0, 0, 0, false, 0},
        {"Alt, mode 2", WM_SYSKEYDOWN, VK_MENU, 2, 0, 0, false, 0},
        {"F10, mode 2", WM_SYSKEYDOWN, VK_F10, 2, 0, 0, true, 0},
        {"Alt, mode 1", WM_SYSKEYDOWN, VK_MENU, 1, 0, 0, true, 0},
        {"key down", WM_KEYDOWN, 'A', 0, 0, 0, true, 0},
        {"screen saver", WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0, 0, 0, false, 0},
        {"minimise", WM_SYSCOMMAND, 0xF020, 0, 0, 0, true, 0},
        {"left double click", WM_LBUTTONDBLCLK, 0, 0, 0, 0, false, 0},
        {"right double click", WM_RBUTTONDBLCLK, 0, 0, 0, 0, false, 0},
        {"hot key", WM_HOTKEY, 0xBF01, 0, 0, 0, false, 0},
        {"activated", WM_ACTIVATEAPP, 1, 0, 0, 0, false, 0},
        {"cursor, windowed", WM_SETCURSOR, 0, 0, 0, 0, true, 0},
        {"cursor, full screen", WM_SETCURSOR, 0, 0, 1, 0, false, 1},
        {"cursor, full screen, box open", WM_SETCURSOR, 0, 0, 1, 1, true, 0},
        {"mouse move", WM_MOUSEMOVE, 0, 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        oxInput::SetAltMode(c.altMode);
        SHELL.fullscreen = c.fullscreen;
        SHELL.messageBoxOpen = c.boxOpen;
        hl::ClearDefaultHandled();
        EXPECT_EQ(platform::SendMessage(c.message, c.wParam, 0), c.result) << c.name;
        EXPECT_EQ(hl::DefaultHandled() == std::vector<uint32_t>{c.message}, c.passedOn) << c.name;
    }
    SHELL.fullscreen = SHELL.messageBoxOpen = 0;
}

TEST_F(Messages, KeyUpBookkeepingHotKeysAndTheScroller) {
    oxInput::WatchKey('W');
    for (int i = 0; i < 2; ++i) {
        hl::KeyDown('W');
        hl::KeyUp('W');
    }
    hl::KeyUp('V');
    hl::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(oxInput::GetWatchCount(), 2);
    EXPECT_EQ(SHELL.input.shiftToggle, 1);
    hl::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(SHELL.input.shiftToggle, 0);

    platform::SendMessage(WM_HOTKEY, 0xBF01, 0);
    EXPECT_EQ(SHELL.input.pressedKey, VK_SNAPSHOT);
    platform::SendMessage(WM_HOTKEY, 0xBF02, 0);
    EXPECT_EQ(SHELL.input.pressedKey, 257);
    oxInput::BeginCapture();
    platform::SendMessage(WM_HOTKEY, 0xBF01, 0);
    EXPECT_EQ(SHELL.input.pressedKey, 257);
    oxInput::EndCapture();

    // In scroller mode key-downs go to the scroller key only.
    oxDraw::DRAW.scrollerMode = 1;
    hl::KeyDown('S');
    Pump();
    EXPECT_EQ(SHELL.input.scrollerKey, 'S');
    EXPECT_EQ(SHELL.input.pressedKey, 0);
    EXPECT_EQ(SHELL.input.lastKey, 257);  // from the hot key above
    hl::KeyUp('S');
    Pump();
    EXPECT_EQ(SHELL.input.scrollerKey, 0);
    oxDraw::DRAW.scrollerMode = 0;
}

TEST_F(Messages, ActivationAndCursorConfinement) {
    oxDraw::DRAW.screenWidth = 800;
    oxDraw::DRAW.screenHeight = 600;
    SHELL.confineOption = 1;
    SHELL.frame.delta = 0.5f;
    hl::Activate(true);
    Pump();
    EXPECT_EQ(SHELL.input.active, 1);
    EXPECT_FLOAT_EQ(SHELL.frame.delta, 0.0f);
    EXPECT_EQ(oxtest::lastAppActivate, 1);
    EXPECT_EQ(oxSystem::IsCursorConfined(), 1);

    // A move confines again, to the new client area.
    hl::MoveWindow(10, 20);
    Pump();
    platform::Rect r{};
    ASSERT_TRUE(platform::GetCursorClip(&r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 810);
    EXPECT_EQ(r.bottom, 620);

    // A right double click toggles.
    hl::MouseButton(2, true, true);
    Pump();
    EXPECT_EQ(oxSystem::IsCursorConfined(), 0);
    hl::MouseButton(2, true, true);
    Pump();
    EXPECT_EQ(oxSystem::IsCursorConfined(), 1);

    // Deactivation frees the cursor and shows it.
    SHELL.frame.cursorShown = 0;
    hl::Activate(false);
    Pump();
    EXPECT_EQ(SHELL.input.active, 0);
    EXPECT_EQ(oxSystem::IsCursorConfined(), 0);
    EXPECT_EQ(SHELL.frame.cursorShown, 1);
    SHELL.confineOption = 0;
}

TEST_F(Messages, CaptureModeTakesKeysAside) {
    oxInput::BeginCapture();
    hl::KeyDown('Q');
    hl::MouseButton(1, true);
    Pump();
    EXPECT_EQ(SHELL.input.captureKey, 'Q');
    EXPECT_EQ(SHELL.input.captureLeft, 1);
    EXPECT_EQ(SHELL.input.pressedKey, 0);
    EXPECT_EQ(SHELL.input.leftHeld, 0);
    int state = 0;
    oxInput::KeyState('Q', &state);  // the key is down, but captured
    EXPECT_EQ(state, 0);
    oxInput::EndCapture();
}

TEST_F(Messages, KeyStateReadsUpDuringAFadeTheScrollerAndCapture) {
    hl::KeyDown(VK_LEFT);
    Pump();
    struct Case {
        const char* name;
        int fadeStep, scroller, capture;
        int expect;
    } cases[] = {
        {"closing fade", 3, 0, 0, 0}, {"opening fade", 10, 0, 0, 0}, {"scroller", 0, 1, 0, 0},
        {"capture", 0, 0, 1, 0},      {"none", 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        oxDraw::DRAW.transitionStep = c.fadeStep;
        oxDraw::DRAW.scrollerMode = c.scroller;
        SHELL.input.capture = c.capture;
        int state = 1;
        oxInput::KeyState(VK_LEFT, &state);
        EXPECT_EQ(state, c.expect) << c.name;
    }
}

TEST(Quit, CloseProtocolRunsTheQuitSequenceOnceAndDestroysOnce) {
    // From the program (Esc, twice) and from the window (its close button):
    // one close request in the queue, one quit message, the window gone.
    struct Case {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"Esc twice", [] {
             hl::KeyDown(VK_ESCAPE);
             hl::KeyDown(VK_ESCAPE);
         }},
        {"close button", [] { hl::CloseButton(); }},
        {"Esc in scroller mode", [] {
             oxDraw::DRAW.scrollerMode = 1;
             hl::KeyDown(VK_ESCAPE);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(oxtest::StartEngine(0), 1);
        c.start();
        platform::Msg m;
        int closes = 0, quits = 0;
        while (platform::PeekMessage(&m)) {
            if (m.message == WM_CLOSE) ++closes;
            if (m.message == WM_QUIT) {
                ++quits;
                continue;
            }
            platform::DispatchMessage(m);
        }
        EXPECT_EQ(closes, 1) << c.name;
        EXPECT_EQ(quits, 1) << c.name;
        EXPECT_EQ(SHELL.quitting, 1) << c.name;
        EXPECT_EQ(SHELL.input.closeState, 2) << c.name;
        EXPECT_FALSE(platform::HasMainWindow()) << c.name;
        oxDraw::DRAW.scrollerMode = 0;
    }
}

TEST(Quit, EscTwiceRunsTheReleaseStepsOnce) {
    // The release steps start by freeing the cursor: a cursor confined after
    // the first Esc stays confined through the second.
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    hl::KeyDown(VK_ESCAPE);
    hl::KeyDown(VK_ESCAPE);
    platform::Msg m;
    ASSERT_TRUE(platform::PeekMessage(&m));
    platform::DispatchMessage(m);
    EXPECT_EQ(SHELL.quitting, 1);
    oxSystem::ConfineCursor();
    oxtest::DrainMessages();
    EXPECT_EQ(oxSystem::IsCursorConfined(), 1);
    EXPECT_FALSE(platform::HasMainWindow());
    oxSystem::FreeCursor();
}

TEST(Quit, QuitOnErrorOnlyWhenTheFlagIsSet) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    EXPECT_EQ(oxSystem::QuitOnError(), 0);
    EXPECT_EQ(SHELL.quitting, 0);
    oxSystem::Error("oxTest::Op", "bad");
    EXPECT_EQ(oxSystem::QuitOnError(), 1);
    EXPECT_EQ(SHELL.quitting, 1);
    oxtest::DrainMessages();
    EXPECT_FALSE(platform::HasMainWindow());
}

TEST(KeyHelpers, KeyStateFollowsThePress) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    int state = 0;
    std::vector<int> seen;
    auto poll = [&] {
        oxtest::DrainMessages();
        oxInput::KeyState(VK_LEFT, &state);
        seen.push_back(state);
    };
    poll();
    hl::KeyDown(VK_LEFT);
    poll();
    poll();
    poll();
    hl::KeyUp(VK_LEFT);
    poll();
    poll();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3, 3, 2, 0}));
    // A press and release between two polls leaves the key up, as the key
    // state follows the messages taken from the queue.
    hl::KeyDown(VK_LEFT);
    hl::KeyUp(VK_LEFT);
    poll();
    EXPECT_EQ(state, 0);
    EXPECT_EQ(SHELL.input.lastKey, VK_LEFT);
    EXPECT_EQ(SHELL.input.pressedKey, 0);
    oxtest::StopEngine();
}

TEST(KeyHelpers, WaitKeys) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    // Enter pressed and released before the first call is reported at once.
    hl::KeyDown(VK_RETURN);
    hl::KeyUp(VK_RETURN);
    oxtest::DrainMessages();
    EXPECT_EQ(oxInput::WaitKeys(13, 1, 0), 13);
    EXPECT_EQ(oxInput::WaitKeys(13, 1, 0), 0);
    // A left click: held, nothing yet; released, 1.
    hl::MouseButton(1, true);
    oxtest::DrainMessages();
    EXPECT_EQ(oxInput::WaitKeys(13, 1, 0), 0);
    hl::MouseButton(1, false);
    oxtest::DrainMessages();
    EXPECT_EQ(oxInput::WaitKeys(13, 1, 0), 1);
    // A key not in the list is never reported.
    hl::KeyDown('Z');
    hl::KeyUp('Z');
    oxtest::DrainMessages();
    EXPECT_EQ(oxInput::WaitKeys(13, 1, 0), 0);
    oxtest::StopEngine();
}

TEST(Boxes, ErrorBoxTextTitleAndFlag) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    hl::ClearBoxes();
    const char* bmp = "BMP\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1";
    EXPECT_EQ(oxSystem::Error("oxDraw::LoadObject", bmp), 0);
    ASSERT_EQ(hl::Boxes().size(), 1u);
    EXPECT_EQ(hl::Boxes()[0].textSjis, std::string("oxDraw::LoadObject : ") + bmp);
    EXPECT_EQ(hl::Boxes()[0].titleSjis, "\x83\x47\x83\x89\x81\x5B\x94\xAD\x90\xB6");  // エラー発生
    EXPECT_FALSE(hl::Boxes()[0].yesNo);
    EXPECT_EQ(hl::BeepCount(), 1);
    EXPECT_EQ(oxSystem::GetError(), 1);
    EXPECT_EQ(oxSystem::GetError(), 1);
    // The error box leaves the cursor, the box-open flag and the frame timer.
    SHELL.frame.cursorShown = 0;
    SHELL.frame.delta = 0.5f;
    oxSystem::Error("oxTest::Op", "again");
    EXPECT_EQ(SHELL.frame.cursorShown, 0);
    EXPECT_EQ(SHELL.messageBoxOpen, 0);
    EXPECT_FLOAT_EQ(SHELL.frame.delta, 0.5f);
    oxtest::StopEngine();
}

TEST(Boxes, MessageAndAsk) {
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    hl::ClearBoxes();
    SHELL.frame.cursorShown = 0;
    SHELL.frame.delta = 0.5f;
    oxSystem::Message("score %d", 12);
    EXPECT_FLOAT_EQ(SHELL.frame.delta, 0.0f);  // the time in the box is not a frame's
    ASSERT_EQ(hl::Boxes().size(), 1u);
    EXPECT_EQ(hl::Boxes()[0].textSjis, "score 12\r\n");
    EXPECT_EQ(SHELL.frame.cursorShown, 1);  // the box shows the cursor
    EXPECT_EQ(SHELL.messageBoxOpen, 0);

    hl::QueueBoxAnswer(IDYES);
    EXPECT_EQ(oxSystem::Ask("again?"), 1);
    hl::QueueBoxAnswer(IDNO);
    EXPECT_EQ(oxSystem::Ask("again?"), 0);
    EXPECT_TRUE(hl::Boxes().back().yesNo);

    // A text longer than the box buffer is cut, keeping the line end.
    std::string longText(400, 'x');
    oxSystem::Message("%s", longText.c_str());
    EXPECT_EQ(hl::Boxes().back().textSjis.size(), 255u);
    EXPECT_EQ(hl::Boxes().back().textSjis.substr(253), "\r\n");
    oxtest::StopEngine();
}

TEST(Log, OneLinePerCall) {
    std::string dir = oxtest::TempDir();
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    oxSystem::Log("a=%d", 1);
    oxSystem::Log("b");
    std::ifstream in("DEBUG.TXT");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "a=1\nb\n");
    std::filesystem::current_path(cwd);
}
