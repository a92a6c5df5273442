// The display depth in full screen on the headless backend.
#include "tests/test_display_depth.h"

TEST(DisplayDepth, FullScreenReportsTheModeAndTheEffectsFollow) {
    for (const depthtest::DepthCase& c : depthtest::kDepthCases) depthtest::CheckFullScreenDepth(c);
}
