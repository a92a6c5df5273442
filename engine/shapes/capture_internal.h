// The player's screenshot: the whole back buffer written into a file that the
// shell then puts under a fresh name; and the file layout of a capture.
#pragma once
#include <cstdint>

namespace platform {
class ReplacingFile;
}

namespace oxDraw {

// Writes the whole back buffer into f as SaveScreen writes a file, without
// committing it. 1 when written, 0 when not (no back buffer, a failed lock, a
// depth other than 16 or 32, a write error: f.error()).
int SaveScreenInto(platform::ReplacingFile& f);

namespace bmp {

constexpr uint32_t kHeaderBytes = 58;  // file and information headers, then a 4-byte gap
// Bytes of one stored row: 3 per pixel, padded to a multiple of 4.
inline uint32_t RowSize(int width) { return (static_cast<uint32_t>(width) * 3 + 3) & ~3u; }
// The 58 bytes before the pixel rows of a width x height 24-bit picture.
void Headers(uint8_t out[kHeaderBytes], int width, int height);

}  // namespace bmp

}  // namespace oxDraw
