// A second copy knocking on the single-instance lock wakes a first copy that
// sleeps in its message wait, on the sdl backend with SDL's dummy video
// driver. The second copy is played by another thread taking the same lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/sdl_window.h"

namespace {

class InstanceWake : public oxtest::SdlWindowTest {};

TEST_F(InstanceWake, AKnockEndsTheWaitAndRaisesTheWindow) {
    const std::string name = "ox wake test " + std::to_string(getpid());
    ASSERT_EQ(platform::AcquireInstanceLock(name.c_str()), 1);
    const int before = platform::headless::RaiseRequests();

    std::atomic<bool> woke{false}, gaveUp{false};
    std::atomic<int> secondCopy{-1};
    std::thread other([&] {
        secondCopy = platform::AcquireInstanceLock(name.c_str());
        // Only so that a wait the knock does not end fails the test rather
        // than hanging it: a message ends any wait.
        for (int i = 0; i < 3000 && !woke; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!woke) {
            gaveUp = true;
            platform::PostMessage(WM_NULL, 0, 0);
        }
    });
    // Nothing else wakes the wait here; should something, wait again.
    while (platform::headless::RaiseRequests() == before && !gaveUp) {
        platform::WaitMessage();
        Drain();
    }
    woke = true;
    other.join();
    EXPECT_EQ(secondCopy, 0);  // the second copy gives up
    EXPECT_FALSE(gaveUp) << "the knock did not end the wait";
    EXPECT_EQ(platform::headless::RaiseRequests(), before + 1);

    // After release the name is free again, and nobody listens any more.
    platform::ReleaseInstanceLock();
    ASSERT_EQ(platform::AcquireInstanceLock(name.c_str()), 1);
    platform::ReleaseInstanceLock();
}

}  // namespace
