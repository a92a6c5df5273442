// The image pack file: a header-less run of entries, each
//   u16 width, u16 height, name (upper case, NUL-terminated, at most 127
//   bytes before the NUL), width x height u16 pixels (0RRRRRGGGGGBBBBB)
// from the top row down, little-endian. Shared by the engine's loader, the
// converter and the pack tool; nothing here trusts the file's numbers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/draw/draw_state.h"

namespace oxDraw::pack {

constexpr size_t kMaxEntryName = 127;  // bytes of a stored name, NUL not counted
constexpr size_t kMaxWantedName = 31;  // bytes of a name a game asks for: it lives in the object record

struct Entry {
    uint64_t offset;         // byte offset of the entry in the file
    uint16_t width, height;  // px
    std::string name;        // as stored, without its NUL
    uint64_t pixelOffset;    // byte offset of the first pixel
    uint64_t PixelBytes() const { return 2ull * width * height; }
    uint64_t End() const { return pixelOffset + PixelBytes(); }
};

enum class Read { Entry, End, Damaged };

// Bytes in the stream (fseeko/ftello, so memory streams work); the position
// is left at the start. -1 when the stream cannot seek.
int64_t StreamSize(FILE* f);
// Bytes from an entry's start that hold its whole header: sizes, a name of
// the longest kind and its NUL.
constexpr size_t kHeaderSpan = 4 + kMaxEntryName + 1;

// Reads the header of the entry at offset from head, the got bytes of the
// file there (kHeaderSpan, fewer only at the file's end); the same results
// as ReadEntry.
Read ParseEntry(const uint8_t* head, size_t got, uint64_t offset, uint64_t fileSize, Entry* e, std::string* why);
// Reads the header of the entry that starts at the stream's position in a
// file of fileSize bytes. Entry: *e filled, the stream at the first pixel.
// End: no byte is left. Damaged: *why says what is wrong and *e->offset where
// (a header cut short, a name without its NUL within 128 bytes, pixels that
// run past the end of the file).
Read ReadEntry(FILE* f, uint64_t fileSize, Entry* e, std::string* why);
// Moves the stream past the pixels of e (a seek, not a read).
bool SkipPixels(FILE* f, const Entry& e);

// An image colour (8 bits a channel) as a pack pixel: the top 5 bits of each
// channel; only pure black is 0 (a very dark colour keeps blue 1).
uint16_t FromRgb(uint32_t red, uint32_t green, uint32_t blue);
// A 5-bit channel scaled to 8 bits (0 -> 0, 31 -> 255).
inline uint32_t Widen5(uint32_t v) { return (v * 255 + 15) / 31; }
// A pack pixel as a raw pixel of the screen format: on 16-bit screens each
// 5-bit channel goes to its 5-bit shift (a 6-bit green gets a low 0 bit); on
// deeper screens each channel is scaled to the channel's range.
uint32_t ToScreen(uint16_t pixel, const PixelInfo& pf);

}  // namespace oxDraw::pack
