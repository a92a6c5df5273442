// Where a player's screenshots go: the pictures folder ($XDG_PICTURES_DIR,
// else ~/Pictures), in a folder named after the game.
#pragma once
#include <string>

namespace platform {

// Makes the folder if needed and claims a new file in it named after the game
// and the local time ("blocks-20261222-101502.bmp", then "-2", "-3" ... within
// one second), created empty so that no later claim takes it. The host path,
// or "" (with errno set) when no file could be made.
std::string ClaimScreenshotFile(const std::string& game);
// Hands a saved screenshot to the player where the pictures folder is not
// theirs to open: a web page offers the file as a download (and lets go of
// its copy). On the desktop the file is already where it belongs.
void DeliverScreenshot(const std::string& hostPath);
// The program file's own name (host form), the game's name for its screenshots.
std::string ProgramName();

}  // namespace platform
