// A suite on the real sdl backend with SDL's dummy video driver: one window
// for the whole suite, events pushed as SDL would deliver them.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "tests/support/harness.h"

namespace oxtest {

class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseSdlDummyBackend();
        ASSERT_TRUE(platform::Init());
        ASSERT_EQ(platform::CurrentBackend(), platform::Backend::Sdl);
        if (!platform::HasMainWindow()) {
            ASSERT_TRUE(platform::CreateMainWindow("test", 0, 0, 800, 600, true, false));
        }
    }
    void SetUp() override { Drain(); }

    // Every message queued now, in order, through PeekMessage.
    static std::vector<platform::Msg> Drain() {
        std::vector<platform::Msg> out;
        platform::Msg m;
        while (platform::PeekMessage(&m)) out.push_back(m);
        return out;
    }
};

}  // namespace oxtest
