// oxJoystick: the threshold, edge, hold and ramp rules over on-demand reads of
// the platform's joysticks 0 and 1.
#include "engine/input/joystick.h"
#include "engine/input/joystick_internal.h"

#include <array>
#include <string>

#include "engine/core/shell_state.h"
#include "engine/draw/draw_state.h"
#include "engine/system/system.h"
#include "platform/joystick.h"
#include "platform/system.h"

namespace oxJoystick {
namespace {

struct JoystickModule {
    int centreX[2], centreY[2];  // positions read at calibration; 0 when unreadable then
    JoystickState pads[2];       // per joystick
};
JoystickModule JOY;

bool Valid(int j) { return j == 0 || j == 1; }

// One read of joystick j; false when it cannot be read (a number other than
// 0 or 1 included).
bool Read(int j, uint32_t flags, platform::joystick::Position* p) {
    *p = platform::joystick::Position{};
    p->size = sizeof *p;
    p->flags = flags;
    return Valid(j) && platform::joystick::GetPosition(j, p) == platform::joystick::JOYERR_NOERROR;
}

bool ReadXY(int j, int* x, int* y) {
    platform::joystick::Position p;
    if (!Read(j, platform::joystick::JOY_RETURNX | platform::joystick::JOY_RETURNY |
                     platform::joystick::JOY_USEDEADZONE, &p))
        return false;
    *x = static_cast<int>(p.x);
    *y = static_cast<int>(p.y);
    return true;
}

bool ReadButtons(int j, uint32_t* buttons) {
    platform::joystick::Position p;
    if (!Read(j, platform::joystick::JOY_RETURNBUTTONS, &p)) return false;
    *buttons = p.buttons;
    return true;
}

// -1 at or below half the centre, +1 at or above one and a half centres.
int Threshold(int p, int c) {
    if (p <= c / 2) return -1;
    if (p >= c / 2 + c) return 1;
    return 0;
}

// The keyboard's edge rule: a fade, the scroller or input capture hide every press.
int EdgeStep(int stored, bool down) {
    int s = down ? (stored == 0 ? 1 : 3) : (stored == 1 || stored == 3 ? 2 : 0);
    if (oxDraw::DRAW.transitionStep != 0 || oxDraw::DRAW.scrollerMode || ox::SHELL.input.capture) s = 0;
    return s;
}

float HoldStep(float value, bool down, float rate) {
    if (!down) return 0;
    value += ox::SHELL.frame.delta * rate;
    return value >= 100 ? 100 : value;
}

float RampStep(float value, int d, float rate) {
    float step = ox::SHELL.frame.delta * rate;
    if (d != 0) {
        value += d * step;
        if (value >= 100) value = 100;
        if (value <= -100) value = -100;
        return value;
    }
    if (value > 0) {
        value -= step;
        if (value < 0) value = 0;
    }
    if (value < 0) {
        value += step;
        if (value > 0) value = 0;
    }
    return value;
}

bool Down(uint32_t buttons, int n) { return n >= 1 && n <= 32 && (buttons >> (n - 1)) & 1u; }

void Set(int* out, int v) {
    if (out) *out = v;
}

}  // namespace

void Init() {
    // Mappings a player keeps beside the game's data teach SDL controllers it
    // does not know; the rescan then opens them through their mapping.
    platform::joystick::LoadMappings(platform::HostPath(std::string(oxSystem::GetPath(1)) + "gamecontrollerdb.txt"));
    platform::joystick::ConfigChanged();
    Calibrate();
    JOY.pads[0] = JoystickState{};
    JOY.pads[1] = JoystickState{};
}

void Calibrate() {
    for (int j = 0; j < 2; ++j) {
        platform::joystick::Position p;
        bool ok = Read(j, platform::joystick::JOY_RETURNALL | platform::joystick::JOY_USEDEADZONE, &p);
        JOY.centreX[j] = ok ? static_cast<int>(p.x) : 0;
        JOY.centreY[j] = ok ? static_cast<int>(p.y) : 0;
    }
}

void Reset() {
    for (JoystickState& s : JOY.pads) {
        s.analogX = s.analogY = 0;
        for (float& h : s.holds) h = 0;
    }
}

// One step for each of buttons 1-4, its result written to the matching
// output; all outputs 0, and no stored value touched, when the joystick
// cannot be read.
template <typename Step>
void ForFourButtons(int j, std::array<int*, 4> out, Step step) {
    uint32_t b = 0;
    bool ok = ReadButtons(j, &b);
    for (int n = 1; n <= 4; ++n) Set(out[n - 1], ok ? step(n, b) : 0);
}

void SetRate(int j, float axisRate, float buttonRate) {
    if (!Valid(j)) return;
    JOY.pads[j].axisRate = axisRate;
    JOY.pads[j].buttonRate = buttonRate;
}

void GetCentre(int j, int* x, int* y) {
    Set(x, Valid(j) ? JOY.centreX[j] : 0);
    Set(y, Valid(j) ? JOY.centreY[j] : 0);
}

void GetPos(int j, int* x, int* y) {
    int px = 0, py = 0;
    if (!ReadXY(j, &px, &py)) px = py = 0;
    Set(x, px);
    Set(y, py);
}

int Button(int j, int n) {
    uint32_t b = 0;
    return ReadButtons(j, &b) && Down(b, n) ? 1 : 0;
}

void Buttons(int j, int* b1, int* b2, int* b3, int* b4) {
    uint32_t b = 0;
    if (!ReadButtons(j, &b)) b = 0;
    int* out[4] = {b1, b2, b3, b4};
    for (int n = 1; n <= 4; ++n) Set(out[n - 1], Down(b, n) ? 1 : 0);
}

int ButtonState(int j, int n) {
    uint32_t b = 0;
    if (n < 1 || n > 4 || !ReadButtons(j, &b)) return 0;
    int& s = JOY.pads[j].edges[n - 1];
    s = EdgeStep(s, Down(b, n));
    return s;
}

void ButtonStates(int j, int* s1, int* s2, int* s3, int* s4) {
    ForFourButtons(j, {s1, s2, s3, s4}, [j](int n, uint32_t b) {
        int& s = JOY.pads[j].edges[n - 1];
        s = EdgeStep(s, Down(b, n));
        return s;
    });
}

int ButtonHold(int j, int n) {
    if (!Valid(j) || n < 1 || n > 4) return 0;
    uint32_t b = 0;
    bool down = ReadButtons(j, &b) && Down(b, n);  // unreadable counts as up
    JoystickState& s = JOY.pads[j];
    s.holds[n - 1] = HoldStep(s.holds[n - 1], down, s.buttonRate);
    return static_cast<int>(s.holds[n - 1]);
}

void ButtonHolds(int j, int* h1, int* h2, int* h3, int* h4) {
    ForFourButtons(j, {h1, h2, h3, h4}, [j](int n, uint32_t b) {
        JoystickState& s = JOY.pads[j];
        s.holds[n - 1] = HoldStep(s.holds[n - 1], Down(b, n), s.buttonRate);
        return static_cast<int>(s.holds[n - 1]);
    });
}

void Direction(int j, int* dx, int* dy) {
    int x = 0, y = 0;
    if (!ReadXY(j, &x, &y)) {
        Set(dx, 0);
        Set(dy, 0);
        return;
    }
    Set(dx, Threshold(x, JOY.centreX[j]));
    Set(dy, Threshold(y, JOY.centreY[j]));
}

int Direction8(int j) {
    static const int kPad[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};  // [dy + 1][dx + 1]
    int x = 0, y = 0;
    if (!ReadXY(j, &x, &y)) return 5;
    return kPad[Threshold(y, JOY.centreY[j]) + 1][Threshold(x, JOY.centreX[j]) + 1];
}

void Analog(int j, int* x, int* y) {
    int px = 0, py = 0;
    if (!ReadXY(j, &px, &py)) {
        Set(x, 0);
        Set(y, 0);
        return;
    }
    JoystickState& s = JOY.pads[j];
    s.analogX = RampStep(s.analogX, Threshold(px, JOY.centreX[j]), s.axisRate);
    s.analogY = RampStep(s.analogY, Threshold(py, JOY.centreY[j]), s.axisRate);
    Set(x, static_cast<int>(s.analogX));
    Set(y, static_cast<int>(s.analogY));
}

const JoystickState& State(int j) {
    static const JoystickState kNone{};
    return Valid(j) ? JOY.pads[j] : kNone;
}

}  // namespace oxJoystick
