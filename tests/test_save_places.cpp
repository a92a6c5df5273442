// Where saves go and what a failed one says: a save that cannot be made prints
// one line naming the file and the system's reason; a relative data folder
// belongs to the data-folder file; a game whose folder cannot be written (an
// installed one) saves to the player's data home and reads from there first.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell.h"
#include "engine/draw/draw.h"
#include "engine/shapes/capture.h"
#include "engine/system/system.h"
#include "platform/faults.h"
#include "platform/system.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small tmpfs at a folder of its own, which can be made read-only: the one
// way to refuse writes to a test that runs as root. Mounted is false where
// mounting is not allowed.
struct TinyDisk {
    std::string dir = oxtest::TempDir();
    bool mounted = false;
    explicit TinyDisk(const char* size = "size=64k") {
#ifndef __EMSCRIPTEN__
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size) == 0;
#endif
    }
    ~TinyDisk() {
#ifndef __EMSCRIPTEN__
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
#endif
    }
    // Refuses every write from now on (for root too when mounted; by the
    // permission bits otherwise). False when neither can refuse them.
    bool MakeReadOnly() {
#ifndef __EMSCRIPTEN__
        if (mounted) return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
#endif
        return ::chmod(dir.c_str(), 0555) == 0 && ::access(dir.c_str(), W_OK) != 0;
    }
};

class SavePlaces : public ::testing::Test {
protected:
    std::string sys, program, data;

    void SetUp() override {
        ASSERT_EQ(oxtest::StartEngine(32, 24, 1), 1);
        sys = std::getenv("OX_SYSTEM_DIR");
        program = oxtest::TempDir();
        oxtest::SetProgramDir(program);
        data = oxtest::TempDir() + "/data";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_PICTURES_DIR", (oxtest::TempDir() + "/pictures").c_str(), 1);
    }
    void TearDown() override {
        platform::faults::ClearAll();
        oxSystem::SetDataFolder("none.ini");
        oxtest::StopEngine();
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_PICTURES_DIR");
    }
    // The program folder's own name: the data path's last folder.
    std::string Last() const { return fs::path(program).filename().string(); }
    // Names folder (host form) as the data folder.
    void UseDataFolder(const std::string& line) {
        std::ofstream(sys + "/save.ini", std::ios::binary) << line;
        oxSystem::SetDataFolder("save.ini");
    }
};

