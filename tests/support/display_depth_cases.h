// Full screen at a depth other than the desktop's, on whichever backend the
// including suite chose: the depth the engine reports, the effect tables it
// builds from it and an effect drawing on the back buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"
#include "engine/system/system.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "tests/support/harness.h"

namespace depthtest {

struct DepthCase {
    const char* desktop;  // OX_DEPTH
    int desktopBits;
    int mode;             // full-screen depth asked for and accepted
};
inline constexpr DepthCase kDepthCases[] = {
    {"32", 32, 16},
    {"24", 24, 16},
    {"15", 16, 32},
    {"16", 16, 32},
    {"16", 16, 16},
};

// Sets the screen up full screen at c.mode on a c.desktop desktop, checks the
// depth, the tables and an effect; then a windowed set-up reports the
// desktop again.
inline void CheckFullScreenDepth(const DepthCase& c) {
    SCOPED_TRACE(testing::Message() << "desktop " << c.desktop << ", full screen " << c.mode);
    setenv("OX_DEPTH", c.desktop, 1);
    ASSERT_EQ(oxtest::StartEngine(0), 1);
    oxDraw::EFFECTS.split[0xFFFF][0] = 0;  // so that a build shows
    oxDraw::EFFECTS.built16 = 0;
    ox::SHELL.fullscreen = 1;
    oxDraw::SetDepth(c.mode, 0, 0);
    ASSERT_EQ(oxDraw::Screen(64, 48, 1), 1);
    EXPECT_EQ(oxSystem::GetDepth(), c.mode);
    EXPECT_EQ(oxDraw::DRAW.back->format.bitsPerPixel, c.mode);
    EXPECT_EQ(oxDraw::EFFECTS.built16, c.mode == 16 ? 1 : 0);
    EXPECT_EQ(oxDraw::EFFECTS.split[0xFFFF][0], c.mode == 16 ? 31 : 0);

    // A white square drawn at half brightness: only a 16-bit screen has the
    // effects; elsewhere they refuse and leave the picture alone.
    const int n = oxDraw::CreateObject(8, 8, 0);
    ASSERT_GE(n, oxDraw::kFirstObject);
    const uint32_t white = oxDraw::DRAW.pf.colorMask;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) platform::WriteRaw(oxDraw::DRAW.objects[n].surface, x, y, white);
    oxDraw::FillRect(0, 0, 64, 48, 0);
    EXPECT_EQ(oxDraw::DrawHalf(10, 10, n, 0, 0, 8, 8), c.mode == 16 ? 1 : 0);
    EXPECT_EQ(platform::ReadRaw(oxDraw::DRAW.back, 12, 12), c.mode == 16 ? oxDraw::DRAW.pf.halfMask : 0u);
    EXPECT_EQ(oxDraw::DrawAlpha(20, 20, 0.5f, n, 0, 0, 8, 8), c.mode == 16 ? 1 : 0);
    EXPECT_EQ(platform::ReadRaw(oxDraw::DRAW.back, 22, 22) != 0, c.mode == 16);

    // Back in a window, the desktop's depth is the display's again.
    ox::SHELL.fullscreen = 0;
    ASSERT_EQ(oxDraw::Screen(64, 48, 1), 1);
    EXPECT_EQ(oxSystem::GetDepth(), c.desktopBits);
    EXPECT_EQ(oxDraw::DRAW.back->format.bitsPerPixel, c.desktopBits);
    oxtest::StopEngine();
    unsetenv("OX_DEPTH");
}

}  // namespace depthtest
