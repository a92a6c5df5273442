// The pad example with a joystick plugged in: SDL's virtual joystick on the
// real sdl backend (SDL's dummy drivers, no display). At rest the analog dot
// is centred and the button boxes are dark; pushed down-right with button 1
// held, the dot ramps to the box's corner and button 1's box lights.
#include <SDL2/SDL.h>  // tests do not get SDL's include folder; the library links it
#include <gtest/gtest.h>

#include "app/shell_internal.h"
#include "engine/system/system_internal.h"
#include "ox.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace {

// Before any platform call: this executable runs on the sdl backend.
const bool kSdlChosen = oxtest::UseSdlDummyBackend();

bool Green(int x, int y) {
    int r, g, b;
    oxDraw::ReadPixel(x, y, &r, &g, &b);
    return g > 200 && r < 100 && b < 100;
}
bool Red(int x, int y) {
    int r, g, b;
    oxDraw::ReadPixel(x, y, &r, &g, &b);
    return r > 200 && g < 100 && b < 100;
}

// Where pad.cpp draws joystick 0: the analog box's centre and button 1's box.
constexpr int kDotX = 40 + 101, kDotY = 261, kButton1X = 40 + 20, kButton1Y = 410;

TEST(PadExample, AVirtualJoystickMovesTheDotAndLightsItsButton) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    oxSystem::InitState();
    platform::SetWindowProc(WndProc);
    ASSERT_TRUE(platform::CreateMainWindow("pad test", 0, 0, 800, 600, true, false));
    ox::SHELL.hasWindow = 1;

    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* device = SDL_JoystickOpen(index);
    ASSERT_NE(device, nullptr);
    GameInit();  // the screen, and the joystick's centre measured at rest
    ox::RunFrame();  // the main loop's frame: the delta, then GameFrame
    EXPECT_TRUE(Green(kDotX, kDotY)) << "the dot is centred at rest";
    EXPECT_FALSE(Red(kButton1X, kButton1Y)) << "button 1 is not lit at rest";

    SDL_JoystickSetVirtualAxis(device, 0, 32767);  // full right
    SDL_JoystickSetVirtualAxis(device, 1, 32767);  // full down
    SDL_JoystickSetVirtualButton(device, 0, 1);
    // The analog value ramps with the clock: frames until the dot reaches
    // the corner (100, 100), for at most five seconds.
    const uint32_t start = platform::TimeMs();
    bool corner = false;
    while (!corner && platform::TimeMs() - start < 5000) {
        ox::RunFrame();
        corner = Green(kDotX + 100, kDotY + 100);
        SDL_Delay(5);
    }
    EXPECT_TRUE(corner) << "the dot never reached the down-right corner";
    EXPECT_FALSE(Green(kDotX, kDotY)) << "the dot left the centre";
    EXPECT_TRUE(Red(kButton1X, kButton1Y)) << "button 1 is lit";

    SDL_JoystickClose(device);
    SDL_JoystickDetachVirtual(index);
    oxSystem::Quit();
}

}  // namespace
