// The test support's own promises that a fault would turn into damage
// outside the test: its temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/harness.h"

namespace fs = std::filesystem;

// Many folders asked for in a row (well within one millisecond) are each
// new, empty, private and inside the temporary folder, never the
// temporary folder itself, which the process removes at exit.
TEST(TempDir, ManyInARowAreDistinctNewPrivateFolders) {
    const fs::path base = fs::weakly_canonical(fs::temp_directory_path());
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string dir = oxtest::TempDir();
        ASSERT_TRUE(seen.insert(dir).second) << dir << " given twice";
        const fs::path made = fs::weakly_canonical(dir);
        EXPECT_NE(made, base);
        EXPECT_EQ(made.parent_path(), base) << dir;
        ASSERT_TRUE(fs::is_directory(made)) << dir;
        EXPECT_TRUE(fs::is_empty(made)) << dir;
        struct stat st {};
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << dir;
    }
}
