// System services: wait slots, paths and value files, environment queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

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
    uint64_t disk = platform::DiskFreeBytes('C');
    uint32_t d = oxSystem::GetDiskFree('C');
    EXPECT_EQ(d, disk > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(disk));
    uint64_t mem = platform::FreePhysicalMemory();
    uint32_t m = oxSystem::GetFreeMemory();
    EXPECT_GT(m, 0u);
    if (mem > 0xFFFFFFFFull) {
        EXPECT_EQ(m, 0xFFFFFFFFu);  // the free figure moves between reads below that
    }
}
