// System services: wait slots, paths and value files, environment queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/system/system_internal.h"
#include "ox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

const char kOutOfRange[] = "\x83\x45\x83\x46\x83\x43\x83\x67\x4E\x6F\x82\xAA\x94\xCD\x88\xCD\x8A\x4F\x82\xC5\x82\xB7";

class System : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(oxtest::StartEngine(0), 1);
        oxSystem::Init();
        oxSystem::SetDataFolder("none.ini");  // no such file: beside the program
        hl::ClearBoxes();
    }
    void TearDown() override { oxtest::StopEngine(); }
};

}  // namespace

TEST_F(System, WaitSlotRangeIsChecked) {
    struct Case {
        int n;
        int result;
    } cases[] = {{0, 0}, {11, 0}, {-1, 0}, {1, 1}, {10, 1}};
    for (const Case& c : cases) {
        hl::ClearBoxes();
        EXPECT_EQ(oxSystem::SetWait(c.n, 100), c.result) << c.n;
        EXPECT_EQ(oxSystem::InitWait(c.n), c.result) << c.n;
        if (c.result == 0) {
            ASSERT_EQ(hl::Boxes().size(), 2u);
            EXPECT_EQ(hl::Boxes()[0].textSjis, std::string("oxSystem::SetWait : ") + kOutOfRange);
            EXPECT_EQ(hl::Boxes()[1].textSjis, std::string("oxSystem::InitWait : ") + kOutOfRange);
        } else {
            EXPECT_TRUE(hl::Boxes().empty());
        }
    }
    // Out-of-range reads touch no slot and are never over.
    EXPECT_EQ(oxSystem::IsWaitOver(0), 0);
    EXPECT_EQ(oxSystem::IsWaitOver(11), 0);
    EXPECT_EQ(oxSystem::IsWaitOver(-100000), 0);
}

TEST_F(System, WaitSlotsDeadlines) {
    hl::SetTime(5000);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(oxSystem::IsWaitOver(n), 0) << n;  // fresh after Init
    oxSystem::SetWait(1, 500);
    hl::SetTime(5499);
    EXPECT_EQ(oxSystem::IsWaitOver(1), 0);
    hl::SetTime(5500);
    EXPECT_EQ(oxSystem::IsWaitOver(1), 1);
    oxSystem::SetWait(2, 0);
    EXPECT_EQ(oxSystem::IsWaitOver(2), 1);
    // A deadline past the 32-bit limit wraps to a small value: over at once.
    hl::SetTime(0xFFFFFF00u);
    oxSystem::SetWait(3, 0x200);
    EXPECT_EQ(oxSystem::IsWaitOver(3), 1);
}

TEST_F(System, WaitSpinsPastTheDeadlineAndResetsTheFrameTimer) {
    hl::SetTime(100);
    hl::SetAutoAdvance(1);
    ox::SHELL.frame.delta = 1.0f;
    oxSystem::Wait(0);
    EXPECT_GE(platform::TimeMs(), 101u);
    EXPECT_FLOAT_EQ(ox::SHELL.frame.delta, 0.0f);
    hl::SetAutoAdvance(0);
}

TEST_F(System, WaitCountsTimeGoneByAcrossTheClockWrap) {
    // Each clock read moves it on by 1 ms: the wait ends at the first read
    // more than ms after its start, whatever the clock's value.
    struct Case {
        uint32_t start, ms;
    } cases[] = {{100, 0}, {100, 25}, {0xFFFFFFF0u, 0x20}};  // start + ms wraps past 2^32
    for (const Case& c : cases) {
        hl::SetTime(c.start);
        hl::SetAutoAdvance(1);
        oxSystem::Wait(c.ms);
        uint32_t gone = platform::TimeMs() - c.start;
        hl::SetAutoAdvance(0);
        EXPECT_GT(gone, c.ms) << c.start << "+" << c.ms;
        EXPECT_LE(gone, c.ms + 4) << c.start << "+" << c.ms;
    }
}

TEST_F(System, MeasureFrame) {
    hl::SetTime(1000);
    oxSystem::ResetFrameTimer();
    hl::SetTime(1250);
    oxSystem::MeasureFrame();
    EXPECT_FLOAT_EQ(ox::SHELL.frame.delta, 0.25f);
}

