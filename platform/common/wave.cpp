// The RIFF chunk search and the WAVE reader. Sizes come from the file and are
// never trusted: each one is checked against the end of what contains it.
#include "platform/wave.h"

#include <cstdio>
#include <cstring>

#include "platform/system.h"

namespace platform::wave {
namespace {

constexpr uint32_t kRiff = FourCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = FourCC('L', 'I', 'S', 'T');
constexpr uint32_t kWave = FourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = FourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = FourCC('d', 'a', 't', 'a');

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The fields of the first 16 bytes plus the extra size, as the record holds them.
audio::WaveFormat FieldsOf(const uint8_t* record) {
    audio::WaveFormat f{};
    audio::ParseWaveFormat(record, 18, &f);
    return f;
}

}  // namespace

Source MemorySource(const uint8_t* data, size_t size) { return Source{size, data, nullptr}; }

bool ReadAt(const Source& src, uint64_t offset, void* dst, size_t n) {
    if (offset > src.size || n > src.size - offset) return false;
    if (n == 0) return true;
    if (src.bytes) {
        std::memcpy(dst, src.bytes + offset, n);
        return true;
    }
    if (!src.file || fseeko(src.file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, src.file) == n;
}

bool ReadChunk(const Source& src, uint64_t offset, uint64_t end, Chunk* out) {
    if (end > src.size || offset > end || end - offset < 8) return false;
    uint8_t head[8];
    if (!ReadAt(src, offset, head, 8)) return false;
    Chunk c{U32(head), U32(head + 4), 0, offset + 8};
    if (c.size > end - c.data) return false;
    if (c.id == kRiff || c.id == kList) {
        uint8_t form[4];
        if (c.size < 4 || !ReadAt(src, c.data, form, 4)) return false;
        c.formType = U32(form);
    }
    *out = c;
    return true;
}

bool FindChunk(const Source& src, uint64_t offset, uint64_t end, uint32_t id, Chunk* out) {
    while (offset < end) {
        Chunk c;
        if (!ReadChunk(src, offset, end, &c)) return false;
        if (c.id == id) {
            *out = c;
            return true;
        }
        // An odd-sized chunk is followed by a pad byte.
        offset = c.data + c.size + (c.size & 1);
    }
    return false;
}

bool Read(const Source& src, WaveData* out) {
    *out = WaveData{};
    // 1. The first chunk must be RIFF with the form type WAVE.
    Chunk riff;
    if (!ReadChunk(src, 0, src.size, &riff) || riff.id != kRiff || riff.formType != kWave) return false;
    const uint64_t first = riff.data + 4;  // just after the form type
    const uint64_t end = riff.data + riff.size;

    // 2. The "fmt " chunk, at least 16 bytes.
    Chunk fmt;
    if (!FindChunk(src, first, end, kFmt, &fmt) || fmt.size < 16) return false;
    uint8_t fields[18] = {};
    if (!ReadAt(src, fmt.data, fields, 16)) return false;
    const uint16_t tag = U16(fields);

    // 3. Extra size: none for PCM, else one more u16 from the chunk.
    uint16_t extra = 0;
    if (tag != audio::kFormatPcm) {
        if (fmt.size < 18 || !ReadAt(src, fmt.data + 16, fields + 16, 2)) return false;
        extra = U16(fields + 16);
        if (uint64_t(18) + extra > fmt.size) return false;
    }
    fields[16] = uint8_t(extra);
    fields[17] = uint8_t(extra >> 8);

    // 4. The format record: the 16 bytes, the extra size, the extra bytes.
    WaveData w;
    w.record.assign(fields, fields + 18);
    w.record.resize(18 + size_t(extra));
    if (extra && !ReadAt(src, fmt.data + 18, w.record.data() + 18, extra)) return false;
    w.format = FieldsOf(w.record.data());
    // Nothing can be played or even stepped through without these.
    if (w.format.channels == 0 || w.format.blockAlign == 0) return false;

    // 5. From just after the form type again, the "data" chunk.
    Chunk data;
    if (!FindChunk(src, first, end, kData, &data)) return false;

    // 6. All of it; ReadChunk has checked that it lies inside the file.
    w.samples.resize(data.size);
    if (data.size && !ReadAt(src, data.data, w.samples.data(), data.size)) return false;
    *out = std::move(w);
    return true;
}

bool ReadFile(const std::string& enginePath, WaveData* out) {
    *out = WaveData{};
    FILE* f = OpenFile(enginePath, "rb");
    if (!f) return false;
    bool ok = false;
    if (fseeko(f, 0, SEEK_END) == 0) {
        off_t size = ftello(f);
        if (size >= 0) {
            Source src{uint64_t(size), nullptr, f};
            ok = Read(src, out);
        }
    }
    std::fclose(f);
    return ok;
}

bool ReadCanonical(const uint8_t* data, size_t size, WaveData* out) {
    *out = WaveData{};
    if (size < 44) return false;
    const uint32_t bytes = U32(data + 40);
    if (bytes > size - 44) return false;
    WaveData w;
    // The header's format chunk has 16 bytes: the extra size is ours to add.
    w.record.assign(data + 20, data + 36);
    w.record.push_back(0);
    w.record.push_back(0);
    w.format = FieldsOf(w.record.data());
    w.samples.assign(data + 44, data + 44 + bytes);
    *out = std::move(w);
    return true;
}

}  // namespace platform::wave
