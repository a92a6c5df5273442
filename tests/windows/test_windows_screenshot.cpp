// The player's screenshot on Windows, through the shell: the frame saved
// whole in the Pictures folder under names that never replace a file, with
// Windows' separators in every path (a suite of the Windows build, run under
// Wine; the platform's own suites may not reach the shell).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell.h"
#include "platform/screenshots.h"
#include "platform/system.h"
#include "tests/support/harness.h"
#include "tests/windows/wide_files.h"

namespace fs = std::filesystem;
using oxtest::windows::NoTemporaryIn;
using oxtest::windows::Slurp;
using oxtest::windows::Wide;

TEST(WindowsScreenshot, TheFrameIsSavedWholeInThePicturesFolder) {
    ASSERT_EQ(oxtest::StartEngine(32, 24, 1), 1);
    const platform::LocalTime t{2026, 12, 22, 2, 10, 15, 3, 0};
    platform::SetLocalTimeForTest(&t);
    std::string folder;
    ASSERT_TRUE(platform::ScreenshotFolder(platform::ProgramName(), &folder));
    fs::remove_all(Wide(folder));
    // Twice in one second: two pictures, the second under the next name.
    EXPECT_EQ(ox::TakeScreenshot(), 1);
    EXPECT_EQ(ox::TakeScreenshot(), 1);
    oxtest::StopEngine();
    platform::SetLocalTimeForTest(nullptr);
    for (int n = 1; n <= 2; ++n) {
        const std::string picture = Slurp(platform::ScreenshotPath(folder, t, n));
        EXPECT_GT(picture.size(), 54u) << n;
        EXPECT_TRUE(picture.starts_with("BM")) << n;
    }
    EXPECT_TRUE(NoTemporaryIn(folder));
    fs::remove_all(Wide(folder));
}
