// What the pack tool's suites share: files read and written whole, and a
// fixture that runs the built tool in a folder of the test's own.
#pragma once
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/run_program.h"

namespace oxpacktest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using oxtest::ReadAll;
using oxtest::WriteAll;

inline std::string Text(const std::string& path) {
    Bytes b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Result {
    int status;
    std::string out, err;
};

// The built pack tool.
#ifdef _WIN32
#define OX_PACK_TOOL OX_BUILD_DIR "/oxpack.exe"
#else
#define OX_PACK_TOOL OX_BUILD_DIR "/tools/oxpack"
#endif

// What the tool wrote as text: Windows' text streams end lines with CR LF,
// read back as the one '\n' they stand for.
inline std::string Lines(const std::string& path) {
    std::string t = Text(path);
#ifdef _WIN32
    std::string lf;
    for (size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) lf += t[i];
    t = lf;
#endif
    return t;
}

// The tool run in folder dir with the given arguments (quoted as for a shell).
class OxpackRun : public ::testing::Test {
protected:
    std::string dir = oxtest::TempDir();

    // The tool run in dir with the given arguments (quoted as for a shell:
    // split into its words, no shell started), after the POSIX shell commands
    // `before` (such as "ulimit -f 8;"), which only a POSIX host has.
    Result Oxpack(const std::string& args, const std::string& before = "") {
        const std::string out = dir + "/.stdout", err = dir + "/.stderr";
        int status = -1;
        if (before.empty()) {
            status = oxtest::RunProgram(OX_PACK_TOOL, oxtest::ShellWords(args), dir, out, err);
        } else {
#ifdef _WIN32
            ADD_FAILURE() << "POSIX shell commands before the tool: " << before;
#else
            const std::string command = "cd '" + dir + "' && " + before + " '" OX_PACK_TOOL "' " + args + " >'" + out +
                                        "' 2>'" + err + "'";
            const int rc = std::system(command.c_str());
            status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
        }
        Result r{status, Lines(out), Lines(err)};
        fs::remove(out);
        fs::remove(err);
        return r;
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // Runs a build command (such as "images game.pak pics") twice, checking
    // that it says `added` and gives the same pack bytes both times; returns
    // those bytes.
    Bytes BuildTwice(const std::string& command, const std::string& pack, const std::string& added) {
        Result build = Oxpack(command);
        EXPECT_EQ(build.status, 0) << build.err;
        EXPECT_NE(build.out.find(added), std::string::npos) << build.out;
        const Bytes first = ReadAll(Path(pack));
        EXPECT_EQ(Oxpack(command).status, 0);
        EXPECT_EQ(ReadAll(Path(pack)), first);
        return first;
    }
    // Writes pack as bad.pak and checks that listing it (options such as
    // "--sounds ", or "" to find the kind) and extracting entry `later` from
    // it both fail with the one line report of damage of the pack `kind`, and
    // that extracting writes no out file. Returns what the listing said.
    Result ExpectDamage(const std::string& options, const std::string& kind, const Bytes& pack,
                        const std::string& report, const std::string& later, const std::string& out) {
        WriteAll(Path("bad.pak"), pack);
        Result list = Oxpack("list " + options + "bad.pak");
        EXPECT_EQ(list.status, 1) << report;
        EXPECT_EQ(list.err, "oxpack: bad.pak: damaged " + kind + " pack: " + report + "\n");
        Result x = Oxpack("extract " + options + "bad.pak " + later + " " + out);
        EXPECT_EQ(x.status, 1);
        EXPECT_EQ(x.err, list.err);
        EXPECT_FALSE(fs::exists(Path(out)));
        return list;
    }
    // Every regular file under dir, relative to it, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(oxtest::HostPath(dir)))
            if (e.is_regular_file()) files.push_back(oxtest::Utf8Path(fs::relative(e.path(), oxtest::HostPath(dir))));
        std::sort(files.begin(), files.end());
        return files;
    }
};

}  // namespace oxpacktest
