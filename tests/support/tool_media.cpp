#include "tests/support/tool_media.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"

namespace oxtest {
namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: a name for a run, not a secret.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void Add(const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const uint8_t*>(p)[i];
            h *= 1099511628211ull;
        }
    }
    void Add(const std::string& s) { Add(s.data(), s.size() + 1); }  // with its NUL, so fields do not run together
};

// A run's outputs are files 0, 1, ... in a folder named by its key, with
// the command line beside them for whoever reads the folder.
std::string Stored(const std::string& store, const std::string& key, size_t i) {
    return store + "/" + key + "/" + std::to_string(i);
}

#ifndef _WIN32
// The tool run by the shell in dir; "" or what it said (or how it ended).
// std::system, not popen: the web build's suites run their tools through it.
std::string RunInShell(const std::string& dir, const std::string& command) {
    const std::string said = dir + "/.media-tool-said";
    const int rc = std::system(("cd '" + dir + "' && (" + command + ") >'" + said + "' 2>&1").c_str());
    const std::vector<uint8_t> out = ReadAll(said);
    std::error_code ec;
    fs::remove(said, ec);
    if (rc == 0) return "";
    return command + " failed (status " + std::to_string(rc) + ")" +
           (out.empty() ? "" : ": " + std::string(out.begin(), out.end()));
}
#endif

}  // namespace

std::string MediaToolKey(const std::string& dir, const std::string& command, const std::vector<std::string>& inputs,
                         std::string* why) {
    Fnv f;
    f.Add(command);
    for (const std::string& name : inputs) {
        std::error_code ec;
        if (!fs::is_regular_file(HostPath(dir + "/" + name), ec)) {
            *why = "the input " + name + " of " + command + " is not there";
            return "";
        }
        const std::vector<uint8_t> bytes = ReadAll(dir + "/" + name);
        const uint64_t size = bytes.size();
        f.Add(name);
        f.Add(&size, sizeof size);
        f.Add(bytes.data(), bytes.size());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, f.h);
    return hex;
}

std::string FileMediaToolOutputs(const std::string& store, const std::string& key, const std::string& command,
                                 const std::string& dir, const std::vector<std::string>& outputs) {
    // Suites record side by side: the outputs are put together in a folder of
    // this process's, which then takes the key's name unless another took it
    // first (a folder is not renamed over one that has files).
#ifdef _WIN32
    const std::string part = store + "/" + key + ".part";
#else
    const std::string part = store + "/" + key + ".part" + std::to_string(getpid());
#endif
    std::error_code ec;
    fs::remove_all(part, ec);
    fs::create_directories(part, ec);
    if (ec) return "cannot make " + part + ": " + ec.message();
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string from = dir + "/" + outputs[i];
        if (!fs::is_regular_file(HostPath(from), ec)) {
            fs::remove_all(part, ec);
            return "`" + command + "` wrote no " + outputs[i];
        }
        fs::copy_file(HostPath(from), part + "/" + std::to_string(i), ec);
        if (ec) return "cannot file " + from + ": " + ec.message();
    }
    const std::string what = command + "\n";
    WriteAll(part + "/command", std::vector<uint8_t>(what.begin(), what.end()));
    fs::rename(part, store + "/" + key, ec);
    if (ec) {
        fs::remove_all(part, ec);
        if (!fs::is_directory(store + "/" + key, ec)) return "cannot file the outputs of `" + command + "` in " + store;
    }
    return "";
}

std::string TakeMediaToolOutputs(const std::string& store, const std::string& key, const std::string& command,
                                 const std::string& dir, const std::vector<std::string>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string from = Stored(store, key, i);
        std::error_code ec;
        if (!fs::is_regular_file(from, ec))
            return "no pre-made " + outputs[i] + " of `" + command + "` (key " + key + ") in " + store +
                   ": the Linux side makes them by running this suite with OX_TOOL_MEDIA_RECORD=" + store;
        const fs::path to = HostPath(dir + "/" + outputs[i]);
        fs::create_directories(to.parent_path(), ec);
        // Removed first: MinGW's copy_file does not replace a file even when asked to.
        fs::remove(to, ec);
        fs::copy_file(from, to, ec);
        if (ec) return "cannot copy " + from + " to " + Utf8Path(to) + ": " + ec.message();
    }
    return "";
}

std::string RunMediaTool(const std::string& dir, const std::string& command, const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs) {
    std::string why;
    const std::string key = MediaToolKey(dir, command, inputs, &why);
    if (key.empty()) return why;
#ifdef _WIN32
    return TakeMediaToolOutputs(OX_TOOL_MEDIA_DIR, key, command, dir, outputs);
#else
    const char* record = std::getenv("OX_TOOL_MEDIA_RECORD");
    if (!record || !*record) return RunInShell(dir, command);
    // Recording: a run filed before is taken as the Windows suites will take
    // it (sox dithers differently each time), so what a suite reads next is
    // keyed by the same bytes on both sides.
    std::error_code ec;
    if (!fs::is_directory(std::string(record) + "/" + key, ec)) {
        if (std::string said = RunInShell(dir, command); !said.empty()) return said;
        if (std::string why = FileMediaToolOutputs(record, key, command, dir, outputs); !why.empty()) return why;
    }
    return TakeMediaToolOutputs(record, key, command, dir, outputs);
#endif
}

std::string RunConvert(const std::string& dir, const std::string& args) {
    const std::vector<std::string> words = ShellWords(args);
    if (words.empty()) return "convert with no arguments";
    auto file = [](const std::string& w) {
        const size_t colon = w.find(':');
        return colon == std::string::npos ? w : w.substr(colon + 1);
    };
    std::vector<std::string> inputs;
    std::error_code ec;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (!file(words[i]).empty() && fs::is_regular_file(HostPath(dir + "/" + file(words[i])), ec))
            inputs.push_back(file(words[i]));
    return RunMediaTool(dir, "convert " + args, inputs, {file(words.back())});
}

}  // namespace oxtest
