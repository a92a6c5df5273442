// The Windows host services under Wine: names in both directions, files
// through wide-character names, the replacement by MoveFileExW, the
// screenshot folder, the single-instance lock and the system queries.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files.h"
#include "platform/host/build_host.h"
#include "platform/replacing_file.h"
#include "platform/screenshots.h"
#include "platform/system.h"
#include "platform/faults.h"
#include "platform/windows/font_files.h"
#include "platform/windows/named_lock.h"
#include "tests/support/harness.h"
#include "tests/windows/wide_files.h"

namespace fs = std::filesystem;

namespace platform::windows::test {
// A named pipe's server end (pipe_server.cpp); nullptr when it cannot be made.
void* MakePipe(const std::string& name);
void ClosePipe(void* pipe);
}  // namespace platform::windows::test

namespace {

using oxtest::windows::NoTemporaryIn;
using oxtest::windows::Slurp;
using oxtest::windows::Wide;

}  // namespace

TEST(WindowsPaths, EngineAndHostNamesConvertNameByName) {
    struct Case {
        const char* engine;  // Shift-JIS
        const char* host;    // UTF-8, '\' between names
    } cases[] = {
        {"C:\\Games\\Blocks\\blocks.exe", "C:\\Games\\Blocks\\blocks.exe"},
        {"bmp/block.bmp", "bmp\\block.bmp"},                                   // either separator
        {"\x95\x5C\\a.bmp", "\xE8\xA1\xA8\\a.bmp"},                            // 表: its trail byte is 0x5C
        {"\x83\x51\x81\x5B\x83\x80\\save.dat", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\save.dat"},  // ゲーム
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::HostPath(c.engine), c.host) << c.engine;
        std::string back = c.engine;
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i] == '/') back[i] = '\\';
        EXPECT_EQ(platform::EnginePathOf(c.host), back) << c.host;
    }
    // A name Shift-JIS cannot spell comes back as the same host name.
    const std::string accented = "C:\\Users\\Ren\xC3\xA9\\x.txt";  // René
    EXPECT_EQ(platform::HostPath(platform::EnginePathOf(accented)), accented);
}

TEST(WindowsFiles, AnyFolderNameWorksThroughWideNames) {
    const std::string dir = oxtest::TempDir() + "\\\xE8\xA1\xA8 Ren\xC3\xA9";  // 表 René
    fs::create_directory(Wide(dir));
    const std::string engineDir = platform::EnginePathOf(dir);
    for (const char* name : {"\\b.BMP", "\\a.bmp", "\\c.wav"}) {
        FILE* f = platform::OpenFile(engineDir + name, "wt");
        ASSERT_NE(f, nullptr) << name;
        std::fputs("x\n", f);
        std::fclose(f);
    }
    // Text mode means a plain file: no CR added.
    EXPECT_EQ(Slurp(dir + "\\a.bmp"), "x\n");
    EXPECT_EQ(platform::FindFiles(engineDir, ".BMP"), (std::vector<std::string>{"a.bmp", "b.BMP"}));
    std::string bytes;
    EXPECT_TRUE(platform::ReadFile(engineDir + "\\c.wav", &bytes));
    EXPECT_EQ(bytes, "x\n");
    EXPECT_TRUE(platform::RemoveFile(engineDir + "\\c.wav"));
    EXPECT_FALSE(platform::RemoveFile(engineDir + "\\c.wav"));
    EXPECT_TRUE(platform::FindFiles(engineDir + "\\nothing", ".BMP").empty());
}

TEST(WindowsReplacingFile, ReplacesWholeOrNotAtAll) {
    const std::string dir = oxtest::TempDir() + "\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";  // ゲーム
    fs::create_directory(Wide(dir));
    const std::string target = dir + "\\save.dat";
    std::ofstream(Wide(target), std::ios::binary) << "old contents, longer than the new";
    const std::string engine = platform::EnginePathOf(target);
    {
        platform::ReplacingFile r(engine);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.Write("new", 3));
        EXPECT_TRUE(r.Write("er", 2));
        EXPECT_EQ(Slurp(target), "old contents, longer than the new") << "nothing shows before Commit";
        EXPECT_TRUE(r.Commit());
    }
    EXPECT_EQ(Slurp(target), "newer");
    EXPECT_TRUE(NoTemporaryIn(dir));

    // A full disk while writing, or at the commit, leaves the old file and no temporary.
    for (int atCommit = 0; atCommit < 2; ++atCommit) {
        platform::ReplacingFile r(engine);
        ASSERT_TRUE(r.ok());
        if (atCommit) {
            ASSERT_TRUE(r.Write("lost", 4));
        }
        platform::faults::Set("file.full", 1);
        EXPECT_FALSE(atCommit ? r.Commit() : r.Write("lost", 4));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(Slurp(target), "newer");
        EXPECT_TRUE(NoTemporaryIn(dir));
    }
    // Without a Commit nothing changes; a folder is never replaced.
    {
        platform::ReplacingFile r(engine);
        EXPECT_TRUE(r.Write("dropped", 7));
    }
    EXPECT_EQ(Slurp(target), "newer");
    EXPECT_TRUE(NoTemporaryIn(dir));
    EXPECT_FALSE(platform::ReplacingFile(platform::EnginePathOf(dir)).ok());
}

