// Joystick slots stay with their devices on the sdl backend: SDL's virtual
// joysticks are plugged in and out under the two slots.
#include <SDL2/SDL.h>  // tests do not get SDL's include folder; the library links it
#include <gtest/gtest.h>

#include "engine/input/joystick.h"
#include "platform/joystick.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace pj = platform::joystick;

namespace {

const bool kSdlChosen = oxtest::UseSdlDummyBackend();

// A plugged-in pad the test drives; each holds down its own button.
struct Pad {
    int instance = -1;
    SDL_Joystick* device = nullptr;
    void Plug(uint32_t buttons) {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        device = SDL_JoystickOpen(index);
        ASSERT_NE(device, nullptr);
        instance = SDL_JoystickInstanceID(device);
        for (int b = 0; b < 8; ++b) SDL_JoystickSetVirtualButton(device, b, (buttons >> b) & 1);
    }
    void Unplug() {
        int index = -1;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) index = i;
        SDL_JoystickClose(device);
        device = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    }
};

// The button word slot id reads, or -1 when it reads unplugged.
int64_t Buttons(int id) {
    pj::Position p{};
    p.size = sizeof p;
    p.flags = pj::JOY_RETURNALL;
    if (pj::GetPosition(id, &p) != pj::JOYERR_NOERROR) return -1;
    return p.buttons;
}

TEST(JoystickSlots, EachSlotKeepsItsPadAndANewPadTakesTheFirstFreeSlot) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_EQ(Buttons(0), -1) << "a real joystick is attached to this machine";
    Pad a, b, c, d;
    a.Plug(0x1);
    b.Plug(0x2);
    // Both free: slots take the devices in SDL's order, whichever is read first.
    EXPECT_EQ(Buttons(1), 0x2);
    EXPECT_EQ(Buttons(0), 0x1);

    // Through the module: player 2 holds button 2 and pushes right.
    oxJoystick::Init();
    SDL_JoystickSetVirtualAxis(b.device, 0, 32767);
    EXPECT_EQ(oxJoystick::ButtonState(1, 2), 1);
    EXPECT_EQ(oxJoystick::ButtonState(0, 1), 1);

    // Player 1 unplugs: slot 0 reads as an unplugged joystick, player 2
    // keeps slot 1 with its centre and its edge states.
    a.Unplug();
    EXPECT_EQ(Buttons(0), -1);
    EXPECT_EQ(oxJoystick::Direction8(0), 5);
    EXPECT_EQ(oxJoystick::ButtonState(0, 1), 0);
    EXPECT_EQ(Buttons(1), 0x2);
    EXPECT_EQ(oxJoystick::ButtonState(1, 2), 3);  // still held, not pressed anew
    EXPECT_EQ(oxJoystick::Direction8(1), 6);

    // A pad plugged in takes the free slot 0; slot 1 stays.
    c.Plug(0x4);
    EXPECT_EQ(Buttons(1), 0x2);
    EXPECT_EQ(Buttons(0), 0x4);
    b.Unplug();
    EXPECT_EQ(Buttons(1), -1);
    EXPECT_EQ(Buttons(0), 0x4);
    d.Plug(0x8);
    EXPECT_EQ(Buttons(0), 0x4);
    EXPECT_EQ(Buttons(1), 0x8);
    c.Unplug();
    d.Unplug();
    EXPECT_EQ(Buttons(0), -1);
    EXPECT_EQ(Buttons(1), -1);
}

}  // namespace
