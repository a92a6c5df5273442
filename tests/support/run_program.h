// Running one of our own programs (the pack tool, a suite's own copy) from
// a test and waiting for it, the same way on every host: fork and exec here,
// CreateProcessW on Windows (no shell either way).
#pragma once
#include <string>
#include <vector>

namespace oxtest {

// Runs program with args in folder dir, standard input empty and standard
// output and error written to the files out and err; returns its exit
// status, or -1 when it could not be started or did not end by itself.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
               const std::string& out, const std::string& err);

// The running program's own file (a UTF-8 host path).
std::string ThisProgram();

// The words of a command line as a POSIX shell splits them: blanks separate,
// '...' keeps everything literal, a backslash outside quotes the next
// character. Nothing else of the shell (no variables, no globs).
std::vector<std::string> ShellWords(const std::string& line);

}  // namespace oxtest
