// The cursor over a full-screen game, on the sdl backend with SDL's dummy
// video driver: the pointer moving over the client area asks the window
// procedure for the cursor's shape, which takes the picture away in full
// screen and gives it back otherwise.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/platform.h"
#include "tests/support/sdl_window.h"

using ox::SHELL;

namespace {

class SdlCursor : public oxtest::SdlWindowTest {
protected:
    static void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void Dispatch() {
        for (const platform::Msg& m : Drain()) platform::DispatchMessage(m);
    }
    static bool PictureShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
};

TEST_F(SdlCursor, ShapeIsAskedOnlyOverTheClientArea) {
    struct Case {
        int x, y;
        bool asked;
    } cases[] = {{0, 0, true}, {799, 599, true}, {400, 300, true}, {-1, 10, false}, {800, 10, false},
                 {10, 600, false}, {10, -3, false}};
    for (const Case& c : cases) {
        Motion(c.x, c.y);
        auto msgs = Drain();
        ASSERT_EQ(msgs.size(), c.asked ? 2u : 1u) << c.x << "," << c.y;
        if (c.asked) {
            EXPECT_EQ(msgs[0].message, WM_SETCURSOR);
            EXPECT_EQ(static_cast<uint32_t>(msgs[0].lParam), (uint32_t{WM_MOUSEMOVE} << 16) | HTCLIENT);
        }
        EXPECT_EQ(msgs.back().message, WM_MOUSEMOVE);
    }
}

TEST_F(SdlCursor, FullScreenTakesThePictureAwayAndWindowedGivesItBack) {
    oxSystem::InitState();
    platform::SetWindowProc(WndProc);
    struct Step {
        int fullscreen, boxOpen;
        bool shown;
    } steps[] = {{1, 0, false}, {1, 0, false}, {0, 0, true}, {1, 0, false}, {1, 1, true}, {1, 0, false}};
    ASSERT_TRUE(PictureShown());
    for (const Step& s : steps) {
        SHELL.fullscreen = s.fullscreen;
        SHELL.messageBoxOpen = s.boxOpen;
        Motion(100, 100);
        Dispatch();
        EXPECT_EQ(PictureShown(), s.shown) << "full screen " << s.fullscreen << " box " << s.boxOpen;
        EXPECT_EQ(SHELL.input.mouseX, 100);
    }
    // Hidden by the show count (windowed, over the client area), the
    // cursor stays hidden when the pointer moves.
    SHELL.fullscreen = SHELL.messageBoxOpen = 0;
    platform::ShowCursor(false);
    Motion(120, 100);
    Dispatch();
    EXPECT_FALSE(PictureShown());
    platform::ShowCursor(true);
    EXPECT_TRUE(PictureShown());
    platform::SetWindowProc(nullptr);
}

}  // namespace
