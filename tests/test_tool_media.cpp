// The host tools' media for the Windows suites: a run's key, its outputs
// filed and taken back, and the recording run that the Windows suites'
// pre-made files come from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/tool_media.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using oxtest::ReadAll;
using oxtest::WriteAll;

std::string Key(const std::string& dir, const std::string& command, const std::vector<std::string>& inputs) {
    std::string why;
    const std::string key = oxtest::MediaToolKey(dir, command, inputs, &why);
    EXPECT_EQ(why, "");
    return key;
}

TEST(ToolMedia, TheKeyFollowsTheCommandAndEveryInputsNameAndBytes) {
    const std::string a = oxtest::TempDir(), b = oxtest::TempDir();
    for (const std::string& d : {a, b}) {
        WriteAll(d + "/x.wav", {1, 2, 3});
        WriteAll(d + "/y.wav", {4, 5});
    }
    const std::string cmd = "sox x.wav y.wav out.wav";
    const std::string key = Key(a, cmd, {"x.wav", "y.wav"});
    ASSERT_EQ(key.size(), 16u);
    // The folder does not count: the same run in another folder is the same key.
    EXPECT_EQ(Key(b, cmd, {"x.wav", "y.wav"}), key);

    WriteAll(b + "/z.wav", {1, 2, 3});
    WriteAll(b + "/longer.wav", {1, 2, 3, 4});
    WriteAll(b + "/split.wav", {1, 2});
    struct Case {
        const char* what;
        std::string command;
        std::vector<std::string> inputs;
    } cases[] = {
        {"another command", "sox x.wav y.wav -r 8000 out.wav", {"x.wav", "y.wav"}},
        {"inputs in another order", cmd, {"y.wav", "x.wav"}},
        {"an input left out", cmd, {"x.wav"}},
        {"an input of the same bytes under another name", cmd, {"z.wav", "y.wav"}},
        {"one byte more", cmd, {"longer.wav", "y.wav"}},
        // Sizes count, so bytes moved from one input to the next are another run.
        {"bytes moved between inputs", cmd, {"split.wav", "y.wav"}},
    };
    for (const Case& c : cases) EXPECT_NE(Key(b, c.command, c.inputs), key) << c.what;
    WriteAll(b + "/x.wav", {1, 2, 4});
    EXPECT_NE(Key(b, cmd, {"x.wav", "y.wav"}), key) << "one byte changed";

    std::string why;
    EXPECT_EQ(oxtest::MediaToolKey(a, cmd, {"x.wav", "none.wav"}, &why), "");
    EXPECT_NE(why.find("none.wav"), std::string::npos) << why;
}

TEST(ToolMedia, FiledOutputsComeBackByteForByteAndTheFirstFilingOfAKeyStays) {
    const std::string store = oxtest::TempDir() + "/store", made = oxtest::TempDir(), other = oxtest::TempDir();
    const Bytes first = {0, 1, 2, 255, 13, 10, 26}, second = {9};
    WriteAll(made + "/a.raw", first);
    WriteAll(made + "/sub/b.bmp", second);
    const std::vector<std::string> outputs = {"a.raw", "sub/b.bmp"};
    ASSERT_EQ(oxtest::FileMediaToolOutputs(store, "k1", "tool", made, outputs), "");
    // A second run of the same key (sox dithers anew) does not replace it.
    WriteAll(made + "/a.raw", {7, 7});
    ASSERT_EQ(oxtest::FileMediaToolOutputs(store, "k1", "tool", made, outputs), "");
    WriteAll(other + "/a.raw", {5, 5, 5});  // taking replaces what is there
    ASSERT_EQ(oxtest::TakeMediaToolOutputs(store, "k1", "tool", other, outputs), "");
    EXPECT_EQ(ReadAll(other + "/a.raw"), first);
    EXPECT_EQ(ReadAll(other + "/sub/b.bmp"), second);
    // Nothing of the filing is left beside the key.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(store)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"k1"});
}

TEST(ToolMedia, AMissingRunOrOutputIsAnErrorNamingTheCommand) {
    const std::string store = oxtest::TempDir() + "/store", dir = oxtest::TempDir();
    // Nothing filed under the key: no file written, and the error says what to run.
    std::string why = oxtest::TakeMediaToolOutputs(store, "0123456789abcdef", "sox -n 'a.wav' synth", dir, {"a.wav"});
    EXPECT_NE(why.find("sox -n 'a.wav' synth"), std::string::npos) << why;
    EXPECT_NE(why.find("0123456789abcdef"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(dir + "/a.wav"));
    // A run that did not write one of its outputs files none of them.
    WriteAll(dir + "/a.wav", {1});
    why = oxtest::FileMediaToolOutputs(store, "k2", "sox x", dir, {"a.wav", "b.wav"});
    EXPECT_NE(why.find("b.wav"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(store + "/k2"));
    EXPECT_NE(oxtest::TakeMediaToolOutputs(store, "k2", "sox x", dir, {"a.wav"}), "");
}

#ifndef _WIN32
// The recording run: the tool runs once per key, and a later run of the
// same command and inputs gets the filed bytes, as the Windows suites will.
TEST(ToolMedia, RecordingRunsEachKeyOnceAndHandsOnWhatItFiled) {
    const std::string store = oxtest::TempDir() + "/store", dir = oxtest::TempDir();
    const std::string cmd = "(od -An -N16 -tx1 /dev/urandom > r.txt)";
    ASSERT_EQ(oxtest::RunMediaTool(dir, cmd, {}, {"r.txt"}), "");
    const Bytes unrecorded = ReadAll(dir + "/r.txt");
    ASSERT_EQ(oxtest::RunMediaTool(dir, cmd, {}, {"r.txt"}), "");
    ASSERT_NE(ReadAll(dir + "/r.txt"), unrecorded) << "the tool itself runs without a recording";

    setenv("OX_TOOL_MEDIA_RECORD", store.c_str(), 1);
    EXPECT_EQ(oxtest::RunMediaTool(dir, cmd, {}, {"r.txt"}), "");
    const Bytes filed = ReadAll(dir + "/r.txt");
    EXPECT_EQ(oxtest::RunMediaTool(dir, cmd, {}, {"r.txt"}), "");
    EXPECT_EQ(ReadAll(dir + "/r.txt"), filed);
    // The tool's own failure is reported with what it said, and files nothing.
    const std::string why = oxtest::RunMediaTool(dir, "printf '%s %s\\n' no picture >&2; false", {}, {"p.bmp"});
    EXPECT_NE(why.find("no picture"), std::string::npos) << why;
    unsetenv("OX_TOOL_MEDIA_RECORD");
    int keys = 0;
    for (const auto& e : fs::directory_iterator(store)) keys += e.is_directory();
    EXPECT_EQ(keys, 1);
}
#endif

}  // namespace
