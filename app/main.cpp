// The process entry: chooses the backend, keeps the command line, runs WinMain.
#include <string>

#include "app/shell.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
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