// Runs save with stderr captured: what it printed.
std::string Printed(const std::function<void()>& save) {
    testing::internal::CaptureStderr();
    save();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST_F(SavePlaces, AFailedSaveSaysWhereAndWhy) {
    TinyDisk readOnly, full;
    struct Case {
        const char* what;
        std::function<bool()> setUp;  // false: the case cannot be made here
        std::function<void()> save;
        std::string path;
        int error;
    };
    const std::string plain = oxtest::TempDir() + "/plain";
    std::ofstream(plain) << "a file, not a folder";
    auto value = [] { oxSystem::SaveValue("v.dat", 5); };
    auto screen = [] { EXPECT_EQ(oxDraw::SaveScreen("s.bmp", 32, 24), 1); };
    auto shot = [] { EXPECT_EQ(ox::TakeScreenshot(), 0); };
    const Case cases[] = {
        {"missing data folder", [&] { UseDataFolder("/no/such/folder\n"); return true; }, value,
         "/no/such/folder/" + Last() + "/v.dat", ENOENT},
        {"data folder under a file", [&] { UseDataFolder(plain); return true; }, value, plain + "/" + Last() + "/v.dat",
         ENOTDIR},
        // Garbage is a relative folder beside the data-folder file, which is not there.
        {"garbage data-folder file", [&] { UseDataFolder("\x01\x02#?garbage*\x7f\n\xfe\xff"); return true; }, value,
         sys + "/\x01\x02#?garbage*\x7f/" + Last() + "/v.dat", ENOENT},
        // Refused when read: the saves stay beside the program.
        {"data-folder line too long", [&] { UseDataFolder(std::string(300, 'd')); return true; }, value,
         sys + "/save.ini", ENAMETOOLONG},
        {"full disk (injected)", [&] { platform::faults::Set("file.full"); return true; }, value,
         program + "/v.dat", ENOSPC},
        {"full disk",
         [&] {
             if (!full.mounted) return false;
             fs::create_directory(full.dir + "/" + Last());
             std::ofstream(full.dir + "/filler") << std::string(64 << 10, 'x');
             UseDataFolder(full.dir);
             return true;
         },
         value, full.dir + "/" + Last() + "/v.dat", ENOSPC},
        {"read-only disk",
         [&] {
             fs::create_directory(readOnly.dir + "/" + Last());
             if (!readOnly.MakeReadOnly()) return false;
             UseDataFolder(readOnly.dir);
             return true;
         },
         value, readOnly.dir + "/" + Last() + "/v.dat", readOnly.mounted ? EROFS : EACCES},
        {"a folder where the file goes",
         [&] {
             fs::remove(program + "/v.dat");
             return fs::create_directory(program + "/v.dat");
         },
         value,
         program + "/v.dat", EISDIR},
        {"a name too long", [] { return true; }, [] { oxSystem::SaveValue(std::string(300, 'n').c_str(), 1); },
         program + "/nnnn", ENAMETOOLONG},
        {"screen on a full disk", [&] { platform::faults::Set("file.full"); return true; }, screen,
         program + "/s.bmp", ENOSPC},
        {"screen over a folder", [&] { return fs::create_directory(program + "/s.bmp"); }, screen,
         program + "/s.bmp", EISDIR},
        {"screenshot on a full disk", [&] { platform::faults::Set("file.full"); return true; }, shot,
         std::string(std::getenv("XDG_PICTURES_DIR")) + "/ox_test", ENOSPC},
        {"screenshot folder under a file",
         [&] {
             setenv("XDG_PICTURES_DIR", plain.c_str(), 1);
             return true;
         },
         shot, plain + "/ox_test", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool made = false;
        const std::string said = Printed([&] {
            if ((made = c.setUp())) c.save();
        });
        if (!made) {
            std::printf("(not tried here: %s)\n", c.what);
            continue;
        }
        platform::faults::ClearAll();
        oxSystem::SetDataFolder("none.ini");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.path), std::string::npos) << said;
        EXPECT_NE(said.find(std::strerror(c.error)), std::string::npos) << said;
    }
    // A save that works says nothing.
    fs::remove(program + "/v.dat");
    EXPECT_EQ(Printed(value), "");
    EXPECT_EQ(oxSystem::LoadValue("v.dat"), 5);
}

TEST_F(SavePlaces, ARelativeDataFolderBelongsToTheDataFolderFile) {
    // The file names "saves": the folder beside it, whatever the working folder.
    fs::create_directories(sys + "/sub/saves/" + Last());
    const std::string cwd = fs::current_path();
    const std::string work = oxtest::TempDir();
    fs::create_directories(work + "/saves/" + Last());
    fs::current_path(work);
    std::ofstream(sys + "/sub/save.ini") << "saves\\\n";
    oxSystem::SetDataFolder("sub\\save.ini");
    oxSystem::SaveValue("v.dat", 31);
    EXPECT_EQ(ReadAll(sys + "/sub/saves/" + Last() + "/v.dat"), "31");
    EXPECT_FALSE(fs::exists(work + "/saves/" + Last() + "/v.dat"));
    EXPECT_EQ(oxSystem::LoadValue("v.dat"), 31);
    // Also through a parent ("../saves") and for a file directly in the folder.
    fs::create_directories(sys + "/../saves/" + Last());
    std::ofstream(sys + "/save.ini") << "../saves";
    oxSystem::SetDataFolder("save.ini");
    oxSystem::SaveValue("v.dat", 32);
    EXPECT_EQ(ReadAll(sys + "/../saves/" + Last() + "/v.dat"), "32");
    fs::current_path(cwd);
}

