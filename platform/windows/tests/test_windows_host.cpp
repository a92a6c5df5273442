// The Windows host services under Wine: names in both directions, files
// through wide-character names, the replacement by MoveFileExW, the
// screenshot folder, the single-instance lock and the system queries.
#include <gtest/gtest.h>

#include <atomic>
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

namespace fs = std::filesystem;

namespace {

// A host path (UTF-8) as the wide path std::filesystem takes.
fs::path Wide(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Slurp(const std::string& hostUtf8) {
    std::ifstream in(Wide(hostUtf8), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool NoTemporaryIn(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(Wide(folder)))
        if (e.path().filename().u8string().starts_with(u8".")) return false;
    return true;
}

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

TEST(WindowsScreenshot, NewFilesInAFolderOfThePicturesFolder) {
    const platform::LocalTime t{2026, 12, 22, 2, 10, 15, 2, 0};
    platform::SetLocalTimeForTest(&t);
    // A name of its own each run (the prefix's Pictures folder stays), with
    // characters a folder name cannot hold.
    const std::string tag = fs::path(oxtest::TempDir()).filename().string();
    const std::string game = "ox:" + tag + "?";
    const std::string first = platform::ClaimScreenshotFile(game);
    const std::string second = platform::ClaimScreenshotFile(game);
    platform::SetLocalTimeForTest(nullptr);
    ASSERT_FALSE(first.empty());
    const std::string folder = "ox_" + tag + "_";
    EXPECT_TRUE(first.ends_with("\\Pictures\\" + folder + "\\" + folder + "-20261222-101502.bmp")) << first;
    EXPECT_TRUE(second.ends_with("\\" + folder + "-20261222-101502-2.bmp")) << second;
    EXPECT_TRUE(fs::exists(Wide(first)));
    EXPECT_EQ(fs::file_size(Wide(second)), 0u);
    fs::remove_all(Wide(first).parent_path());
    // The game's name is the program's, without ".exe".
    EXPECT_EQ(platform::ProgramName(), "test_windows_host");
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
