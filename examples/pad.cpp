// pad: a joystick viewer. For joysticks 0 and 1: the raw position, the
// eight-way direction (a numeric-keypad digit: 5 is centre), buttons 1-4
// with their edge states, and the time-ramped analog values. Every query
// reads the device afresh; an unplugged joystick reads as zeros.
#include "ox.h"

using ox::SHELL;

OX_GAME_TITLE("ox pad")
OX_GAME_HELP(
    "pad: a joystick viewer for joysticks 0 and 1: positions, the eight-way direction,\n"
    "buttons 1-4 with their edge states and the time-ramped analog values.\n"
    "Keys: the joysticks' sticks and buttons; plug one in any time;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

void GameInit() {
    oxDraw::Screen(800, 600, 1);  // also starts the joysticks and measures their centres
    // The analog values and button holds move by these many units a second
    // (0 after start-up: without a rate they would never leave 0).
    for (int j = 0; j < 2; ++j) oxJoystick::SetRate(j, 200.0f, 100.0f);
    SHELL.frame.scene = 1;
}

void GameFrame() {
    oxDraw::FillRect(0, 0, 800, 600, 0x0000);
    oxText::Print(20, 20, "Joysticks 0 and 1 (plug one in any time). Esc quits.");
    for (int j = 0; j < 2; ++j) {
        const int left = 40 + j * 380;
        int x, y, cx, cy, ax, ay;
        oxJoystick::GetPos(j, &x, &y);
        oxJoystick::GetCentre(j, &cx, &cy);
        oxJoystick::Analog(j, &ax, &ay);
        int s[4];
        oxJoystick::ButtonStates(j, &s[0], &s[1], &s[2], &s[3]);
        oxText::Printf(left, 60, "joystick %d", j);
        oxText::Printf(left, 80, "position %d, %d (centre %d, %d)", x, y, cx, cy);
        oxText::Printf(left, 100, "direction %d   analog %d, %d", oxJoystick::Direction8(j), ax, ay);
        oxText::Printf(left, 120, "buttons %d %d %d %d", s[0], s[1], s[2], s[3]);
        // The analog value as a dot in a box: -100 .. 100 on each axis.
        oxDraw::Rectangle(left, 160, left + 202, 362, 0x202020, 0x808080, 1);
        oxDraw::Rectangle(left + 101 + ax - 5, 261 + ay - 5, left + 101 + ax + 5, 261 + ay + 5, 0x40FF40, 0xFFFFFF, 1);
        for (int b = 0; b < 4; ++b) {
            const int lit = s[b] & 1;  // 1 and 3: down
            oxDraw::Rectangle(left + b * 50, 390, left + b * 50 + 40, 430, lit ? 0x4040FF : 0x303030, 0xFFFFFF, 1);
        }
    }
    oxDraw::Flip();
}

void AppActivate(int) {}
