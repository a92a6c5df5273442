// The player's screenshot: each request writes a new BMP in the pictures
// folder (never an existing file) with the bytes SaveScreen writes, which
// ImageMagick reads; nothing is left behind when the frame cannot be saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell.h"
#include "ox.h"
#include "platform/system.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class Screenshot : public ::testing::Test {
protected:
    std::string pictures;
    const platform::LocalTime when{2026, 12, 22, 2, 10, 15, 2, 0};

    void SetUp() override {
        pictures = oxtest::TempDir() + "/Bilder \xC3\xA9";  // a pictures folder with a name of its own
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    }
    void TearDown() override {
        oxtest::StopEngine();
        platform::SetLocalTimeForTest(nullptr);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("OX_DEPTH");
    }
    void Start(const char* depth) {
        setenv("OX_DEPTH", depth, 1);
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        platform::SetLocalTimeForTest(&when);
        for (int y = 0; y < 600; y += 50)
            oxDraw::FillRect(0, y, 800, y + 25, static_cast<uint32_t>(0x1234 * (y / 50 + 1)));
    }
    fs::path Folder() const { return fs::path(pictures) / "ox_test"; }
};

}  // namespace

TEST_F(Screenshot, EachRequestWritesANewFileThatOthersRead) {
    Start("16");
    fs::create_directories(Folder());
    const fs::path taken = Folder() / "ox_test-20261222-101502.bmp";
    { std::ofstream(taken) << "keep"; }  // a file already there is never overwritten

    ASSERT_EQ(oxDraw::SaveScreen("reference.bmp", 800, 600), 1);
    const std::string reference = ReadAll(fs::path(oxtest::ProgramDir()) / "reference.bmp");
    ASSERT_EQ(reference.size(), 1440058u);

    WndProc(1, WM_OX_SCREENSHOT, 0, 0);
    WndProc(1, WM_OX_SCREENSHOT, 0, 0);
    EXPECT_EQ(ReadAll(taken), "keep");
    const fs::path second = Folder() / "ox_test-20261222-101502-2.bmp";
    const fs::path third = Folder() / "ox_test-20261222-101502-3.bmp";
    for (const fs::path& p : {second, third}) {
        ASSERT_TRUE(fs::exists(p)) << p;
        EXPECT_EQ(ReadAll(p), reference) << p;
        const std::string cmd = "identify -format %wx%h '" + p.string() + "' > '" + p.string() + ".txt'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(ReadAll(p.string() + ".txt"), "800x600");
    }
}

TEST_F(Screenshot, AFrameThatCannotBeSavedLeavesNoFile) {
    Start("24");  // screenshots are written from 16- and 32-bit displays only
    EXPECT_EQ(ox::TakeScreenshot(), 0);
    EXPECT_TRUE(!fs::exists(Folder()) || fs::is_empty(Folder()));
}