TEST_F(System, PathsWithAndWithoutDataFolder) {
    platform::SetProgramPathForTest("C:\\Games\\Blocks\\blocks.exe");
    std::string sys = std::getenv("OX_SYSTEM_DIR");
    oxSystem::SetDataFolder("nothing.ini");  // missing file: no data folder
    EXPECT_STREQ(oxSystem::GetPath(0), "C:\\Games\\Blocks\\");
    EXPECT_STREQ(oxSystem::GetPath(1), "C:\\Games\\Blocks\\");

    struct Case {
        const char* line;
        const char* dataPath;
    } cases[] = {
        {"D:\\Save\\\n", "D:\\Save\\Blocks\\"},  // trailing backslash and newline
        {"D:\\Save", "D:\\Save\\Blocks\\"},
        {"/home/me/save\r\n", "/home/me/save\\Blocks\\"},
    };
    for (const Case& c : cases) {
        std::ofstream(sys + "/ox.ini") << c.line;
        oxSystem::SetDataFolder("ox.ini");
        EXPECT_STREQ(oxSystem::GetPath(1), c.dataPath) << c.line;
        EXPECT_STREQ(oxSystem::GetPath(0), "C:\\Games\\Blocks\\");
    }
    // A data-folder file that has gone clears the folder set before.
    oxSystem::SetDataFolder("gone.ini");
    EXPECT_STREQ(oxSystem::GetPath(1), "C:\\Games\\Blocks\\");

    // A first line longer than 255 characters is refused, not cut.
    std::ofstream(sys + "/long.ini") << "D:\\" << std::string(300, 'a') << "\n";
    oxSystem::SetDataFolder("long.ini");
    EXPECT_STREQ(oxSystem::GetPath(1), "C:\\Games\\Blocks\\");
}

TEST_F(System, PathsSplitOnlyAtRealBackslashes) {
    // The second byte of ソ (83 5C) and 表 (95 5C) has a backslash's code but
    // is no separator.
    std::string sys = std::getenv("OX_SYSTEM_DIR");
    std::ofstream(sys + "/ox.ini") << "D:\\Save\n";
    oxSystem::SetDataFolder("ox.ini");
    struct Case {
        std::string program, folder, dataPath;
    } cases[] = {
        {"C:\\Games\\Blocks\\blocks.exe", "C:\\Games\\Blocks\\", "D:\\Save\\Blocks\\"},
        // folder ソフト\表, its last byte 5C
        {"C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\\blocks", "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\\",
         "D:\\Save\\\x95\x5C\\"},
        // program file 表示
        {"C:\\Games\\\x95\x5C\x8E\xA6", "C:\\Games\\", "D:\\Save\\Games\\"},
        // too long for a path buffer: refused
        {"C:\\" + std::string(300, 'a') + "\\blocks", "", ""},
    };
    for (const Case& c : cases) {
        platform::SetProgramPathForTest(c.program);
        EXPECT_EQ(std::string(oxSystem::GetPath(0)), c.folder) << c.program;
        EXPECT_EQ(std::string(oxSystem::GetPath(1)), c.dataPath) << c.program;
    }

    // A data folder ending in ソ keeps its second byte.
    platform::SetProgramPathForTest("C:\\Games\\Blocks\\blocks.exe");
    std::ofstream(sys + "/ox.ini") << "D:\\\x83\x5C\n";
    oxSystem::SetDataFolder("ox.ini");
    EXPECT_STREQ(oxSystem::GetPath(1), "D:\\\x83\x5C\\Blocks\\");
}

TEST_F(System, DataFolderFileBesideAShortSystemFolderName) {
    // A three-character system folder is no drive root: it needs its
    // separator like any other.
    platform::SetProgramPathForTest("C:\\Games\\Blocks\\blocks.exe");
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(oxtest::TempDir());
    std::filesystem::create_directory("abc");
    std::ofstream("abc/ox.ini") << "D:\\Save";
    setenv("OX_SYSTEM_DIR", "abc", 1);
    oxSystem::SetDataFolder("ox.ini");
    EXPECT_STREQ(oxSystem::GetPath(1), "D:\\Save\\Blocks\\");
    std::filesystem::current_path(cwd);
}

