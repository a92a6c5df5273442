// Media made or read by a host tool (sox, ImageMagick's convert) for the
// suites that check the engine agrees with it. The Windows build has no such
// tools: the Linux side runs the same suites once with
// OX_TOOL_MEDIA_RECORD naming a folder, which files every run's outputs under
// a key of its command line and the bytes of its inputs (a key filed before is
// taken, not run again), and the Windows suites take them from that folder
// (OX_TOOL_MEDIA_DIR, fixed at build time).
#pragma once
#include <string>
#include <vector>

namespace oxtest {

// Runs `command` (a tool's command line, as the shell runs it in folder
// `dir`) reading the files `inputs` of dir and writing `outputs` (names
// relative to dir). Returns "" once the outputs are in dir, else why not:
// the tool's own words, or on Windows a missing pre-made output, named with
// its command and key.
std::string RunMediaTool(const std::string& dir, const std::string& command,
                         const std::vector<std::string>& inputs = {}, const std::vector<std::string>& outputs = {});

// ImageMagick's convert run in dir with args (shell words): its last word
// names the file it writes (after a format prefix such as PNG32:), and the
// other words that name files of dir are what it reads.
std::string RunConvert(const std::string& dir, const std::string& args);

// The key of a run: 16 hex digits over the command line and each input's
// name and bytes. Empty (with *why) when an input cannot be read.
std::string MediaToolKey(const std::string& dir, const std::string& command, const std::vector<std::string>& inputs,
                         std::string* why);
// Files the outputs in dir under key in folder store, all or none, unless
// another run filed that key first; returns "" or why not.
std::string FileMediaToolOutputs(const std::string& store, const std::string& key, const std::string& command,
                                 const std::string& dir, const std::vector<std::string>& outputs);
// Copies the outputs filed under key in store into dir; returns "" or why
// not (a missing file names the command and the key).
std::string TakeMediaToolOutputs(const std::string& store, const std::string& key, const std::string& command,
                                 const std::string& dir, const std::vector<std::string>& outputs);

}  // namespace oxtest
