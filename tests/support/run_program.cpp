/*
 * Splits command lines into words, finds the running executable's path, and runs a child program
 * to completion with its standard streams redirected. Callers can turn a line into words first and
 * pass those on as arguments. The Windows branch has to join them back into one quoted command
 * line, while the POSIX branch hands them over as an array. Both branches block until the child
 * ends and use -1 for a run that yields no exit status.
 */
#include "tests/support/run_program.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/wide.h"
#else
#include <fcntl.h>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace oxtest {

std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that '' still yields an empty argument while a run of
    // blanks yields none.
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            // An unclosed quote takes the rest of the line. Quoted text joins whatever touches it:
            // a'b c'd is the single word ab cd.
            const size_t end = line.find('\'', i + 1);
            word += line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? line.size() : end;
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

#ifdef _WIN32

std::string ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        // A result that fills the buffer means the path was cut short, so the buffer doubles and
        // the call is repeated.
        if (n < path.size()) return platform::windows::Utf8(path.substr(0, n));
        path.resize(path.size() * 2);
    }
}

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted
// when it holds a blank or a quote (or is empty), backslashes doubled before
// a quote.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote: one backslash and a quote become three
        // backslashes and a quote, while a\b keeps its single one.
        q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        q += c;
    }
    // Doubled so that a trailing backslash does not escape the closing quote.
    q.append(2 * slashes, L'\\');
    return q + L"\"";
}

HANDLE Inherited(const std::string& path, DWORD access, DWORD disposition) {
    // The TRUE makes the handle inheritable, without which the child could not use it as a
    // standard stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(platform::windows::Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
               const std::string& out, const std::string& err) {
    std::wstring exe = platform::windows::Wide(program);
    for (wchar_t& c : exe)
        if (c == L'/') c = L'\\';
    std::wstring line = Quoted(exe);
    for (const std::string& a : args) line += L" " + Quoted(platform::windows::Wide(a));
    HANDLE in = Inherited("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE o = Inherited(out, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE e = Inherited(err, GENERIC_WRITE, CREATE_ALWAYS);
    int status = -1;
    if (in != INVALID_HANDLE_VALUE && o != INVALID_HANDLE_VALUE && e != INVALID_HANDLE_VALUE) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = o;
        si.hStdError = e;
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write into the command line, hence the mutable buffer.
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           platform::windows::Wide(dir).c_str(), &si, &pi)) {
            DWORD code = 0;
            if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code))
                status = static_cast<int>(code);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    for (HANDLE h : {in, o, e})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return status;
}

#else

std::string ThisProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
               const std::string& out, const std::string& err) {
    // These pointers borrow from program and args, which outlive the call; execv needs the null at
    // the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A failed start is told through a pipe that a successful exec closes.
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(told[0]);
        close(told[1]);
        return -1;
    }
    if (pid == 0) {
        close(told[0]);
        const int in = open("/dev/null", O_RDONLY);
        // Opened before chdir, so relative out and err paths resolve against the caller's folder,
        // not dir.
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in >= 0 && o >= 0 && e >= 0 && dup2(in, 0) >= 0 && dup2(o, 1) >= 0 && dup2(e, 2) >= 0 &&
            chdir(dir.c_str()) == 0)
            execv(program.c_str(), argv.data());
        const int why = errno;
        (void)!write(told[1], &why, sizeof why);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(127);
    }
    // The parent's write end must go first, or the read below would never see end of file. Zero
    // bytes then mean exec succeeded; an errno value means it did not.
    close(told[1]);
    int why = 0;
    ssize_t n;
    while ((n = read(told[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    close(told[0]);
    int status = 0;
    // The child is reaped even after a failed start, so no zombie stays behind.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (n > 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace oxtest
