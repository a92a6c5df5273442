// Where the engine's saves go and how a failed one is told: shared by the
// value files and the screen captures.
#pragma once
#include <string>

namespace oxSystem::detail {

// The folder (engine form, ending in '\') that screen captures go to: the
// program folder, or the player's own folder for the game in the data home
// when the program folder exists but cannot be written (an installed game).
// "" when the path would not fit a path buffer.
std::string SaveFolder();
// One line on stderr: what was not saved, where (host path) and why (errno).
void ReportFailedSave(const char* what, const std::string& hostPath, int error);

}  // namespace oxSystem::detail