TEST_F(System, ValueFiles) {
    std::string dir = oxtest::TempDir();
    oxtest::SetProgramDir(dir);
    for (int v : {0, 42, -7, 2147483647, -2147483647 - 1}) {
        oxSystem::SaveValue("value.dat", v);
        EXPECT_EQ(oxSystem::LoadValue("value.dat"), v);
        oxSystem::SaveValue2("value2.dat", v);
        EXPECT_EQ(oxSystem::LoadValue2("value2.dat"), v);
    }
    std::ifstream in(dir + "/value.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "-2147483648");  // "%d", no newline
    // Missing, or no number: 0.
    EXPECT_EQ(oxSystem::LoadValue("missing.dat"), 0);
    std::ofstream(dir + "/junk.dat") << "abc";
    EXPECT_EQ(oxSystem::LoadValue("junk.dat"), 0);
    // Names in another case and with '\' find the same file.
    EXPECT_EQ(oxSystem::LoadValue("VALUE.DAT"), -2147483647 - 1);

    // A refused data path writes and reads nothing (never the working folder).
    std::string cwd = std::filesystem::current_path().string();
    std::string work = oxtest::TempDir();
    std::filesystem::current_path(work);
    std::ofstream("there.dat") << "9";
    platform::SetProgramPathForTest("\\" + std::string(300, 'a') + "\\ox_test");
    oxSystem::SaveValue("value.dat", 5);
    EXPECT_EQ(oxSystem::LoadValue("there.dat"), 0);
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(work + "/value.dat"));
}

TEST_F(System, WeekdayNames) {
    const char* names[7] = {"\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0", "\x93\x79"};
    for (int wd = 0; wd < 7; ++wd) {
        platform::LocalTime t{2026, 12, 20 + wd, wd, 9, 30, 15, 0};
        platform::SetLocalTimeForTest(&t);
        int y, m, d;
        char weekday[3];
        char* r = oxSystem::GetDate(&y, &m, &d, weekday);
        EXPECT_EQ(r, weekday);
        EXPECT_EQ(std::string(weekday), names[wd]);
        EXPECT_EQ(y, 2026);
        EXPECT_EQ(m, 12);
        EXPECT_EQ(d, 20 + wd);
        int hh, mm, ss;
        oxSystem::GetTime(&hh, &mm, &ss);
        EXPECT_EQ(hh * 10000 + mm * 100 + ss, 93015);
    }
    platform::SetLocalTimeForTest(nullptr);
}

TEST(OSVersion, Table) {
    struct Case {
        uint32_t platform, major, minor;
        int code;
    } cases[] = {
        {0, 3, 10, 310}, {1, 4, 0, 950},  {1, 4, 10, 980},   {1, 4, 90, 980}, {1, 5, 2, 502},
        {2, 5, 0, 2000}, {2, 5, 1, 2000}, {2, 4, 0, 4000},   {2, 6, 1, 6010}, {3, 6, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oxSystem::OSVersionCode(c.platform, c.major, c.minor), c.code)
            << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(oxSystem::GetOSVersion(), -1);  // this platform is none of those
}

TEST_F(System, CursorConfinementAndPlacement) {
    oxDraw::DRAW.screenWidth = 800;
    oxDraw::DRAW.screenHeight = 600;
    hl::MoveWindow(100, 50);
    oxtest::DrainMessages();
    oxSystem::ConfineCursor();
    EXPECT_EQ(oxSystem::IsCursorConfined(), 1);
    platform::Rect r;
    ASSERT_TRUE(platform::GetCursorClip(&r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 900);
    EXPECT_EQ(r.bottom, 650);
    oxSystem::FreeCursor();
    EXPECT_EQ(oxSystem::IsCursorConfined(), 0);
    EXPECT_FALSE(platform::GetCursorClip(&r));

    oxSystem::SetMousePos(0, 0);
    int x, y;
    platform::GetCursorPos(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST(Environment, SizesNeverWrap) {
    // Unsigned 32-bit results: a figure above 4 GiB reads as the maximum.
    oxtest::ResetHeadless();
    struct Case {
        uint64_t bytes;
        uint32_t result;
    } cases[] = {
        {0, 0}, {123456, 123456}, {0xFFFFFFFFull, 0xFFFFFFFFu}, {0x100000000ull, 0xFFFFFFFFu},
        {0x140000000ull, 0xFFFFFFFFu},  // 5 GiB, which would wrap to 1 GiB
    };
    for (const Case& c : cases) {
        platform::SetDiskFreeForTest(&c.bytes);
        platform::SetFreeMemoryForTest(&c.bytes);
        EXPECT_EQ(oxSystem::GetDiskFree('C'), c.result) << c.bytes;
        EXPECT_EQ(oxSystem::GetFreeMemory(), c.result) << c.bytes;
    }
    // The real figures: some memory is always free.
    platform::SetFreeMemoryForTest(nullptr);
    EXPECT_GT(oxSystem::GetFreeMemory(), 0u);
}
