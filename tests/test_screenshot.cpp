// The player's screenshot: each request writes a new BMP in the pictures
// folder (never an existing file) with the bytes SaveScreen writes, which
// ImageMagick reads; nothing is left behind when the frame cannot be saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_internal.h"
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
    void Start(const char* depth, int width = 800, int height = 600) {
        setenv("OX_DEPTH", depth, 1);
        ASSERT_EQ(oxtest::StartEngine(width, height, 1), 1);
        platform::SetLocalTimeForTest(&when);
        for (int y = 0; y < height; y += 50)
            oxDraw::FillRect(0, y, width, y + 25, static_cast<uint32_t>(0x1234 * (y / 50 + 1)));
    }
    fs::path Folder() const { return fs::path(pictures) / "ox_test"; }
    // Every file in the folder: the pictures are each the reference, whole,
    // and nothing else (no hidden temporary) is left.
    void ExpectOnlyWholePictures(const std::string& reference, size_t count) {
        size_t pictures = 0;
        for (const auto& e : fs::directory_iterator(Folder())) {
            const std::string name = e.path().filename().string();
            if (name[0] == '.' || e.path().extension() != ".bmp") {
                ADD_FAILURE() << "left behind: " << name;
                continue;
            }
            EXPECT_TRUE(ReadAll(e.path()) == reference) << name << " (" << fs::file_size(e.path()) << " bytes)";
            ++pictures;
        }
        if (count) {
            EXPECT_EQ(pictures, count);
        }
    }
    // Takes the frame as SaveScreen writes it, for comparing.
    std::string Reference(int width, int height) {
        EXPECT_EQ(oxDraw::SaveScreen("reference.bmp", width, height), 1);
        return ReadAll(fs::path(oxtest::ProgramDir()) / "reference.bmp");
    }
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

// Screenshots killed at many points of their work: no picture in the folder
// is ever empty or cut, and the next screenshot leaves nothing hidden behind.
TEST_F(Screenshot, AKillNeverLeavesAnEmptyOrCutPicture) {
    Start("16", 160, 120);
    const std::string reference = Reference(160, 120);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            for (;;) WndProc(1, WM_OX_SCREENSHOT, 0, 0);
        }
        ::usleep(static_cast<useconds_t>(300 + round * 900));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    }
    ASSERT_EQ(ox::TakeScreenshot(), 1);
    ExpectOnlyWholePictures(reference, 0);
}

// Screenshots of one second taken at once by several copies of the game:
// each gets its own number, none is lost or overwritten.
TEST_F(Screenshot, SavesRacingForOneNumberEachGetTheirOwn) {
    Start("16", 160, 120);
    const std::string reference = Reference(160, 120);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    constexpr int kCopies = 6;
    pid_t children[kCopies];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char c;
            (void)!::read(gate[0], &c, 1);  // all start when the gate closes
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::_exit(ox::TakeScreenshot() == 1 ? 0 : 1);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectOnlyWholePictures(reference, kCopies);
    for (int n = 1; n <= kCopies; ++n) {
        const std::string name = "ox_test-20261222-101502" + (n > 1 ? "-" + std::to_string(n) : "") + ".bmp";
        EXPECT_TRUE(fs::exists(Folder() / name)) << name;
    }
}