TEST(WindowsScreenshot, AFolderOfThePicturesFolderAndNamesThatNeverReplace) {
    // A name of its own each run (the prefix's Pictures folder stays), with
    // characters a folder name cannot hold.
    const std::string tag = fs::path(oxtest::TempDir()).filename().string();
    std::string folder;
    ASSERT_TRUE(platform::ScreenshotFolder("ox:" + tag + "?", &folder));
    const std::string name = "ox_" + tag + "_";
    EXPECT_TRUE(folder.ends_with("\\Pictures\\" + name)) << folder;
    EXPECT_TRUE(fs::is_directory(Wide(folder)));
    const platform::LocalTime t{2026, 12, 22, 2, 10, 15, 2, 0};
    const std::string first = platform::ScreenshotPath(folder, t, 1);
    EXPECT_EQ(first, folder + "\\" + name + "-20261222-101502.bmp");
    EXPECT_EQ(platform::ScreenshotPath(folder, t, 2), folder + "\\" + name + "-20261222-101502-2.bmp");

    // The move without replacing takes a free name and refuses a taken one,
    // leaving both files as they were.
    const std::string a = folder + "\\a.part", b = folder + "\\b.part";
    std::ofstream(Wide(a), std::ios::binary) << "new";
    ASSERT_TRUE(platform::MoveWithoutReplacing(a, first));
    std::ofstream(Wide(b), std::ios::binary) << "other";
    errno = 0;
    EXPECT_FALSE(platform::MoveWithoutReplacing(b, first));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Slurp(first), "new");
    EXPECT_EQ(Slurp(b), "other");

    // Committed as new: the next free name, the taken one untouched.
    {
        platform::ReplacingFile r(platform::EnginePathOf(folder + "\\" + name + ".bmp"));
        ASSERT_TRUE(r.Write("second", 6));
        EXPECT_EQ(r.CommitAsNew([&](int n) { return platform::ScreenshotPath(folder, t, n); }, 3),
                  platform::ScreenshotPath(folder, t, 2));
    }
    EXPECT_EQ(Slurp(first), "new");
    EXPECT_EQ(Slurp(platform::ScreenshotPath(folder, t, 2)), "second");
    fs::remove_all(Wide(folder));
    // The game's name is the program's, without ".exe".
    EXPECT_EQ(platform::ProgramName(), "test_windows_host");
}

TEST(WindowsReplacingFile, LeftoverTemporariesGoAndLiveOnesStay) {
    const std::string dir = oxtest::TempDir();
    const std::string target = dir + "\\score.dat";
    const std::string engine = platform::EnginePathOf(target);
    // A killed save's leftover: nobody holds it open.
    const std::string stale = dir + "\\.score.dat.oxtmp-4242-1";
    std::ofstream(Wide(stale), std::ios::binary) << "cut";
    // A save still writing holds its temporary; another save of the same
    // name must leave it alone, and both commit.
    platform::ReplacingFile live(engine);
    ASSERT_TRUE(live.Write("first", 5));
    {
        platform::ReplacingFile other(engine);
        ASSERT_TRUE(other.ok());
        EXPECT_FALSE(fs::exists(Wide(stale)));
        ASSERT_TRUE(other.Write("second", 6));
        ASSERT_TRUE(other.Commit());
    }
    EXPECT_EQ(Slurp(target), "second");
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Slurp(target), "first");
    EXPECT_TRUE(NoTemporaryIn(dir));
}

