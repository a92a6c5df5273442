// RIFF WAVE file services: the chunk search over a file, the WAVE reader the
// sound module and the pack converter use, and the canonical 44-byte header of
// WAVE resources. Every size read from the data is checked against the data's
// end before it is used, so a damaged file fails instead of being over-read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform::wave {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Random-access input of a known size: bytes in memory, or an open file.
struct Source {
    uint64_t size;         // bytes
    const uint8_t* bytes;  // the data, or null for a file
    FILE* file;            // read with seeks when bytes is null
};
Source MemorySource(const uint8_t* data, size_t size);
// Reads n bytes at offset; false when they are not all there.
bool ReadAt(const Source& src, uint64_t offset, void* dst, size_t n);

struct Chunk {
    uint32_t id;        // four-character code
    uint32_t size;      // data bytes, without the pad byte of an odd size
    uint32_t formType;  // "RIFF"/"LIST": the form type, else 0
    uint64_t data;      // offset of the chunk's data (for RIFF: of its form type)
};
// Reads the chunk header at `offset`; false when the header or the data it
// claims does not fit before `end`.
bool ReadChunk(const Source& src, uint64_t offset, uint64_t end, Chunk* out);
// Searches the chunks from `offset` to `end` for `id`, stepping over others
// (odd sizes padded to even). False when absent or when a chunk on the way
// runs past `end`, with the reason in *why (words of platform/files.h).
bool FindChunk(const Source& src, uint64_t offset, uint64_t end, uint32_t id, Chunk* out,
               std::string* why = nullptr);

// What the WAVE reader hands back: the wave format record as stored (18 bytes
// plus the extra bytes) and its fields, and the sample data.
struct WaveData {
    std::vector<uint8_t> record;   // 18 + extraSize bytes: fields, extra size, extra bytes
    audio::WaveFormat format;      // the record's fields
    std::vector<uint8_t> samples;  // the "data" chunk
};
// What a reader hands back: samples a buffer can play (ToPlayable), or the
// format record and "data" chunk as the file holds them (sound packs store
// them so, and convert where the sound is loaded).
enum class Samples { kPlayable, kAsStored };
// Reads a RIFF "WAVE" image: the "fmt " chunk (at least 16 bytes, non-zero
// channels and block align; a non-PCM format's extra bytes must lie inside the
// chunk) and the "data" chunk, other chunks skipped. The chunks are walked
// within the smaller of the RIFF size and the source (a RIFF size of 0, as
// streaming writers leave it, means the whole source); a "data" chunk cut short
// is a fault, and so is one whose samples, once playable, would take more than
// maxSamples bytes (refused before anything is allocated). The samples are
// then made playable (ToPlayable) unless `samples` asks for them as stored.
// False on any fault, with the reason in *why (words of platform/files.h); out
// is then left empty. Allocates no more than the source holds.
bool Read(const Source& src, WaveData* out, std::string* why = nullptr, uint64_t maxSamples = UINT64_MAX,
          Samples samples = Samples::kPlayable);

// How the samples of a format record are turned into what a buffer plays.
struct Conversion {
    enum Kind {
        None,     // played as stored (plain PCM), or not playable at all
        AsPcm,    // extensible PCM of 8 or 16 bits: the bytes are plain PCM already
        WidePcm,  // signed integer PCM of 24 or 32 bits: the top 16 bits are kept
        Float,    // IEEE float of 32 or 64 bits: clamped to ±1.0, scaled to 16 bits
    } kind;
    uint16_t inBytes;   // bytes of one stored sample
    uint16_t outBytes;  // bytes of one played sample (1 or 2)
};
// The conversion a record needs: format tag 1 (None), 3 (float) or 0xFFFE
// (extensible, by its PCM or float subformat GUID), for block aligns equal to
// channels × bytes a sample. None for anything else.
Conversion ConversionOf(const std::vector<uint8_t>& record);
// Converts the whole samples in `bytes` bytes at `in` to `out` (which may be
// `in`: the output is never longer); a partial last sample is dropped.
// Returns the bytes written. Wide samples go to 16 bits as sox reads them
// undithered: float is first scaled to 32-bit integers (32-bit float cut
// toward zero, 64-bit rounded half away from zero), then the nearest 16-bit
// value is taken with halves rounded up, full scale held at 32767; NaN is 0.
size_t ConvertSamples(const Conversion& c, const uint8_t* in, size_t bytes, uint8_t* out);
// The bytes `stored` sample bytes become (whole samples only).
size_t ConvertedSize(const Conversion& c, size_t stored);
// Converts w's samples as ConversionOf its record says, in place, and gives
// it the 18-byte plain PCM record of what it now holds (same channels and
// rate; 16 bits unless it was 8-bit PCM). False when nothing was to be done.
bool ToPlayable(WaveData* w);
// Reads the WAVE file at an engine path (program-relative paths are the
// caller's business), opened by OpenForReading (regular files only, never
// blocking). False when it cannot be opened or Read fails, with *why.
bool ReadFile(const std::string& enginePath, WaveData* out, std::string* why = nullptr,
              uint64_t maxSamples = UINT64_MAX, Samples samples = Samples::kPlayable);
// A WAVE resource: the canonical 44-byte header without chunk parsing (the
// format record at byte 20, the data size at byte 40, samples from 44).
// False when the image is shorter than its header says. Samples are made
// playable as by Read.
bool ReadCanonical(const uint8_t* data, size_t size, WaveData* out);

}  // namespace platform::wave
