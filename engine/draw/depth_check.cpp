// The windowed colour-depth check: a window on a desktop of fewer colours than
// the game wants offers full screen instead, or quits.
#include <cstdio>
#include <cstring>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_messages.h"
#include "engine/system/system.h"

using ox::SHELL;

namespace oxDraw {

namespace {

// 0 unknown, 1 256 colours, 2 65536, 3 full colour.
int DepthClass(int depth) {
    switch (depth) {
        case 8: return 1;
        case 16: return 2;
        case 24:
        case 32: return 3;
        default: return 0;
    }
}

const char* const kClassNames[4] = {"16", "256", "65536", text::kClass3};

}  // namespace

int CheckDepth(const char* fileName) {
    int depthClass = DepthClass(DRAW.displayDepth);
    if (depthClass == 0 || SHELL.fullscreen || oxSystem::GetDepth() >= DRAW.displayDepth) return 1;

    char format[256];
    std::snprintf(format, sizeof format, "%s%s%s%s", text::kDepthMessage1, text::kDepthMessage2,
                  text::kDepthMessage3, text::kDepthMessage4);
    char message[256];
    std::snprintf(message, sizeof message, format, kClassNames[depthClass - 1], kClassNames[depthClass]);
    oxSystem::Message("%s", message);

    if (fileName == nullptr || fileName[0] == 0) {
        oxSystem::Quit();
        return 0;
    }
    bool switching = std::strcmp(fileName, "*") == 0;
    if (oxSystem::Ask("%s", switching ? text::kAskSwitch : text::kAskSetAgain) == 0) {
        oxSystem::Quit();
        return 0;
    }
    if (!switching) oxSystem::SaveValue(fileName, 1);
    SHELL.fullscreen = 1;
    return 1;
}

}  // namespace oxDraw
