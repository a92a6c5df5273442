// The display depth in full screen on the sdl backend (SDL's dummy drivers).
#include "tests/support/display_depth_cases.h"

namespace {
const bool kSdlChosen = oxtest::UseSdlDummyBackend();
}

TEST(DisplayDepthSdl, FullScreenReportsTheModeAndTheEffectsFollow) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    for (const depthtest::DepthCase& c : depthtest::kDepthCases) depthtest::CheckFullScreenDepth(c);
    EXPECT_FALSE(platform::IsHeadless());
}
