// The sound pack reader: entries checked against the end of the file, the
// search by name, the walk over all entries.
#include "engine/sound/sound_pack.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace oxSound::pack {
namespace {

namespace wave = platform::wave;

// Assembles a little-endian value: bytes 10 27 00 00 (hex) give 10000. Each byte is widened before
// its shift because a plain uint8_t promotes to signed int, where a top byte of 80 hex or more
// would reach the sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Returns kDamaged so that a check can report and leave in one statement. A null damage is allowed
// and drops the details.
Step Damaged(Damage* damage, uint32_t index, uint64_t offset, std::string what) {
    if (damage) *damage = Damage{index, offset, std::move(what)};
    return Step::kDamaged;
}

}  // namespace

// Follows the fields in file order, since each one's place depends on the sizes before it. The
// entry is built in a local and moved to *out only after the last check, so damage leaves *out
// untouched.
Step ReadEntry(const wave::Source& src, uint64_t offset, uint32_t index, Entry* out, Damage* damage) {
    // An offset exactly at the end is the clean finish; 1 to 3 bytes left over are damage.
    if (offset >= src.size) return Step::kEnd;
    const uint64_t left = src.size - offset;
    uint8_t field[4];
    if (left < 4) return Damaged(damage, index, offset, std::to_string(left) + " bytes after the last entry, too few for a data size");
    if (!wave::ReadAt(src, offset, field, 4)) return Damaged(damage, index, offset, "data size cannot be read");
    Entry e{};
    e.index = index;
    e.offset = offset;
    e.dataSize = U32(field);

    // The name: at most 127 bytes and its NUL, all inside the file.
    const uint64_t nameAt = offset + 4;
    // At least 4 bytes were left at offset, so nameAt is at most the file size and the subtraction
    // cannot wrap. With 10 bytes left the window is 10; with 500 it is 128.
    const size_t window = size_t(std::min<uint64_t>(kMaxName + 1, src.size - nameAt));
    char name[kMaxName + 1];
    if (window == 0) return Damaged(damage, index, nameAt, "name missing at the end of the file");
    if (!wave::ReadAt(src, nameAt, name, window)) return Damaged(damage, index, nameAt, "name cannot be read");
    const void* nul = std::memchr(name, 0, window);
    if (!nul) {
        return Damaged(damage, index, nameAt,
                       window == kMaxName + 1 ? "name without its NUL within 128 bytes"
                                              : "name without its NUL before the end of the file");
    }
    e.name.assign(name, size_t(static_cast<const char*>(nul) - name));

    const uint64_t formatSizeAt = nameAt + e.name.size() + 1;
    if (!wave::ReadAt(src, formatSizeAt, field, 4)) return Damaged(damage, index, formatSizeAt, "format size past the end of the file");
    e.formatSize = U32(field);
    if (e.formatSize < kMinFormat) return Damaged(damage, index, formatSizeAt, "format size " + std::to_string(e.formatSize) + " below 16");
    if (e.formatSize > kMaxFormat) {
        return Damaged(damage, index, formatSizeAt, "format size " + std::to_string(e.formatSize) + " above 64 KiB");
    }
    e.formatOffset = formatSizeAt + 4;
    // The min turns an offset beyond the end into 0 bytes left instead of a wrapped, huge number.
    // For a size of 100 and a record at 90, 10 bytes are left, so a format size of 16 is damage.
    if (e.formatSize > src.size - std::min(src.size, e.formatOffset)) {
        return Damaged(damage, index, formatSizeAt,
                       "format record of " + std::to_string(e.formatSize) + " bytes past the end of the file");
    }
    e.dataOffset = e.formatOffset + e.formatSize;
    // 64-bit offsets: N of up to 4 GiB cannot wrap round past the file's end.
    if (e.dataSize > src.size - e.dataOffset) {
        return Damaged(damage, index, offset,
                       "data size " + std::to_string(e.dataSize) + " past the end of the file (" +
                           std::to_string(src.size - e.dataOffset) + " bytes left)");
    }
    // At least 25 bytes past offset (4 + 1 + 4 + 16), even with an empty name and no data, so a
    // walk moves forward and ends.
    e.next = e.dataOffset + e.dataSize;
    *out = std::move(e);
    return Step::kEntry;
}

bool ReadFormat(const wave::Source& src, const Entry& e, std::vector<uint8_t>* record,
                platform::audio::WaveFormat* format) {
    record->assign(e.formatSize, 0);
    // The minimum is tested again for an Entry that did not come from ReadEntry. A failed read
    // empties the record, while a failed parse leaves its bytes in place.
    if (e.formatSize < kMinFormat || !wave::ReadAt(src, e.formatOffset, record->data(), record->size())) {
        record->clear();
        return false;
    }
    return platform::audio::ParseWaveFormat(record->data(), record->size(), format);
}

bool ReadData(const wave::Source& src, const Entry& e, std::vector<uint8_t>* data) {
    // Allocates the full data size before reading, so the entry should come from ReadEntry, which
    // bounds it by the file's size.
    data->resize(e.dataSize);
    if (wave::ReadAt(src, e.dataOffset, data->data(), data->size())) return true;
    data->clear();
    return false;
}

bool Find(const wave::Source& src, const std::string& storedName, Entry* out, Damage* damage) {
    // Clears text left from an earlier search, because NotFound takes an empty what to mean that
    // the pack simply ended.
    if (damage) damage->what.clear();
    uint64_t offset = 0;
    for (uint32_t index = 0;; ++index) {
        Entry e;
        if (ReadEntry(src, offset, index, &e, damage) != Step::kEntry) return false;
        // The first match wins; a later entry with the same name is never reached.
        if (e.name == storedName) {
            *out = std::move(e);
            return true;
        }
        offset = e.next;
    }
}

bool List(const wave::Source& src, std::vector<Entry>* entries, Damage* damage) {
    entries->clear();
    uint64_t offset = 0;
    for (uint32_t index = 0;; ++index) {
        Entry e;
        switch (ReadEntry(src, offset, index, &e, damage)) {
            case Step::kEnd: return true;
            case Step::kDamaged: return false;
            case Step::kEntry: break;
        }
        offset = e.next;
        entries->push_back(std::move(e));
    }
}

File::File(const std::string& host) {
    uint64_t size = 0;
    // On failure source_ keeps size 0, which a walk would see as an empty pack, so ok() has to be
    // checked first.
    file_ = platform::OpenHostForReading(host, &size, &why_);
    if (file_) source_ = wave::Source{size, nullptr, file_};
}

std::string NotFound(const std::string& storedName, const Damage& damage) {
    if (damage.what.empty()) return "no entry " + storedName;
    return "damaged sound pack (entry " + std::to_string(damage.index) + " at byte " + std::to_string(damage.offset) +
           ": " + damage.what + ")";
}

File::~File() {
    // source_ holds this same stream, so no copy of it may be read after the File is gone.
    if (file_) std::fclose(file_);
}

std::vector<uint8_t> EntryBytes(const std::string& storedName, const std::vector<uint8_t>& record,
                                const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    // The 9 is two 4-byte sizes and the NUL: a 5-byte name, 16-byte record and 100 data bytes make
    // 130. Nothing is checked here; ReadEntry accepts the result only for a name of at most 127
    // bytes without a NUL and a record of 16 to 65536 bytes.
    b.reserve(9 + storedName.size() + record.size() + data.size());
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), storedName.begin(), storedName.end());
    b.push_back(0);
    Put32(b, uint32_t(record.size()));
    b.insert(b.end(), record.begin(), record.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace oxSound::pack
