// Saves that replace a file whole or not at all: value files and screenshots
// on a small file system that fills up, a save abandoned half-way or killed,
// and what a replaced file keeps of the old one (its mode, the link that
// leads to it).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/shapes/capture.h"
#include "engine/shapes/capture_internal.h"
#include "engine/system/system.h"
#include "platform/faults.h"
#include "platform/replacing_file.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names in dir other than the ones listed: temporary files left behind.
std::vector<std::string> Others(const std::string& dir, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

// Writes 4 KiB pieces into path until the file system refuses one.
void FillUp(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::vector<char> piece(4096, 'x');
    int pieces = 0;
    while (std::fwrite(piece.data(), 1, piece.size(), f) == piece.size()) ASSERT_LT(++pieces, 1000);
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(f);
}

class FullDisk : public ::testing::Test {
protected:
    std::string dir;
    bool mounted = false;

    void SetUp() override {
        ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
        dir = oxtest::TempDir();
#ifdef __EMSCRIPTEN__
        GTEST_SKIP() << "a wasm build mounts nothing; the full disk is shown by the injected fault only";
#else
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            const std::string why = std::strerror(errno);
            GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (" << why
                         << "); the full disk is shown by the injected fault only (Faults.*diskfull)";
        }
        mounted = true;
        oxtest::SetProgramDir(dir);
#endif
    }
    void TearDown() override {
#ifndef __EMSCRIPTEN__
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
#endif
        oxtest::StopEngine();
    }
};

TEST_F(FullDisk, TheOldValueAndScreenshotStayWhole) {
    oxSystem::SaveValue("score.dat", 123456);
    oxDraw::FillRect(0, 0, 64, 48, 0xFFFF);
    ASSERT_EQ(oxDraw::SaveScreen("shot.bmp", 64, 48), 1);
    const std::string shot = ReadAll(dir + "/shot.bmp");
    ASSERT_EQ(shot.size(), size_t(oxDraw::bmp::kHeaderBytes + 64 * 3 * 48));

    FillUp(dir + "/filler");
    // Saves on the full disk: each fails as a whole.
    oxSystem::SaveValue("score.dat", -7);
    EXPECT_EQ(oxSystem::LoadValue("score.dat"), 123456);
    EXPECT_EQ(ReadAll(dir + "/score.dat"), "123456");
    oxDraw::FillRect(0, 0, 64, 48, 0);
    oxDraw::SaveScreen("shot.bmp", 64, 48);
    EXPECT_EQ(ReadAll(dir + "/shot.bmp"), shot);
    EXPECT_EQ(Others(dir, {"score.dat", "shot.bmp", "filler"}), std::vector<std::string>{});

    // Room again: the next saves go through.
    fs::remove(dir + "/filler");
    oxSystem::SaveValue("score.dat", -7);
    EXPECT_EQ(oxSystem::LoadValue("score.dat"), -7);
    oxDraw::SaveScreen("shot.bmp", 64, 48);
    EXPECT_NE(ReadAll(dir + "/shot.bmp"), shot);
    EXPECT_EQ(ReadAll(dir + "/shot.bmp").size(), shot.size());
}

TEST(ReplacingFile, AnAbandonedOrFailedReplacementLeavesTheOldFile) {
    const std::string dir = oxtest::TempDir();
    const std::string path = dir + "/v.dat";
    std::ofstream(path) << "old";
    {
        platform::ReplacingFile f(oxtest::EnginePath(path));
        ASSERT_TRUE(f.ok());
        EXPECT_TRUE(f.Write("new contents", 12));
        // Gone without Commit, as a save cut short.
    }
    EXPECT_EQ(ReadAll(path), "old");
    {
        platform::faults::Set("file.full", 1);
        platform::ReplacingFile f(oxtest::EnginePath(path));
        EXPECT_FALSE(f.Write("new", 3));
        EXPECT_FALSE(f.ok());
        EXPECT_FALSE(f.Commit());
        platform::faults::ClearAll();
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Others(dir, {"v.dat"}), std::vector<std::string>{});
    // A folder is not replaced by a file.
    fs::create_directory(dir + "/sub");
    platform::ReplacingFile folder(oxtest::EnginePath(dir + "/sub"));
    EXPECT_FALSE(folder.ok());
    EXPECT_TRUE(fs::is_directory(dir + "/sub"));
}

TEST(ReplacingFile, TheReplacedFileKeepsItsModeAndItsLink) {
    const std::string dir = oxtest::TempDir();
    const std::string real = dir + "/real.dat", link = dir + "/link.dat";
    std::ofstream(real) << "1";
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);
    {
        platform::ReplacingFile f(oxtest::EnginePath(link));
        ASSERT_TRUE(f.Write("22", 2));
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "22");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A new file gets the mode any new file gets.
    const mode_t mask = ::umask(022);
    {
        platform::ReplacingFile f(oxtest::EnginePath(dir + "/fresh.dat"));
        ASSERT_TRUE(f.Write("3", 1));
        ASSERT_TRUE(f.Commit());
    }
    ::umask(mask);
    ASSERT_EQ(::stat((dir + "/fresh.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Saves killed at many points of their work leave temporaries (a kill gives
// no chance to remove them); the next save of the same name removes them and
// stores its own value whole.
TEST(ReplacingFile, TheNextSaveRemovesWhatKilledSavesLeft) {
    ASSERT_EQ(oxtest::StartEngine(64, 48, 1), 1);
    const std::string dir = oxtest::TempDir();
    oxtest::SetProgramDir(dir);
    oxDraw::FillRect(0, 0, 64, 48, 0x1234);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                oxSystem::SaveValue("score.dat", i);
                oxDraw::SaveScreen("shot.bmp", 64, 48);
            }
        }
        ::usleep(static_cast<useconds_t>(500 + round * 1700));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    oxSystem::SaveValue("score.dat", 4242);
    ASSERT_EQ(oxDraw::SaveScreen("shot.bmp", 64, 48), 1);
    EXPECT_EQ(Others(dir, {"score.dat", "shot.bmp"}), std::vector<std::string>{});
    EXPECT_EQ(oxSystem::LoadValue("score.dat"), 4242);
    EXPECT_EQ(ReadAll(dir + "/shot.bmp").size(), size_t(oxDraw::bmp::kHeaderBytes + 64 * 3 * 48));
    oxtest::StopEngine();
}

// Which names a save takes for its own stale temporaries: only those it
// makes itself, for its own file, that no live save holds.
TEST(ReplacingFile, OnlyItsOwnStaleTemporariesAreRemoved) {
    const std::string dir = oxtest::TempDir();
    const std::string path = dir + "/v.dat";
    std::ofstream(path) << "old";
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string mine = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".v.dat.oxtmp-" + dead + "-1", true},
        {".v.dat.oxtmp-" + mine + "-999999", true},  // a number in use again, held by nobody
        {".v.dat.oxtmp-1-1", true},                  // whoever has number 1 now, nobody holds it
        {".v.dat.oxtmp-" + dead + "-1x", false},
        {".v.dat.oxtmp--1", false},
        {".v.dat.backup", false},
        {"v.dat.oxtmp-" + dead + "-1", false},
        {".w.dat.oxtmp-" + dead + "-1", false},
        {".v.dat.oxtmp-" + dead + "-2.held", false},
    };
    for (const auto& c : cases) std::ofstream(dir + "/" + c.name) << "x";
    // A save in progress in another process: its temporary is locked.
    const std::string held = ".v.dat.oxtmp-" + dead + "-3";
    std::ofstream(dir + "/" + held) << "x";
    const int fd = ::open((dir + "/" + held).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // And one of this process, under way while the other one saves.
    platform::ReplacingFile ongoing(oxtest::EnginePath(path));
    ASSERT_TRUE(ongoing.Write("first", 5));
    {
        platform::ReplacingFile f(oxtest::EnginePath(path));
        ASSERT_TRUE(f.Write("second", 6));
        ASSERT_TRUE(f.Commit());
    }
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir + "/" + c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir + "/" + held));
    EXPECT_EQ(ReadAll(path), "second");
    EXPECT_TRUE(ongoing.Commit());
    EXPECT_EQ(ReadAll(path), "first");
    ::close(fd);
}

