// The player's screenshot (F12): the current frame saved as a new BMP file in
// the pictures folder, and a line saying where it went.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "engine/shapes/capture_internal.h"
#include "engine/system/save_places.h"
#include "platform/replacing_file.h"
#include "platform/screenshots.h"
#include "platform/system.h"

namespace ox {

int TakeScreenshot() {
    std::string folder;
    if (!platform::ScreenshotFolder(platform::ProgramName(), &folder)) {
        if (folder.empty()) folder = "the pictures folder ($XDG_PICTURES_DIR, $HOME unset)";
        oxSystem::detail::ReportFailedSave("screenshot", folder, errno);
        return 0;
    }
    // The picture is written whole under a hidden name first and then given
    // the first free name of this second: a kill or a full disk never leaves
    // an empty or cut picture, and no file is ever replaced.
    // The folder's own name, after the host's separator ('/', or '\\' on Windows).
    const std::string stem = folder.substr(folder.find_last_of("/\\") + 1);
    platform::ReplacingFile f(platform::EnginePathOf(folder + "/" + stem + ".bmp"));
    if (!oxDraw::SaveScreenInto(f)) {
        if (f.error()) oxSystem::detail::ReportFailedSave("screenshot", folder, f.error());
        else std::fprintf(stderr, "ox: no screenshot: the frame cannot be read (the back buffer is lost, or the display is neither 16 nor 32 bits)\n");
        return 0;
    }
    const platform::LocalTime t = platform::GetLocalTime();
    const std::string path = f.CommitAsNew([&](int n) { return platform::ScreenshotPath(folder, t, n); }, 999);
    if (path.empty()) {
        oxSystem::detail::ReportFailedSave("screenshot", folder, f.error());
        return 0;
    }
    std::printf("ox: screenshot saved to %s\n", path.c_str());
    std::fflush(stdout);
    platform::DeliverScreenshot(path);
    return 1;
}

}  // namespace ox
