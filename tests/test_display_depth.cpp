// The display depth in full screen on the headless backend.
#include "tests/support/display_depth_cases.h"

TEST(DisplayDepth, FullScreenReportsTheModeAndTheEffectsFollow) {
    for (const depthtest::DepthCase& c : depthtest::kDepthCases) depthtest::CheckFullScreenDepth(c);
}
