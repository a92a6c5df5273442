// oxJoystick on the headless backend: what an absent, unreadable or moving
// joystick reads, and the threshold, edge, hold and ramp rules.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "engine/draw/draw_state.h"
#include "engine/input/joystick.h"
#include "engine/input/joystick_internal.h"
#include "platform/joystick.h"
#include "support/harness.h"

namespace pj = platform::joystick;
namespace hj = platform::joystick::headless;

namespace {

// Engine state is global and outlives a test, so the fixture puts back whatever the joystick code
// reads besides the device. A leftover transitionStep, scrollerMode or capture would make the edge
// states read 0, and a leftover frame delta would move the ramps.
class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        oxtest::ResetHeadless();
        hj::Reset();
        oxDraw::DRAW.transitionStep = 0;
        oxDraw::DRAW.scrollerMode = 0;
        ox::SHELL.input.capture = 0;
        ox::SHELL.frame.delta = 0;
    }
    // Joystick 0 attached and resting while the module starts.
    void StartWithPad() {
        // The order matters: Init takes the position it finds as the centre, and with no joystick
        // attached that centre is 0 on both axes.
        hj::Plug(0, true);
        oxJoystick::Init();
    }
};

TEST_F(Joystick, AbsentOrUnknownJoystickReadsZerosAndCentreDirection) {
    hj::Plug(0, true);  // a joystick 0 must not leak into other numbers
    hj::SetAxes(0, 65535, 0);
    hj::SetButtons(0, 0xF);
    hj::Plug(1, false);
    oxJoystick::Init();
    // Number 1 is a slot the backend knows but finds empty, while 2 is already outside its range;
    // the GetPosition calls after the loop tell the two apart by their error codes.
    for (int j : {1, 2, -1, 1000}) {
        SCOPED_TRACE(j);
        // With rates and a frame delta set, Analog and ButtonHold would move off zero if any input
        // got through.
        oxJoystick::SetRate(j, 100, 100);
        ox::SHELL.frame.delta = 1;
        // The outputs start at 7 so that a zero shows the call wrote it, even for a joystick
        // number that does not exist.
        int x = 7, y = 7, a = 7, b = 7, c = 7, d = 7;
        oxJoystick::GetPos(j, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        oxJoystick::GetCentre(j, &x, &y);
        EXPECT_EQ(x + y, 0);
        oxJoystick::Direction(j, &x, &y);
        EXPECT_EQ(x + y, 0);
        EXPECT_EQ(oxJoystick::Direction8(j), 5);
        oxJoystick::Analog(j, &x, &y);
        EXPECT_EQ(x + y, 0);
        EXPECT_EQ(oxJoystick::Button(j, 1), 0);
        oxJoystick::Buttons(j, &a, &b, &c, &d);
        EXPECT_EQ(a + b + c + d, 0);
        EXPECT_EQ(oxJoystick::ButtonState(j, 1), 0);
        oxJoystick::ButtonStates(j, &a, &b, &c, &d);
        EXPECT_EQ(a + b + c + d, 0);
        EXPECT_EQ(oxJoystick::ButtonHold(j, 1), 0);
        oxJoystick::ButtonHolds(j, &a, &b, &c, &d);
        EXPECT_EQ(a + b + c + d, 0);
    }
    pj::Position p{};
    p.size = sizeof p;
    p.flags = pj::JOY_RETURNALL;
    EXPECT_EQ(pj::GetPosition(2, &p), pj::JOYERR_PARMS);
    EXPECT_EQ(pj::GetPosition(1, &p), pj::JOYERR_UNPLUGGED);
    EXPECT_EQ(p.x + p.y + p.buttons, 0u);
}

TEST_F(Joystick, PlatformRecordHonoursFlagsSizeAndDeadZone) {
    hj::Plug(0, true);
    // One axis lies 100 off the centre and the other 5000. The dead zone swallows the first and
    // passes the second on unscaled, as 27767.
    hj::SetAxes(0, 32767 + 100, 32767 - 5000);
    hj::SetButtons(0, 0x80000005u);
    pj::Position p{};
    p.size = sizeof p;
    p.flags = pj::JOY_RETURNX | pj::JOY_RETURNY | pj::JOY_USEDEADZONE;
    ASSERT_EQ(pj::GetPosition(0, &p), pj::JOYERR_NOERROR);
    EXPECT_EQ(p.x, 32767u);  // inside the dead zone: the centre
    EXPECT_EQ(p.y, 32767u - 5000);
    EXPECT_EQ(p.buttons, 0u);  // not asked for
    // The same record is used again: y still holds 27767 from the last read, so the 0 expected
    // below shows that a field not asked for is cleared. Without the dead zone flag x comes back
    // raw, and buttonCount is the number of bits set, three in 0x80000005.
    p.flags = pj::JOY_RETURNX | pj::JOY_RETURNBUTTONS;
    ASSERT_EQ(pj::GetPosition(0, &p), pj::JOYERR_NOERROR);
    EXPECT_EQ(p.x, 32767u + 100);
    EXPECT_EQ(p.y, 0u);
    EXPECT_EQ(p.buttons, 0x80000005u);
    EXPECT_EQ(p.buttonCount, 3u);
    p.size = 40;
    EXPECT_EQ(pj::GetPosition(0, &p), pj::JOYERR_PARMS);
    EXPECT_EQ(pj::GetPosition(0, nullptr), pj::JOYERR_PARMS);
}

// Both limits come from the measured centre c in whole numbers: -1 up to c / 2, and 1 from c + c /
// 2. For 32767 these are 16383 and 49150. With a centre of 0 both limits are 0, so position 0
// meets both and the lower one wins, while position 1 already reads as 1.
TEST_F(Joystick, ThresholdRuleAgainstMeasuredCentre) {
    struct Case {
        uint32_t rest;  // position while calibrating; 0 = joystick absent then
        uint32_t p;
        int d;
    };
    const Case cases[] = {
        {32767, 0, -1},     {32767, 16383, -1}, {32767, 16384, 0}, {32767, 32767, 0},
        {32767, 49149, 0},  {32767, 49150, 1},  {32767, 65535, 1},
        {0, 0, -1},         {0, 1, 1},          {0, 32767, 1},     {0, 65535, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rest " << c.rest << " p " << c.p);
        // Unplugs the joystick of the case before; otherwise the cases with rest 0 would calibrate
        // on it instead of finding none.
        hj::Reset();
        if (c.rest) {
            hj::Plug(0, true);
            hj::SetAxes(0, c.rest, c.rest);
        }
        oxJoystick::Init();
        int cx = -1, cy = -1;
        oxJoystick::GetCentre(0, &cx, &cy);
        EXPECT_EQ(cx, static_cast<int>(c.rest));
        EXPECT_EQ(cy, static_cast<int>(c.rest));
        // The centre is not measured again when a joystick turns up after Init, so these cases go
        // on with 0.
        hj::Plug(0, true);  // absent at start-up, attached later
        hj::SetAxes(0, c.p, c.p);
        int dx = 9, dy = 9, x = -1, y = -1;
        oxJoystick::Direction(0, &dx, &dy);
        EXPECT_EQ(dx, c.d);
        EXPECT_EQ(dy, c.d);
        oxJoystick::GetPos(0, &x, &y);
        EXPECT_EQ(x, static_cast<int>(c.p));
    }
}

// Position 0 is the left or the top, so the digit is 5 + dx - 3 * dy. The top left corner has dx
// and dy of -1 and gives 5 - 1 + 3 = 7.
TEST_F(Joystick, Direction8IsTheNumericKeypad) {
    StartWithPad();
    struct Case {
        uint32_t x, y;
        int digit;
    };
    const Case cases[] = {
        {0, 0, 7},         {32767, 0, 8},     {65535, 0, 9},
        {0, 32767, 4},     {32767, 32767, 5}, {65535, 32767, 6},
        {0, 65535, 1},     {32767, 65535, 2}, {65535, 65535, 3},
    };
    for (const Case& c : cases) {
        hj::SetAxes(0, c.x, c.y);
        EXPECT_EQ(oxJoystick::Direction8(0), c.digit) << c.x << "," << c.y;
    }
}

TEST_F(Joystick, EdgeStatesFollowPressesAndButtonsRead) {
    StartWithPad();
    // Pressed, released, pressed again, held, released, left up.
    const struct {
        bool down;
        int state;
    } polls[] = {{true, 1}, {false, 2}, {true, 3}, {true, 3}, {false, 2}, {false, 0}};
    // Each call is one poll and moves the stored state on. A press straight after a 2 gives 3, not
    // 1, because the state has not been back to 0; it takes a second poll with the button up to
    // get there.
    for (const auto& p : polls) {
        hj::SetButtons(0, p.down ? 0x1 : 0);
        EXPECT_EQ(oxJoystick::ButtonState(0, 1), p.state);
    }
    for (const auto& p : polls) {  // the same through ButtonStates, on button 3
        hj::SetButtons(0, p.down ? 0x4 : 0);
        int s1 = 9, s2 = 9, s3 = 9, s4 = 9;
        oxJoystick::ButtonStates(0, &s1, &s2, &s3, &s4);
        EXPECT_EQ(s3, p.state);
        EXPECT_EQ(s1 + s2 + s4, 0);
    }
    // Button n is bit n - 1, so these are buttons 2 and 32. Numbers outside 1 to 32 read 0.
    hj::SetButtons(0, 0x80000002u);
    EXPECT_EQ(oxJoystick::Button(0, 2), 1);
    EXPECT_EQ(oxJoystick::Button(0, 32), 1);
    EXPECT_EQ(oxJoystick::Button(0, 1), 0);
    EXPECT_EQ(oxJoystick::Button(0, 0), 0);
    EXPECT_EQ(oxJoystick::Button(0, 33), 0);
    int b1, b2, b3, b4;
    oxJoystick::Buttons(0, &b1, &b2, &b3, &b4);
    EXPECT_EQ((std::vector<int>{b1, b2, b3, b4}), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(Joystick, EdgeStatesAreZeroWhileFadeScrollerOrCaptureRuns) {
    struct Case {
        const char* name;
        int* flag;
    };
    const Case cases[] = {{"fade", &oxDraw::DRAW.transitionStep},
                          {"scroller", &oxDraw::DRAW.scrollerMode},
                          {"capture", &ox::SHELL.input.capture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Init clears the edge states; without it the 3 left by the previous case would hide the
        // fresh press.
        StartWithPad();
        hj::SetButtons(0, 0x1);
        *c.flag = 3;
        // Polled twice because a blocked poll must not record the press. Had it done so, the first
        // poll after the flag clears would give 3.
        EXPECT_EQ(oxJoystick::ButtonState(0, 1), 0);
        EXPECT_EQ(oxJoystick::ButtonState(0, 1), 0);
        *c.flag = 0;
        EXPECT_EQ(oxJoystick::ButtonState(0, 1), 1);  // held through it: a fresh press
        EXPECT_EQ(oxJoystick::ButtonState(0, 1), 3);
    }
}

TEST_F(Joystick, UnreadableJoystickLeavesStoredEdgeState) {
    StartWithPad();
    hj::SetButtons(0, 0x1);
    EXPECT_EQ(oxJoystick::ButtonState(0, 1), 1);
    hj::Plug(0, false);
    EXPECT_EQ(oxJoystick::ButtonState(0, 1), 0);
    // The 0 above is only the answer given; the stored 1 survives, so the button found down after
    // replugging counts as held and gives 3.
    EXPECT_EQ(oxJoystick::State(0).edges[0], 1);
    hj::Plug(0, true);
    hj::SetButtons(0, 0x1);
    EXPECT_EQ(oxJoystick::ButtonState(0, 1), 3);
}

TEST_F(Joystick, HoldValueGrowsToHundredInTwoSecondsAtRateFifty) {
    StartWithPad();
    oxJoystick::SetRate(0, 0, 50);
    ox::SHELL.frame.delta = 0.25f;
    hj::SetButtons(0, 0x2);
    int h = -1;
    // Every call adds rate times delta, 50 * 0.25 = 12.5, so a second call in the same frame would
    // count twice. The sum keeps its fraction and only the result is cut: 12, 25, 37 and so on.
    for (int frame = 1; frame <= 8; ++frame) {
        h = oxJoystick::ButtonHold(0, 2);
        EXPECT_EQ(h, static_cast<int>(frame * 12.5f));
    }
    EXPECT_EQ(h, 100);
    EXPECT_EQ(oxJoystick::ButtonHold(0, 2), 100);  // stays
    int h1, h2, h3, h4;
    oxJoystick::ButtonHolds(0, &h1, &h2, &h3, &h4);
    EXPECT_EQ(h2, 100);
    EXPECT_EQ(h1 + h3 + h4, 0);
    hj::SetButtons(0, 0);
    EXPECT_EQ(oxJoystick::ButtonHold(0, 2), 0);  // released: at once
    // Unreadable: ButtonHold counts the button as up, ButtonHolds keeps values.
    hj::SetButtons(0, 0x3);
    // Both buttons start from 0 here, button 2 because its release cleared it, so each now stores
    // 12.5.
    oxJoystick::ButtonHolds(0, &h1, &h2, &h3, &h4);
    hj::Plug(0, false);
    oxJoystick::ButtonHolds(0, &h1, &h2, &h3, &h4);
    EXPECT_EQ(h1 + h2, 0);
    EXPECT_FLOAT_EQ(oxJoystick::State(0).holds[0], 12.5f);
    // Clears the value of the button asked for and no other, which is why holds[1] still has its
    // 12.5 below.
    EXPECT_EQ(oxJoystick::ButtonHold(0, 1), 0);
    EXPECT_FLOAT_EQ(oxJoystick::State(0).holds[0], 0);
    EXPECT_FLOAT_EQ(oxJoystick::State(0).holds[1], 12.5f);
}

TEST_F(Joystick, AnalogRampsAtAxisRateAndReturnsToZero) {
    StartWithPad();
    oxJoystick::SetRate(0, 100, 0);
    ox::SHELL.frame.delta = 0.125f;
    int x = 0, y = 0;
    hj::SetAxes(0, 65535, 0);  // right and up
    // Each call moves an axis by 100 * 0.125 = 12.5, so four calls give 50; up counts as negative.
    for (int i = 0; i < 4; ++i) oxJoystick::Analog(0, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, -50);
    // Eight more steps would reach 150 without the limit. The way back below starts from 100, so
    // nothing beyond the limit was stored.
    for (int i = 0; i < 8; ++i) oxJoystick::Analog(0, &x, &y);
    EXPECT_EQ(x, 100);  // clamped
    EXPECT_EQ(y, -100);
    hj::SetAxes(0, 32767, 32767);
    for (int i = 0; i < 4; ++i) oxJoystick::Analog(0, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, -50);
    for (int i = 0; i < 4; ++i) oxJoystick::Analog(0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    oxJoystick::Analog(0, &x, &y);  // does not overshoot
    EXPECT_FLOAT_EQ(oxJoystick::State(0).analogX, 0);
    EXPECT_FLOAT_EQ(oxJoystick::State(0).analogY, 0);
}

TEST_F(Joystick, InitZeroesRatesResetKeepsThem) {
    StartWithPad();
    oxJoystick::SetRate(0, 100, 50);
    ox::SHELL.frame.delta = 0.5f;
    hj::SetAxes(0, 65535, 32767);
    hj::SetButtons(0, 0x1);
    int x, y;
    // These three calls fill the ramp with 50, the hold value with 25 and the edge state with 1,
    // so that Reset has something to clear or keep.
    oxJoystick::Analog(0, &x, &y);
    oxJoystick::ButtonHold(0, 1);
    oxJoystick::ButtonState(0, 1);
    oxJoystick::Reset();
    EXPECT_FLOAT_EQ(oxJoystick::State(0).analogX, 0);
    EXPECT_FLOAT_EQ(oxJoystick::State(0).holds[0], 0);
    EXPECT_FLOAT_EQ(oxJoystick::State(0).axisRate, 100);
    EXPECT_EQ(oxJoystick::State(0).edges[0], 1);
    // One step of 100 * 0.5 from zero gives 50; a ramp that had survived Reset would be at 100.
    oxJoystick::Analog(0, &x, &y);
    EXPECT_EQ(x, 50);
    // Back to the middle before Init, or 65535 would become the centre and the push below would
    // read as no direction, giving 0 whatever the rate.
    hj::SetAxes(0, 32767, 32767);
    oxJoystick::Init();
    hj::SetAxes(0, 65535, 32767);
    oxJoystick::Analog(0, &x, &y);
    EXPECT_EQ(x, 0);  // rates are 0 after Init
    EXPECT_EQ(oxJoystick::ButtonHold(0, 1), 0);
    EXPECT_EQ(oxJoystick::State(0).edges[0], 0);
}

}  // namespace
