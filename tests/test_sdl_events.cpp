// The sdl backend's translation of SDL events into window messages, on SDL's
// dummy video driver: the events are pushed as SDL would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "tests/support/sdl_window.h"

namespace {

// The tests push hand-made events into SDL's queue and compare the messages Drain returns by
// count, order and parameters. Drain comes after each group of pushes, because leftover messages
// would upset the next size check. The last test posts a message directly from a second thread.
class SdlEvents : public oxtest::SdlWindowTest {
protected:
    static void Key(SDL_Keycode k, bool down, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        // The modifier travels inside the event, so Alt+X needs no earlier Alt press.
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
};

TEST_F(SdlEvents, KeysBecomeVirtualKeyMessages) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        uint32_t message;
        int vk;
    } cases[] = {
        {SDLK_LEFT, 0, WM_KEYDOWN, 37},   {SDLK_UP, 0, WM_KEYDOWN, 38},     {SDLK_RIGHT, 0, WM_KEYDOWN, 39},
        {SDLK_DOWN, 0, WM_KEYDOWN, 40},   {SDLK_ESCAPE, 0, WM_KEYDOWN, 27}, {SDLK_RETURN, 0, WM_KEYDOWN, 13},
        {SDLK_LSHIFT, 0, WM_KEYDOWN, 16}, {SDLK_a, 0, WM_KEYDOWN, 'A'},     {SDLK_7, 0, WM_KEYDOWN, '7'},
        {SDLK_F10, 0, WM_SYSKEYDOWN, 121}, {SDLK_LALT, 0, WM_SYSKEYDOWN, 18},
        {SDLK_x, KMOD_LALT, WM_SYSKEYDOWN, 'X'},
    };
    for (const Case& c : cases) {
        Key(c.key, true, c.mod);
        auto msgs = Drain();
        ASSERT_EQ(msgs.size(), 1u) << c.key;
        EXPECT_EQ(msgs[0].message, c.message) << c.key;
        EXPECT_EQ(static_cast<int>(msgs[0].wParam), c.vk) << c.key;
        EXPECT_TRUE(platform::IsKeyDown(c.vk));
        Key(c.key, false, c.mod);
        msgs = Drain();
        ASSERT_EQ(msgs.size(), 1u);
        // The release carries the same modifier as the press, so a system key ends as one too:
        // Alt+X gives WM_SYSKEYDOWN, then WM_SYSKEYUP.
        EXPECT_EQ(msgs[0].message, c.message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP);
        EXPECT_FALSE(platform::IsKeyDown(c.vk));
    }
}

TEST_F(SdlEvents, MouseMotionButtonsAndDoubleClicks) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 123;
    e.motion.y = 456;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so the motion's 123 and 456 would otherwise linger in bytes that the
    // button fields share.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same variable can be changed and pushed again. The
    // click count alone makes this press a double click.
    e.button.clicks = 2;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
    auto msgs = Drain();
    // Five events give six messages, because the motion yields two.
    ASSERT_EQ(msgs.size(), 6u);
    EXPECT_EQ(msgs[0].message, WM_SETCURSOR);  // over the client area
    EXPECT_EQ(msgs[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(msgs[1].lParam, (456 << 16) | 123);
    EXPECT_EQ(msgs[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(msgs[3].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(msgs[4].message, WM_LBUTTONUP);
    EXPECT_EQ(msgs[5].message, WM_RBUTTONDOWN);
}

TEST_F(SdlEvents, WindowEvents) {
    auto push = [](Uint8 ev, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        e.window.data1 = a;
        e.window.data2 = b;
        SDL_PushEvent(&e);
    };
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_MOVED, -20, 30);
    push(SDL_WINDOWEVENT_CLOSE);
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(msgs[0].wParam, 1u);
    EXPECT_EQ(msgs[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(msgs[1].wParam, 0u);
    EXPECT_EQ(msgs[2].message, WM_MOVE);
    // The sign of x must not spill into y: -20 is 0xFFEC in the low half and 30 is 0x001E in the
    // high half, giving 0x001EFFEC.
    EXPECT_EQ(static_cast<uint32_t>(msgs[2].lParam), (30u << 16) | 0xFFECu);  // -20 as 16 bits
    EXPECT_EQ(msgs[3].message, WM_CLOSE);
}

TEST_F(SdlEvents, PostFromAnotherThreadWakesTheWait) {
    SDL_Thread* t = SDL_CreateThread(
        [](void*) -> int {
            // The delay gives the main thread time to block in WaitMessage before the post
            // arrives.
            SDL_Delay(20);
            platform::PostMessage(MM_MCINOTIFY, 1, 0);
            return 0;
        },
        "poster", nullptr);
    platform::WaitMessage();
    auto msgs = Drain();
    // Joined before the ASSERT, which returns from the test on failure and would leave the thread
    // unjoined.
    SDL_WaitThread(t, nullptr);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().message, MM_MCINOTIFY);
}

}  // namespace
