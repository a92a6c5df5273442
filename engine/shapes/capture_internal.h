// The player's screenshot: the whole back buffer written into a file that the
// shell then puts under a fresh name.
#pragma once

namespace platform {
class ReplacingFile;
}

namespace oxDraw {

// Writes the whole back buffer into f as SaveScreen writes a file, without
// committing it. 1 when written, 0 when not (no back buffer, a failed lock, a
// depth other than 16 or 32, a write error: f.error()).
int SaveScreenInto(platform::ReplacingFile& f);

}  // namespace oxDraw
