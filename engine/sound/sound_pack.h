// Reading sound pack files: a header-less sequence of entries, each a data
// size N (u32), an upper-case name with its NUL, a format size F (u32), the F
// bytes of the wave format record and the N sample bytes. The reader never
// trusts a size: every entry is checked against the end of the file before
// anything is read or allocated from it, and damage is told as the entry's
// index, its byte offset and what is wrong. LoadPack, LoadStream and tools
// that list or extract packs all walk packs with it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/wave.h"

namespace oxSound::pack {

constexpr size_t kMaxName = 127;          // bytes of a name before its NUL
constexpr uint32_t kMinFormat = 16;       // bytes of the smallest format record
constexpr uint32_t kMaxFormat = 0x10000;  // bytes of the largest one taken (64 KiB)

// One entry as it lies in the file.
struct Entry {
    uint32_t index;         // 0 for the first entry
    uint64_t offset;        // file offset of its data size field
    std::string name;       // as stored, without the NUL
    uint32_t formatSize;    // F
    uint64_t formatOffset;  // file offset of the format record
    uint32_t dataSize;      // N
    uint64_t dataOffset;    // file offset of the first sample byte
    uint64_t next;          // file offset of the following entry
};

// What is wrong with a damaged pack, and where.
struct Damage {
    uint32_t index;    // entry that is damaged
    uint64_t offset;   // file offset of the damaged field
    std::string what;  // one line, no trailing full stop
};

enum class Step {
    kEntry,   // *out holds the entry at the offset
    kEnd,     // the offset is the end of the file: no more entries
    kDamaged  // *damage says what is wrong; there is no entry to read
};
// Reads the entry at `offset` (its number `index`) and checks that all of it
// lies in the source: the name's NUL within 128 bytes, F of 16 bytes to 64
// KiB, the record and the data before the end.
Step ReadEntry(const platform::wave::Source& src, uint64_t offset, uint32_t index, Entry* out, Damage* damage);

// The entry's format record (F bytes) and its fields. False when it cannot be
// read or is shorter than 16 bytes.
bool ReadFormat(const platform::wave::Source& src, const Entry& e, std::vector<uint8_t>* record,
                platform::audio::WaveFormat* format);
// The entry's N sample bytes. False when they cannot be read.
bool ReadData(const platform::wave::Source& src, const Entry& e, std::vector<uint8_t>* data);

// Searches from the start for the first entry whose stored name equals
// `storedName` byte for byte. False when the walk ends or meets damage first
// (then told in *damage, whose `what` stays empty when the pack simply ends).
bool Find(const platform::wave::Source& src, const std::string& storedName, Entry* out, Damage* damage = nullptr);

// Every entry in order. Returns true when the pack ends cleanly after them,
// false (with *damage) when the walk stopped at damage; entries before it are
// kept in *entries.
bool List(const platform::wave::Source& src, std::vector<Entry>* entries, Damage* damage);

// A pack file opened for reading at a host path (OpenHostForReading: never
// blocking): its source (size and stream). Fails for an empty path, a missing
// file and for anything that is not a regular file, with the reason in why().
class File {
public:
    explicit File(const std::string& hostPath);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool ok() const { return file_ != nullptr; }
    const platform::wave::Source& source() const { return source_; }
    const std::string& why() const { return why_; }

private:
    FILE* file_ = nullptr;
    platform::wave::Source source_{0, nullptr, nullptr};
    std::string why_;
};

// The words of the error line for an entry that could not be found: the
// damage met on the way, else that no entry has the name.
std::string NotFound(const std::string& storedName, const Damage& damage);

// The bytes of one entry as the converter appends it.
std::vector<uint8_t> EntryBytes(const std::string& storedName, const std::vector<uint8_t>& record,
                                const std::vector<uint8_t>& data);

}  // namespace oxSound::pack
