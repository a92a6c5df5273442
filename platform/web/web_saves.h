// The game's own files kept across page reloads (IndexedDB).
#pragma once
#include <string>

namespace platform::web {

// Brings back the files saved by earlier visits into programDir (host path);
// waits for IndexedDB, yielding to the page.
void RestoreSaves(const std::string& programDir);
// Copies the files of programDir that changed since the last look into
// IndexedDB and syncs it; looks at most every 200 ms. Called by the pump.
void KeepSaves(const std::string& programDir);

}  // namespace platform::web
