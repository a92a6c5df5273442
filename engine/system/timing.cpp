// Wait slots, the busy wait and the frame measurement for own loops.
#include <cstdint>

#include "engine/core/shell_state.h"
#include "engine/input/input.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/platform.h"

using ox::SHELL;

namespace {

constexpr int kSlots = 10;
// A deadline about 11.6 days after start: "not yet" on any fresh run.
constexpr uint32_t kFarDeadline = 999999999u;

// Ten deadlines, ms of the clock, numbered 1-10.
uint32_t WAIT_SLOTS[kSlots + 1] = {};

const char kOutOfRange[] = "\x83\x45\x83\x46\x83\x43\x83\x67\x4E\x6F\x82\xAA\x94\xCD\x88\xCD\x8A\x4F\x82\xC5\x82\xB7";  // ウェイトNoが範囲外です

}  // namespace

namespace oxSystem {

int Init() {
    for (int n = 1; n <= kSlots; ++n) WAIT_SLOTS[n] = kFarDeadline;
    SHELL.input.capture = 0;
    SHELL.input.pressedKey = 0;
    oxInput::SetAltMode(0);
    if (SHELL.fullscreen) ConfineCursor();
    return 1;
}

int SetWait(int n, uint32_t milliseconds) {
    if (n < 1 || n > kSlots) return Error("oxSystem::SetWait", kOutOfRange);
    WAIT_SLOTS[n] = platform::TimeMs() + milliseconds;
    return 1;
}

int InitWait(int n) {
    if (n < 1 || n > kSlots) return Error("oxSystem::InitWait", kOutOfRange);
    WAIT_SLOTS[n] = kFarDeadline;
    return 1;
}

int IsWaitOver(int n) {
    // A slot outside 1-10 is never over; no error is raised for it.
    if (n < 1 || n > kSlots) return 0;
    return platform::TimeMs() >= WAIT_SLOTS[n] ? 1 : 0;
}

void Wait(uint32_t milliseconds) {
    // Until the clock is past start + ms. Counted as time gone by, so that a
    // deadline beyond the clock's wrap neither ends the wait at once nor, at
    // 0xFFFFFFFF, never.
    uint32_t start = platform::TimeMs();
    while (static_cast<uint32_t>(platform::TimeMs() - start) <= milliseconds) {
    }
    ResetFrameTimer();
}

void MeasureFrame() {
    uint32_t now = platform::TimeMs();
    SHELL.frame.delta = static_cast<float>(static_cast<uint32_t>(now - SHELL.frame.lastFrameTime) / 1000.0);
    SHELL.frame.lastFrameTime = platform::TimeMs();
}

}  // namespace oxSystem
