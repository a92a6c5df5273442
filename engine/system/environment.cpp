// Cursor confinement and placement, display depth and window mode, date,
// time, memory and version queries.
#include <cstring>

#include "engine/core/shell_state.h"
#include "engine/draw/draw_state.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/platform.h"
#include "platform/system.h"

using ox::SHELL;

namespace {

// Sunday to Saturday, one double-byte character each.
const char* const kWeekdays[7] = {
    "\x93\xFA",  // 日
    "\x8C\x8E",  // 月
    "\x89\xCE",  // 火
    "\x90\x85",  // 水
    "\x96\xD8",  // 木
    "\x8B\xE0",  // 金
    "\x93\x79",  // 土
};

}  // namespace

namespace oxSystem {

// As the window's device context reports it: the full-screen mode's depth
// while one is in force, the desktop's otherwise.
int GetDepth() { return platform::DisplayDepth(); }

int IsWindowed() { return SHELL.fullscreen == 0 ? 1 : 0; }

void ClipCursorRect(int left, int top, int right, int bottom) {
    platform::Rect r{left, top, right, bottom};
    platform::ClipCursor(&r);
    SHELL.cursorConfined = 1;
}

void ConfineCursor() {
    int w = oxDraw::DRAW.screenWidth, h = oxDraw::DRAW.screenHeight;
    if (SHELL.fullscreen) {
        ClipCursorRect(0, 0, w, h);
    } else {
        // Windowed, the clip rectangle must be in screen pixels: a 640 x 480 client area at (100,
        // 50) gives 100, 50, 740, 530.
        int l = SHELL.input.clientLeft, t = SHELL.input.clientTop;
        ClipCursorRect(l, t, l + w, t + h);
    }
}

void FreeCursor() {
    platform::ClipCursor(nullptr);
    SHELL.cursorConfined = 0;
}

int IsCursorConfined() { return SHELL.cursorConfined; }

int SetMousePos(int x, int y) {
    // Takes client pixels and adds the client origin to get the screen position.
    return platform::SetCursorPos(SHELL.input.clientLeft + x, SHELL.input.clientTop + y) ? 1 : 0;
}

char* GetDate(int* year, int* month, int* day, char* weekday) {
    platform::LocalTime t = platform::GetLocalTime();
    *year = t.year;
    *month = t.month;
    *day = t.day;
    // Three bytes are the two-byte character and its terminator, so weekday needs room for 3; the
    // modulo keeps the index inside the table.
    std::memcpy(weekday, kWeekdays[t.weekday % 7], 3);
    return weekday;
}

void GetTime(int* hour, int* minute, int* second) {
    // One reading fills all three fields, so they belong to the same moment; separate readings
    // could straddle a minute change.
    platform::LocalTime t = platform::GetLocalTime();
    *hour = t.hour;
    *minute = t.minute;
    *second = t.second;
}

uint32_t GetFreeMemory() {
    uint64_t bytes = platform::FreePhysicalMemory();
    // Held at the 32-bit maximum, because a plain cast keeps only the low bits: 5 GiB would read
    // as 1 GiB.
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

int OSVersionCode(uint32_t platformId, uint32_t major, uint32_t minor) {
    switch (platformId) {
        case 0: return 310;
        case 1:
            // 4.0 gives 950 and every other 4.x gives 980, so 4.10 and 4.90 share a code.
            if (major == 4) return minor == 0 ? 950 : 980;
            return static_cast<int>(major * 100 + minor);
        case 2:
            if (major == 5) return 2000;
            // 6.1 gives 6010 and 4.0 gives 4000; 5.x has already returned 2000 whatever its minor.
            return static_cast<int>(major * 1000 + minor * 10);
        default: return -1;
    }
}

int GetOSVersion() {
    platform::OsVersionInfo v = platform::GetOsVersion();
    return OSVersionCode(v.platformId, v.major, v.minor);
}

}  // namespace oxSystem
