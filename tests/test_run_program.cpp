// Running our own programs from a test: the words of a command line, and a
// program started in a folder with its arguments as given, its output in
// files and its exit status. The program is this suite itself, whose child
// case below says what it was given.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
constexpr char kChild[] = "OX_RUN_PROGRAM_CHILD";
constexpr char kChildFilter[] = "--gtest_filter=RunProgramChild.*";

std::string Text(const std::string& path) {
    const std::vector<uint8_t> b = oxtest::ReadAll(path);
    return std::string(b.begin(), b.end());
}

// The child's part: its arguments after the program's name, each ending in
// a NUL, in a file of the folder it runs in, a line on each of standard
// output and error, and the exit status it is told.
TEST(RunProgramChild, SaysWhatItWasGiven) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "the child's part of RunProgram.* (run by them)";
    const std::vector<std::string> argv = ::testing::internal::GetArgvs();
    std::string said;
    for (size_t i = 1; i < argv.size(); ++i) said += argv[i] + '\0';
    std::ofstream("args", std::ios::binary) << said;
    std::puts("to stdout");
    std::fputs("to stderr", stderr);
    std::fflush(nullptr);
    std::_Exit(std::atoi(std::getenv(kChild)));
}

TEST(RunProgram, ArgumentsArriveWordForWordWithTheStatusAndBothOutputs) {
    const std::string dir = oxtest::TempDir();
    const std::vector<std::string> args = {
        "plain", "two words", "", "\"quoted\"", "back\\slash", "ends in a backslash\\", "\\\\\"both\"\\\\",
        "tab\there", "caf\xC3\xA9 \xE8\xA1\xA8", "--not-a-gtest-flag"};
    std::vector<std::string> with = {kChildFilter};
    with.insert(with.end(), args.begin(), args.end());
    for (int status : {0, 3}) {
        SCOPED_TRACE(status);
        setenv(kChild, std::to_string(status).c_str(), 1);
        const int got = oxtest::RunProgram(oxtest::ThisProgram(), with, dir, dir + "/out", dir + "/err");
        unsetenv(kChild);
        EXPECT_EQ(got, status);
        std::string expected = std::string(kChildFilter) + '\0';
        for (const std::string& a : args) expected += a + '\0';
        EXPECT_EQ(Text(dir + "/args"), expected);
        EXPECT_NE(Text(dir + "/out").find("to stdout"), std::string::npos);  // after the test runner's lines
        EXPECT_EQ(Text(dir + "/err"), "to stderr");
        fs::remove(dir + "/args");
    }
    // A program that is not there runs nothing.
    EXPECT_EQ(oxtest::RunProgram(dir + "/no-such-program", {}, dir, dir + "/out", dir + "/err"), -1);
}

TEST(ShellWords, SplitAsAShellSplitsThem) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  list   game.pak ", {"list", "game.pak"}},
        {"extract p.pak '..\\..\\evil.bmp' out.bmp", {"extract", "p.pak", "..\\..\\evil.bmp", "out.bmp"}},
        {"images e.pak '\xC3\xA9t\xC3\xA9'", {"images", "e.pak", "\xC3\xA9t\xC3\xA9"}},
        {"BMP3:'odd/caf\xC3\xA9.bmp' xc:'rgb(4,4,4)'", {"BMP3:odd/caf\xC3\xA9.bmp", "xc:rgb(4,4,4)"}},
        {"src.png \\( -size 9x6 \\) ''", {"src.png", "(", "-size", "9x6", ")", ""}},
        {"'a b'c' d'", {"a bc d"}},
    };
    for (const auto& c : cases) EXPECT_EQ(oxtest::ShellWords(c.line), c.words) << c.line;
}

}  // namespace