TEST(WindowsFiles, OnlyRegularFilesOpenAndNothingWaits) {
    const std::string dir = oxtest::TempDir();
    const std::string file = dir + "\\six.bin";
    std::ofstream(Wide(file), std::ios::binary) << "sixsix";
    // A pipe with a server and no free instance, and one with a free instance:
    // neither holds the open, both are refused.
    const std::string pipeName = "\\\\.\\pipe\\ox-test-" + fs::path(dir).filename().string();
    void* pipe = platform::windows::test::MakePipe(pipeName);
    ASSERT_NE(pipe, nullptr);
    struct Case {
        std::string path, why;
    } cases[] = {
        {dir + "\\none.bin", "missing"},
        {dir + "\\no-folder\\none.bin", "missing"},
        {dir, "not a regular file (a folder)"},
        {"NUL", "not a regular file (a device)"},
        {pipeName, "not a regular file (a pipe)"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::OpenHostForReading(c.path, nullptr, &why), nullptr) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    }
    platform::windows::test::ClosePipe(pipe);
    uint64_t size = 0;
    FILE* f = platform::OpenForReading(platform::EnginePathOf(file), &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(size, 6u);
    char got[8] = {};
    EXPECT_EQ(std::fread(got, 1, sizeof got, f), 6u);
    EXPECT_STREQ(got, "sixsix");
    std::fclose(f);
}

TEST(WindowsSavePlaces, AnUnwritableProgramFolderSavesToAppData) {
    const std::string program = oxtest::TempDir();
    EXPECT_FALSE(platform::FolderRefusesWrites(program));
    EXPECT_FALSE(platform::FolderRefusesWrites(program + "\\missing"));
    EXPECT_TRUE(NoTemporaryIn(program));  // the probe is gone again
    std::string data;
    ASSERT_TRUE(platform::PlayerDataFolder("ox-test-" + fs::path(program).filename().string(), &data));
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(data, std::string(appData) + "\\ox-test-" + fs::path(program).filename().string());
    EXPECT_TRUE(fs::is_directory(Wide(data)));
    fs::remove_all(Wide(data));
    // A folder Windows refuses writes to (run.sh mounts one read-only).
    const char* readOnly = std::getenv("OX_TEST_READONLY_FOLDER");
    if (!readOnly || !*readOnly) GTEST_SKIP() << "no read-only folder given (OX_TEST_READONLY_FOLDER)";
    EXPECT_TRUE(platform::FolderRefusesWrites(readOnly));
}

TEST(WindowsInstanceLock, ASecondHolderIsRefusedAndKnocksOnTheFirst) {
    static std::atomic<int> wakes{0};
    const std::string name = "ox test lock " + fs::path(oxtest::TempDir()).filename().string();
    ASSERT_EQ(platform::windows::AcquireNamedLock(name, [] { ++wakes; }), 1);
    // A second copy (its own handle on the same named mutex) is refused.
    EXPECT_EQ(platform::windows::AcquireNamedLock(name, nullptr), 0);
    for (int i = 0; i < 200 && wakes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(platform::windows::TakeKnocks(), 1);
    EXPECT_EQ(platform::windows::TakeKnocks(), 0);
    EXPECT_EQ(platform::windows::KnocksTaken(), 1);
    // Once released, the name is free again.
    platform::windows::ReleaseNamedLock();
    EXPECT_EQ(platform::windows::AcquireNamedLock(name, nullptr), 1);
    platform::windows::ReleaseNamedLock();
}

TEST(WindowsSystem, QueriesAnswerFromWindows) {
    const std::string program = platform::detail::ProgramHostPath();
    EXPECT_TRUE(program.ends_with("\\test_windows_host.exe")) << program;
    EXPECT_TRUE(fs::exists(Wide(program)));
    const platform::OsVersionInfo v = platform::GetOsVersion();
    EXPECT_EQ(v.platformId, 2u);  // the NT family
    EXPECT_GE(v.major, 5u);
    EXPECT_GT(platform::DiskFreeBytes('C'), 0u);
    EXPECT_GT(platform::FreePhysicalMemory(), 0u);
    const platform::LocalTime now = platform::GetLocalTime();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_s(&tm, &t);
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.weekday, tm.tm_wday);
    EXPECT_NEAR(now.hour * 3600 + now.minute * 60 + now.second, tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, 5);
    // Saves of an installed game: the roaming application data folder.
    const char* sys = std::getenv("OX_SYSTEM_DIR");
    const std::string kept = sys ? sys : "";
    _putenv_s("OX_SYSTEM_DIR", "");
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(platform::SystemFolder(), platform::EnginePathOf(appData));
    _putenv_s("OX_SYSTEM_DIR", kept.c_str());
}

TEST(WindowsFonts, TheFacesBesideTheProgramComeFirst) {
    const std::vector<std::string> files = platform::windows::FontFiles();
    ASSERT_GE(files.size(), 3u);
    const std::string program = platform::detail::ProgramHostPath();
    const std::string beside = program.substr(0, program.rfind('\\') + 1) + "fonts\\";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(files[i].starts_with(beside)) << files[i];
}
