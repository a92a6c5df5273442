// Where a player's files go: screenshots to the pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures), in a folder named after the game, and
// saves to the data home ($XDG_DATA_HOME, else ~/.local/share) when the game's
// own folder is not the player's to write (an installed game).
#pragma once
#include <string>

#include "platform/system.h"

namespace platform {

// Makes the game's screenshot folder if needed and sets *folder to its host
// path (also when it cannot be made, "" when there is no pictures folder);
// false (with errno set) when it cannot be made.
bool ScreenshotFolder(const std::string& game, std::string* folder);
// The n-th name (1, 2, 3 …) for a screenshot taken at t in that folder,
// named after the folder and the time ("blocks-20261222-101502.bmp", then
// "-2", "-3" …): host path. Nothing is made.
std::string ScreenshotPath(const std::string& folder, const LocalTime& t, int n);
// Hands a saved screenshot to the player where the pictures folder is not
// theirs to open: a web page offers the file as a download (and lets go of
// its copy). On the desktop the file is already where it belongs.
void DeliverScreenshot(const std::string& hostPath);
// The program file's own name (host form), the game's name for its screenshots.
std::string ProgramName();

// True when the folder at hostFolder exists but this process may not make
// files in it (its permissions, or a read-only file system, which holds
// whoever runs the game). False for a missing folder.
bool FolderRefusesWrites(const std::string& hostFolder);
// Makes the game's folder in the data home if needed ($XDG_DATA_HOME/program,
// else ~/.local/share/program; a relative $XDG_DATA_HOME is ignored) and sets
// *folder to its host path (also when it cannot be made, "" when there is no
// home); false (with errno set) when it cannot be made.
bool PlayerDataFolder(const std::string& program, std::string* folder);

}  // namespace platform
