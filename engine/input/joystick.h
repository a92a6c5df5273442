// oxJoystick: joysticks 0 and 1 read on demand. Positions, a threshold-rule
// direction against the centre measured at start-up, button flags and edge
// states (0 up, 1 went down, 3 held, 2 went up), and the time-ramped analog and
// hold values. Every query reads the device afresh; an unreadable joystick
// (none attached, unplugged, a number other than 0 or 1) reads as zeros.
#pragma once

namespace oxJoystick {

void Init();               // rescans, calibrates, zeroes both records (rates too)
void Calibrate();          // centres = the resting X and Y now (0, 0 when unreadable)
void Reset();              // analog and hold values 0; rates and edge states stay
void SetRate(int j, float axisRate, float buttonRate);  // units per second of Analog and the holds
void GetCentre(int j, int* x, int* y);     // the centre Calibrate measured
void GetPos(int j, int* x, int* y);        // raw X, Y; 0, 0 when unreadable
int Button(int j, int n);                   // 1 while button n (1-32) is down, else 0
void Buttons(int j, int* b1, int* b2, int* b3, int* b4);  // down flags of buttons 1-4
int ButtonState(int j, int n);              // one edge step of button n (1-4); 0 when unreadable
void ButtonStates(int j, int* s1, int* s2, int* s3, int* s4);  // ButtonState of buttons 1-4
int ButtonHold(int j, int n);               // one hold step of button n (1-4), truncated
void ButtonHolds(int j, int* h1, int* h2, int* h3, int* h4);    // ButtonHold of buttons 1-4
void Direction(int j, int* dx, int* dy);    // each -1, 0, 1 (Y -1 up); 0, 0 when unreadable
int Direction8(int j);                      // numeric-keypad digit; 5 when unreadable
void Analog(int j, int* x, int* y);         // one ramp step; 0, 0 when unreadable

}  // namespace oxJoystick
