// Controls of the headless backend, for tests and scripted runs: the clock,
// queued input, message-box answers, the cursor, presented frames.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::headless {

// Resets every headless control to its start value (clock 0, empty queue,
// no answers, no hook, no frames). Does not touch engine state.
void Reset();

void SetTime(uint32_t ms);
void AdvanceTime(uint32_t ms);
// Each TimeMs() read advances the clock by this many ms (0 = frozen).
void SetAutoAdvance(uint32_t msPerRead);

// Called every time the message pump runs (once per PeekMessage/WaitMessage
// with an empty queue): the place where a scripted run injects input.
void SetPumpHook(std::function<void()> hook);

// Input as the user would make it: these queue the same messages the sdl
// backend would.
void KeyDown(int vk);
void KeyUp(int vk);
void SysKeyDown(int vk);
void MouseMove(int x, int y);
void MouseButton(int button /*1 left, 2 right*/, bool down, bool doubleClick = false);
void Activate(bool active);
void MoveWindow(int clientLeft, int clientTop);
void CloseButton();

// Message boxes: answers taken in order (IDOK/IDYES/IDNO); without one, Yes/No
// boxes answer IDNO. Every box shown is recorded.
void QueueBoxAnswer(int answer);
struct BoxRecord {
    std::string textSjis, titleSjis;
    bool yesNo;
    int kind;
};
const std::vector<BoxRecord>& Boxes();
void ClearBoxes();
int BeepCount();

// Cursor position in screen coordinates as the system sees it.
void SetCursorScreenPos(int x, int y);

// Presented frames: the last one as 32-bit 0x00RRGGBB pixels, and the count.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};
const Frame& LastFrame();
// Keep every presented frame (off by default: tests that need a sequence).
void KeepFrames(bool on);
const std::vector<Frame>& Frames();

// The other copy's knock on the single-instance lock (tests of the lock).
int RaiseRequests();

// Messages the window procedure passed on to the system's default handling
// (DefWindowProc), in order, the first 65536 of them; cleared by Reset.
const std::vector<uint32_t>& DefaultHandled();
void ClearDefaultHandled();

}  // namespace platform::headless
