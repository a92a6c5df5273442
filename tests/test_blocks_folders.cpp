// The game and its files in host folders whose names Shift-JIS cannot hold:
// every path built from the program folder, the data folder or the Windows
// folder must still reach its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game/game.h"
#include "ox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "platform/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;
using ox::SHELL;

namespace {

// Host folder names (UTF-8 unless said otherwise) a user may really have.
const char* const kFolderNames[] = {
    "Jos\xC3\xA9",                 // José: é is not in code page 932
    "\xE3\x80\x9C",                // 〜 U+301C: mapped one way only
    "\xE2\x88\x92",                // − U+2212: mapped one way only
    "\xE2\x80\x96",                // ‖ U+2016: mapped one way only
    "\xE7\xAE\x80\xE4\xBD\x93",    // 简体
    "\xF0\x9F\x98\x80",            // an emoji
    "a\\b",                        // a backslash inside one name
    "caf\xE9",                     // Latin-1 bytes, not UTF-8
    "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88",  // ソフト: plain Shift-JIS, 0x5C second byte
};

// Runs the real game for one frame with its program file in hostDir ("":
// where the system says the running program is).
void RunOneFrame(const std::string& hostDir) {
    oxtest::ResetHeadless();
    if (hostDir.empty()) platform::SetProgramPathForTest("");
    else oxtest::SetProgramDir(hostDir);
    GAME = GameState{};
    hl::SetTime(1000);
    hl::SetPumpHook([] {
        if (!SHELL.quitting && platform::PresentCount() > 0) oxSystem::Quit();
    });
    ASSERT_EQ(oxtest::RunWinMain(), 0);
}

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class OddFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(OddFolder, GameLoadsBothPicturesAndValuesRoundTrip) {
    const fs::path dir = oxtest::HostPath(oxtest::TempDir() + "/" + GetParam());
    fs::create_directories(dir / "bmp");
    for (const char* name : {"block.bmp", "back.bmp"})
        fs::copy_file(fs::path(OX_BUILD_DIR) / "bmp" / name, dir / "bmp" / name);

    RunOneFrame(oxtest::Utf8Path(dir));
    EXPECT_NE(GAME.blockPicture, 0);
    EXPECT_NE(GAME.backPicture, 0);
    for (const auto& box : hl::Boxes()) ADD_FAILURE() << "error box: " << platform::sjis::ToUtf8(box.textSjis);

    // The engine form still takes a Shift-JIS name on its end: 表 has 0x5C
    // as its second byte.
    std::string folder = oxSystem::GetPath(0);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    oxSystem::SaveValue("\x95\x5C.txt", -1234);
    EXPECT_EQ(oxSystem::LoadValue("\x95\x5C.txt"), -1234);
    EXPECT_EQ(Slurp(dir / oxtest::HostPath("\xE8\xA1\xA8.txt")), "-1234");  // 表.txt, beside the pictures

    EXPECT_NE(oxSystem::GetDiskFree('C'), 0u);
}

// The Windows folder and the program folder's own name both odd: the data
// path joins a data folder read from a file there with that name.
TEST_P(OddFolder, DataFolderFileInAnOddWindowsFolder) {
    const fs::path program = oxtest::HostPath(oxtest::TempDir() + "/" + GetParam());
    const fs::path windows = oxtest::HostPath(oxtest::TempDir() + "/" + GetParam());
    const fs::path save = oxtest::HostPath(oxtest::TempDir());
    fs::create_directories(program);
    fs::create_directories(windows);
    fs::create_directories(save / oxtest::HostPath(GetParam()));
    std::ofstream(windows / "save.ini") << oxtest::EnginePath(oxtest::Utf8Path(save)) << "\\\n";

    oxtest::ResetHeadless();
    oxtest::SetProgramDir(oxtest::Utf8Path(program));
    setenv("OX_SYSTEM_DIR", oxtest::Utf8Path(windows).c_str(), 1);
    oxSystem::SetDataFolder("save.ini");
    oxSystem::SaveValue("hi.dat", 77);
    EXPECT_EQ(oxSystem::LoadValue("hi.dat"), 77);
    EXPECT_EQ(Slurp(save / oxtest::HostPath(GetParam()) / "hi.dat"), "77");
    oxSystem::SetDataFolder("none.ini");  // beside the program again, for the next test
}

INSTANTIATE_TEST_SUITE_P(Names, OddFolder, ::testing::ValuesIn(kFolderNames));

// The data-folder file names its folder in UTF-8 when written on this system,
// in Shift-JIS when it came from Windows; both reach the folder.
TEST(DataFolderFile, Utf8AndShiftJisLines) {
    struct Case {
        const char* line;    // as written in the file
        const char* folder;  // the host folder it names, under the save folder
    } cases[] = {
        {"Sav\xC3\xA9\\", "Sav\xC3\xA9"},                                        // Savé, UTF-8, a backslash at the end
        {"\xE4\xBF\x9D\xE5\xAD\x98/", "\xE4\xBF\x9D\xE5\xAD\x98"},         // 保存 in UTF-8, '/' at the end
        {"\x95\xDB\x91\xB6\\", "\xE4\xBF\x9D\xE5\xAD\x98"},                // 保存 in Shift-JIS
        {"\xE3\x80\x9C\\\xF0\x9F\x98\x80", "\xE3\x80\x9C/\xF0\x9F\x98\x80"},  // 〜\😀: two folders
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path program = oxtest::HostPath(oxtest::TempDir() + "/Jos\xC3\xA9");
        const fs::path windows = oxtest::HostPath(oxtest::TempDir());
        const fs::path save = oxtest::HostPath(oxtest::TempDir());
        const fs::path folder = oxtest::HostPath(c.folder) / oxtest::HostPath("Jos\xC3\xA9");
        fs::create_directories(save / folder);
        fs::create_directories(program);
        std::ofstream(windows / "save.ini") << oxtest::EnginePath(oxtest::Utf8Path(save)) << "\\" << c.line << "\n";
        oxtest::ResetHeadless();
        oxtest::SetProgramDir(oxtest::Utf8Path(program));
        setenv("OX_SYSTEM_DIR", oxtest::Utf8Path(windows).c_str(), 1);
        oxSystem::SetDataFolder("save.ini");
        oxSystem::SaveValue("v.dat", 5);
        EXPECT_EQ(Slurp(save / folder / "v.dat"), "5");
        oxSystem::SetDataFolder("none.ini");
    }
}

// Host names go to the engine's form and back unchanged; what Shift-JIS holds
// stays plain Shift-JIS, and text for people shows the real character.
TEST(HostNames, RoundTripAndReadableForm) {
    for (const char* name : kFolderNames) {
        std::string engine = platform::sjis::FromHostName(name);
        EXPECT_EQ(platform::sjis::ToHostName(engine), name) << name;
        EXPECT_EQ(platform::HostPath(platform::EnginePathOf(std::string("/x/") + name + "/y")),
                  std::string("/x/") + name + "/y");
    }
    // Bytes that look like the start of a character beyond UTF-8's range.
    for (const char* name : {"X\xFB\xAC\xAC\xAC", "\xF8\x88\x80\x80\x80", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_EQ(platform::sjis::ToHostName(platform::sjis::FromHostName(name)), name);
    // A backslash inside a name must not split it into two folders.
    EXPECT_EQ(platform::sjis::FromHostName("a\\b").find('\\'), std::string::npos);
    EXPECT_EQ(platform::sjis::FromHostName("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"), "\x83\x5C\x83\x74\x83\x67");
    EXPECT_EQ(platform::sjis::ToUtf8(platform::sjis::FromHostName("Jos\xC3\xA9")), "Jos\xC3\xA9");
    EXPECT_EQ(platform::sjis::ToUtf32(platform::sjis::FromHostName("\xF0\x9F\x98\x80!")), U"\U0001F600!");
}

// The program file itself in such a folder: the path the system reports for
// the running program goes the same way. This test copies its own program
// there and runs it again, which then plays the child's part below.
TEST(RealProgramPath, TheGameRunsFromAnOddFolder) {
    constexpr char kChild[] = "OX_TEST_ODD_FOLDER_CHILD";
    if (std::getenv(kChild)) {
        RunOneFrame("");
        EXPECT_NE(GAME.blockPicture, 0);
        EXPECT_NE(GAME.backPicture, 0);
        EXPECT_TRUE(hl::Boxes().empty());
        oxSystem::SaveValue("\x95\x5C.txt", 99);  // 表.txt
        EXPECT_EQ(oxSystem::LoadValue("\x95\x5C.txt"), 99);
        EXPECT_NE(oxSystem::GetDiskFree('C'), 0u);
        return;
    }
    // José 〜−‖简体 and an emoji in one name.
    const fs::path dir = oxtest::HostPath(
        oxtest::TempDir() + "/Jos\xC3\xA9 \xE3\x80\x9C\xE2\x88\x92\xE2\x80\x96\xE7\xAE\x80\xE4\xBD\x93\xF0\x9F\x98\x80");
    fs::create_directories(dir / "bmp");
    for (const char* name : {"block.bmp", "back.bmp"})
        fs::copy_file(fs::path(OX_BUILD_DIR) / "bmp" / name, dir / "bmp" / name);
    const fs::path self = oxtest::HostPath(oxtest::ThisProgram());
    const fs::path copy = dir / self.filename();
    fs::copy_file(self, copy);
    setenv(kChild, "1", 1);
    const int status = oxtest::RunProgram(oxtest::Utf8Path(copy), {"--gtest_filter=RealProgramPath.*"},
                                          oxtest::Utf8Path(dir), oxtest::Utf8Path(dir / "out"),
                                          oxtest::Utf8Path(dir / "err"));
    unsetenv(kChild);
    EXPECT_EQ(status, 0) << Slurp(dir / "out") << Slurp(dir / "err");
    EXPECT_EQ(Slurp(dir / oxtest::HostPath("\xE8\xA1\xA8.txt")), "99");
}

}  // namespace