// The program folder on a disk of its own that can be made read-only.
class InstalledGame : public SavePlaces {
protected:
    std::unique_ptr<TinyDisk> disk;
    std::string player;  // where the player's saves go

    void SetUp() override {
        SavePlaces::SetUp();
        disk = std::make_unique<TinyDisk>("size=1m");
        program = disk->dir;
        oxtest::SetProgramDir(program);
        player = data + "/ox_test";
    }
    void TearDown() override {
        if (!disk->mounted) ::chmod(disk->dir.c_str(), 0755);
        disk.reset();
        SavePlaces::TearDown();
    }
    void Install() {
        if (!disk->MakeReadOnly()) GTEST_SKIP() << "no way to refuse writes here (root, and no tmpfs may be mounted)";
    }
};

TEST_F(InstalledGame, AWritableFolderKeepsTheSavesBesideTheProgram) {
    EXPECT_STREQ(oxSystem::GetPath(1), oxSystem::GetPath(0));
    oxSystem::SaveValue("v.dat", 1);
    EXPECT_EQ(oxDraw::SaveScreen("s.bmp", 32, 24), 1);
    EXPECT_EQ(ReadAll(program + "/v.dat"), "1");
    EXPECT_TRUE(fs::exists(program + "/s.bmp"));
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(InstalledGame, OnceUnwritableSavesGoToTheDataHomeAndAreReadFromThereFirst) {
    oxSystem::SaveValue("v.dat", 7);  // saved before the game was installed
    oxSystem::SaveValue("shipped.dat", 3);
    ASSERT_NO_FATAL_FAILURE(Install());
    if (IsSkipped()) return;
    const std::string said = Printed([&] {
        EXPECT_EQ(oxSystem::LoadValue("v.dat"), 7);
        EXPECT_EQ(std::string(oxSystem::GetPath(1)), oxtest::EnginePath(player) + "\\");
        EXPECT_EQ(std::string(oxSystem::GetPath(0)), oxtest::EnginePath(program) + "\\");
        oxSystem::SaveValue("v.dat", 8);
        EXPECT_EQ(oxSystem::LoadValue("v.dat"), 8);
        EXPECT_EQ(oxSystem::LoadValue("shipped.dat"), 3);
        EXPECT_EQ(oxDraw::SaveScreen("s.bmp", 32, 24), 1);
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(ReadAll(player + "/v.dat"), "8");
    EXPECT_EQ(ReadAll(program + "/v.dat"), "7");
    EXPECT_EQ(fs::file_size(player + "/s.bmp"), 58u + 32 * 3 * 24);
}

TEST_F(InstalledGame, TheDataFolderFileStillWinsAndHomeIsTheFallback) {
    ASSERT_NO_FATAL_FAILURE(Install());
    if (IsSkipped()) return;
    // The data-folder file names a folder: the saves go there, as always.
    const std::string named = oxtest::TempDir();
    fs::create_directories(named + "/" + Last());
    UseDataFolder(named);
    oxSystem::SaveValue("v.dat", 11);
    EXPECT_EQ(ReadAll(named + "/" + Last() + "/v.dat"), "11");
    EXPECT_FALSE(fs::exists(player));
    // No data folder, no (or a relative) $XDG_DATA_HOME: ~/.local/share.
    oxSystem::SetDataFolder("none.ini");
    const std::string home = oxtest::TempDir();
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    for (const char* xdg : {"", "relative/data"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        fs::remove_all(home + "/.local");
        oxSystem::SaveValue("v.dat", 12);
        EXPECT_EQ(ReadAll(home + "/.local/share/ox_test/v.dat"), "12") << xdg;
        EXPECT_EQ(oxSystem::LoadValue("v.dat"), 12) << xdg;
    }
    setenv("HOME", oldHome.c_str(), 1);
}