// A new name is never taken from a file already there, whichever way the
// file system allows the move (one step, a link, or an exclusive claim).
TEST(ReplacingFile, AMoveWithoutReplacingNeverReplaces) {
    const std::string dir = oxtest::TempDir();
    const std::vector<std::vector<const char*>> ways = {{}, {"file.renameat2"}, {"file.renameat2", "file.link"}};
    for (const auto& refused : ways) {
        const std::string way = refused.empty() ? "one step" : refused.back();
        for (const char* f : refused) platform::faults::Set(f);
        std::ofstream(dir + "/from") << "new";
        std::ofstream(dir + "/taken") << "old";
        errno = 0;
        EXPECT_FALSE(platform::MoveWithoutReplacing(dir + "/from", dir + "/taken")) << way;
        EXPECT_EQ(errno, EEXIST) << way;
        EXPECT_EQ(ReadAll(dir + "/taken"), "old") << way;
        EXPECT_TRUE(platform::MoveWithoutReplacing(dir + "/from", dir + "/free")) << way;
        EXPECT_EQ(ReadAll(dir + "/free"), "new") << way;
        EXPECT_EQ(Others(dir, {"taken", "free"}), std::vector<std::string>{}) << way;
        fs::remove(dir + "/free");
        platform::faults::ClearAll();
    }
}

}  // namespace
