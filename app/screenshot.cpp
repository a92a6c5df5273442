// The player's screenshot (F12): the current frame saved as a new BMP file in
// the pictures folder, and a line saying where it went.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "engine/shapes/capture.h"
#include "platform/screenshots.h"
#include "platform/system.h"

namespace ox {

int TakeScreenshot() {
    const std::string path = platform::ClaimScreenshotFile(platform::ProgramName());
    if (path.empty()) {
        std::fprintf(stderr, "ox: no screenshot: cannot make a file in the pictures folder (%s)\n",
                     std::strerror(errno));
        return 0;
    }
    if (!oxDraw::SaveScreenTo(platform::EnginePathOf(path))) {
        std::remove(path.c_str());
        std::fprintf(stderr, "ox: no screenshot: the frame could not be saved to %s\n", path.c_str());
        return 0;
    }
    std::printf("ox: screenshot saved to %s\n", path.c_str());
    std::fflush(stdout);
    platform::DeliverScreenshot(path);
    return 1;
}

}  // namespace ox
