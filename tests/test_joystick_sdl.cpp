// The joystick layer on the real sdl backend: SDL's virtual joysticks stand in
// for plugged-in devices, so their axes and buttons must arrive in the layer
// and in oxJoystick, and plugging them in and out must be picked up.
#include <SDL2/SDL.h>  // tests do not get SDL's include folder; the library links it
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/joystick.h"
#include "platform/joystick.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace pj = platform::joystick;

namespace {

// Before any platform call: this executable runs on the sdl backend with no display.
const bool kSdlChosen = oxtest::UseSdlDummyBackend();

pj::Position Read(int id, uint32_t* result) {
    pj::Position p{};
    p.size = sizeof p;
    p.flags = pj::JOY_RETURNALL;
    *result = pj::GetPosition(id, &p);
    return p;
}

// Every test leaves no virtual joystick attached, even when it fails half-way,
// so that the next test (or the next --gtest_repeat round) starts unplugged.
class JoystickSdl : public ::testing::Test {
protected:
    void TearDown() override {
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    }
};

TEST_F(JoystickSdl, VirtualJoystickAxesButtonsAndHotPlugArrive) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_FALSE(platform::IsHeadless());
    uint32_t rc = 0;
    Read(0, &rc);  // brings the joystick subsystems up
    ASSERT_EQ(rc, pj::JOYERR_UNPLUGGED) << "a real joystick is attached to this machine";

    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 6, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* device = SDL_JoystickOpen(index);
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(SDL_IsGameController(index));

    SDL_JoystickSetVirtualAxis(device, 0, 32767);   // full right
    SDL_JoystickSetVirtualAxis(device, 1, -32768);  // full up
    SDL_JoystickSetVirtualAxis(device, 2, 0);
    SDL_JoystickSetVirtualButton(device, 0, 1);
    SDL_JoystickSetVirtualButton(device, 4, 1);
    pj::Position p = Read(0, &rc);
    ASSERT_EQ(rc, pj::JOYERR_NOERROR);
    EXPECT_EQ(p.x, 65535u);
    EXPECT_EQ(p.y, 0u);
    EXPECT_NEAR(static_cast<int>(p.z), 32767, 1);
    EXPECT_EQ(p.buttons, 0x11u);  // buttons 1 and 5

    // Through the engine module: calibrated at rest, then pushed.
    SDL_JoystickSetVirtualAxis(device, 0, 0);
    SDL_JoystickSetVirtualAxis(device, 1, 0);
    SDL_JoystickSetVirtualButton(device, 0, 0);
    oxJoystick::Init();
    int cx = 0, cy = 0;
    oxJoystick::GetCentre(0, &cx, &cy);
    EXPECT_EQ(cx, 32767);  // inside the dead zone: exactly the centre
    EXPECT_EQ(cy, 32767);
    SDL_JoystickSetVirtualAxis(device, 0, -32768);
    SDL_JoystickSetVirtualAxis(device, 1, 32767);
    SDL_JoystickSetVirtualButton(device, 1, 1);
    EXPECT_EQ(oxJoystick::Direction8(0), 1);  // down-left
    EXPECT_EQ(oxJoystick::Button(0, 2), 1);
    EXPECT_EQ(oxJoystick::ButtonState(0, 2), 1);

    // Unplugged: reads as nothing; plugged again: picked up without a rescan.
    SDL_JoystickClose(device);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Read(0, &rc);
    EXPECT_EQ(rc, pj::JOYERR_UNPLUGGED);
    EXPECT_EQ(oxJoystick::Direction8(0), 5);
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0);
    device = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(device, 1, 1);
    p = Read(0, &rc);
    EXPECT_EQ(rc, pj::JOYERR_NOERROR);
    EXPECT_EQ(p.buttons, 0x2u);
    SDL_JoystickClose(device);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(JoystickSdl, GameControllerButtonsComeInTheControllersOrder) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "ox test pad";
    uint32_t rc = 0;
    Read(0, &rc);
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    SDL_Joystick* device = SDL_JoystickOpen(index);
    ASSERT_NE(device, nullptr);
    Read(0, &rc);  // the layer opens it at rest, as a game's first frame would
    ASSERT_EQ(rc, pj::JOYERR_NOERROR);
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pj::Position p = Read(0, &rc);
    ASSERT_EQ(rc, pj::JOYERR_NOERROR);
    EXPECT_EQ(p.buttons, (1u << SDL_CONTROLLER_BUTTON_B) | (1u << SDL_CONTROLLER_BUTTON_START));
    EXPECT_EQ(p.x, 0u);
    EXPECT_NEAR(static_cast<int>(p.y), 32767, 1);
    EXPECT_EQ(p.v, 65535u);  // right trigger, resting at 0
    EXPECT_EQ(p.u, 0u);
    SDL_JoystickClose(device);
    SDL_JoystickDetachVirtual(index);
}

// Last: shuts SDL down. A device open in a slot is gone with SDL; the next
// read must bring the joysticks up again, not keep the old handle.
TEST_F(JoystickSdl, ReadAfterSdlShutdownStartsAfresh) {
    uint32_t rc = 0;
    Read(0, &rc);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0);
    Read(0, &rc);
    ASSERT_EQ(rc, pj::JOYERR_NOERROR);
    platform::Shutdown();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    Read(0, &rc);
    EXPECT_EQ(rc, pj::JOYERR_UNPLUGGED);  // the virtual device went with SDL
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    Read(0, &rc);
    EXPECT_EQ(rc, pj::JOYERR_NOERROR);
}

}  // namespace
