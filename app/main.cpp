// The process entry: answers --help, chooses the backend, keeps the command
// line, runs WinMain.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "platform/platform.h"
#include "platform/sjis.h"

namespace {

// What the game is and its keys, without opening a window or starting the
// backend, so that it works with no display.
void PrintHelp() {
    char title[256];
    ox::CopyGameTitle(title, sizeof title);
    const char* help = GameHelp();
    std::printf("%s\n\n%s\n", platform::sjis::ToUtf8(title).c_str(), help ? help : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp();
        return 0;
    }
    if (!platform::Init()) return 1;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int result = WinMain(nullptr, nullptr, commandLine.c_str(), 1);
    platform::Shutdown();
    return result;
}
