// The RIFF chunk search and the WAVE reader. Sizes come from the file and are
// never trusted: each one is checked against the end of what contains it.
#include "platform/wave.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files.h"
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

// The extensible header: after the extra size, valid bits (u16), the channel
// mask (u32) and the subformat GUID, whose first two bytes are the format tag
// of the samples and whose last fourteen are the same for every tag.
constexpr uint16_t kExtensible = 0xFFFE;
constexpr uint16_t kFloatTag = 3;
constexpr uint16_t kExtensibleExtra = 22;
constexpr size_t kSubformat = 24;  // offset of the GUID in the record
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A sample scaled to 32-bit integers (full scale 2^31) to the nearest 16-bit
// value, halves rounded up, held inside the 16-bit range.
int16_t To16(double wide) {
    const double v = std::floor((wide + 32768.0) / 65536.0);
    return int16_t(v > 32767.0 ? 32767.0 : v < -32768.0 ? -32768.0 : v);
}

// Float full scale is ±1.0; the step to 32-bit integers cuts 32-bit float
// toward zero and rounds 64-bit float half away from zero. Far outside ±1 the
// value is held first, so that no product overflows.
int16_t FromFloat(double v, bool single) {
    if (!(v == v)) return 0;  // NaN
    v = v > 2.0 ? 2.0 : v < -2.0 ? -2.0 : v;
    const double wide = v * 2147483648.0;
    return To16(single ? std::trunc(wide) : std::round(wide));
}

bool Fail(std::string* why, std::string reason) {
    *why = std::move(reason);
    return false;
}

// A four-character code as text.
std::string Name(uint32_t id) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = char(id >> (8 * i));
        s += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return s;
}

// Why the chunk header at `offset` does not fit before `end`.
std::string ChunkFault(const Source& src, uint64_t offset, uint64_t end) {
    uint8_t head[8];
    if (end - offset < 8 || !ReadAt(src, offset, head, 8))
        return "truncated at byte " + std::to_string(end) + " (a chunk header at byte " + std::to_string(offset) +
               " is cut short)";
    const std::string claim = "the \"" + Name(U32(head)) + "\" chunk at byte " + std::to_string(offset) + " claims " +
                              std::to_string(U32(head + 4)) + " bytes";
    if (end < src.size) return "damaged WAVE (" + claim + ", past the RIFF chunk's end at byte " + std::to_string(end) + ")";
    return "truncated at byte " + std::to_string(end) + " (" + claim + ")";
}

}  // namespace

Conversion ConversionOf(const std::vector<uint8_t>& record) {
    constexpr Conversion kNone{Conversion::None, 0, 0};
    if (record.size() < 18) return kNone;
    const uint8_t* r = record.data();
    uint16_t tag = U16(r);
    const uint16_t channels = U16(r + 2), align = U16(r + 12), bits = U16(r + 14);
    const bool extensible = tag == kExtensible;
    if (extensible) {
        if (U16(r + 16) < kExtensibleExtra || record.size() < kSubformat + 16) return kNone;
        if (std::memcmp(r + kSubformat + 2, kGuidTail, sizeof kGuidTail) != 0) return kNone;
        tag = U16(r + kSubformat);
    }
    // Sizes that disagree are not guessed at: such data is left to be refused.
    const uint16_t bytes = bits / 8;
    if (bits % 8 != 0 || channels == 0 || align != uint32_t(channels) * bytes) return kNone;
    if (tag == audio::kFormatPcm) {
        if (bytes == 1 || bytes == 2) return extensible ? Conversion{Conversion::AsPcm, bytes, bytes} : kNone;
        if (bytes == 3 || bytes == 4) return Conversion{Conversion::WidePcm, bytes, 2};
    } else if (tag == kFloatTag && (bytes == 4 || bytes == 8)) {
        return Conversion{Conversion::Float, bytes, 2};
    }
    return kNone;
}

size_t ConvertSamples(const Conversion& c, const uint8_t* in, size_t bytes, uint8_t* out) {
    if (c.kind == Conversion::None || c.kind == Conversion::AsPcm) {
        if (out != in) std::memmove(out, in, bytes);
        return bytes;
    }
    // Each sample is read before anything is written over it: the output
    // index never passes the input index.
    const size_t n = bytes / c.inBytes;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = in + i * c.inBytes;
        int16_t v;
        if (c.kind == Conversion::WidePcm) {
            // Little-endian, sign in the top byte: scaled to 32 bits.
            int64_t wide = int8_t(p[c.inBytes - 1]);
            for (int b = c.inBytes - 2; b >= 0; --b) wide = wide * 256 + p[b];
            v = To16(double(wide * (int64_t(1) << (8 * (4 - c.inBytes)))));
        } else if (c.inBytes == 4) {
            v = FromFloat(std::bit_cast<float>(U32(p)), true);
        } else {
            v = FromFloat(std::bit_cast<double>(uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32), false);
        }
        out[2 * i] = uint8_t(v);
        out[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return n * 2;
}

size_t ConvertedSize(const Conversion& c, size_t stored) {
    if (c.kind == Conversion::None || c.kind == Conversion::AsPcm) return stored;
    return stored / c.inBytes * c.outBytes;
}

bool ToPlayable(WaveData* w) {
    const Conversion c = ConversionOf(w->record);
    if (c.kind == Conversion::None) return false;
    w->samples.resize(ConvertSamples(c, w->samples.data(), w->samples.size(), w->samples.data()));
    const uint16_t channels = w->format.channels, align = uint16_t(channels * c.outBytes);
    const uint32_t rate = w->format.samplesPerSec, avg = uint32_t(uint64_t(rate) * align);
    const uint16_t bits = uint16_t(c.outBytes * 8);
    const uint8_t record[18] = {uint8_t(audio::kFormatPcm), 0, uint8_t(channels), uint8_t(channels >> 8),
                                uint8_t(rate), uint8_t(rate >> 8), uint8_t(rate >> 16), uint8_t(rate >> 24),
                                uint8_t(avg), uint8_t(avg >> 8), uint8_t(avg >> 16), uint8_t(avg >> 24),
                                uint8_t(align), uint8_t(align >> 8), uint8_t(bits), uint8_t(bits >> 8), 0, 0};
    w->record.assign(record, record + 18);
    w->format = FieldsOf(w->record.data());
    return true;
}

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

bool FindChunk(const Source& src, uint64_t offset, uint64_t end, uint32_t id, Chunk* out, std::string* why) {
    while (offset < end) {
        Chunk c;
        if (!ReadChunk(src, offset, end, &c)) {
            if (why) *why = ChunkFault(src, offset, end);
            return false;
        }
        if (c.id == id) {
            *out = c;
            return true;
        }
        // An odd-sized chunk is followed by a pad byte.
        offset = c.data + c.size + (c.size & 1);
    }
    if (why) *why = "no \"" + Name(id) + "\" chunk";
    return false;
}

bool Read(const Source& src, WaveData* out, std::string* why, uint64_t maxSamples, Samples samples) {
    *out = WaveData{};
    std::string ignored;
    if (!why) why = &ignored;
    // 1. The first chunk must be RIFF with the form type WAVE. Its size is
    // often wrong: 0 from a writer that could not seek back, larger than the
    // file, or counting a pad byte that was never written. The chunks inside
    // carry sizes of their own, so the walk goes as far as both allow.
    uint8_t head[12];
    if (!ReadAt(src, 0, head, sizeof head)) {
        if (src.size >= 4 && ReadAt(src, 0, head, 4) && U32(head) != kRiff) return Fail(why, "not a WAVE file");
        return Fail(why, "truncated at byte " + std::to_string(src.size) + " (the RIFF header needs 12 bytes)");
    }
    if (U32(head) != kRiff || U32(head + 8) != kWave) return Fail(why, "not a WAVE file");
    const uint32_t riffSize = U32(head + 4);
    const uint64_t first = sizeof head;  // just after the form type
    const uint64_t end = riffSize != 0 && uint64_t(8) + riffSize < src.size ? uint64_t(8) + riffSize : src.size;

    // 2. The "fmt " chunk, at least 16 bytes.
    Chunk fmt;
    if (!FindChunk(src, first, end, kFmt, &fmt, why)) return false;
    if (fmt.size < 16) return Fail(why, "damaged WAVE (a \"fmt \" chunk of " + std::to_string(fmt.size) + " bytes)");
    uint8_t fields[18] = {};
    if (!ReadAt(src, fmt.data, fields, 16)) return Fail(why, "cannot be read");
    const uint16_t tag = U16(fields);

    // 3. Extra size: none for PCM, else one more u16 from the chunk.
    uint16_t extra = 0;
    if (tag != audio::kFormatPcm) {
        if (fmt.size < 18 || !ReadAt(src, fmt.data + 16, fields + 16, 2))
            return Fail(why, "damaged WAVE (a \"fmt \" chunk of " + std::to_string(fmt.size) + " bytes has no extra size)");
        extra = U16(fields + 16);
        if (uint64_t(18) + extra > fmt.size)
            return Fail(why, "damaged WAVE (" + std::to_string(extra) + " extra format bytes past its \"fmt \" chunk)");
    }
    fields[16] = uint8_t(extra);
    fields[17] = uint8_t(extra >> 8);

    // 4. The format record: the 16 bytes, the extra size, the extra bytes.
    WaveData w;
    w.record.assign(fields, fields + 18);
    w.record.resize(18 + size_t(extra));
    if (extra && !ReadAt(src, fmt.data + 18, w.record.data() + 18, extra)) return Fail(why, "cannot be read");
    w.format = FieldsOf(w.record.data());
    // Nothing can be played or even stepped through without these.
    if (w.format.channels == 0) return Fail(why, "unsupported WAVE form (0 channels)");
    if (w.format.blockAlign == 0) return Fail(why, "damaged WAVE (a block align of 0)");

    // 5. From just after the form type again, the "data" chunk.
    Chunk data;
    if (!FindChunk(src, first, end, kData, &data, why)) return false;

    // 6. All of it; ReadChunk has checked that it lies inside the file. What
    // it will take once playable is checked before anything is allocated.
    const Conversion c = ConversionOf(w.record);
    const uint64_t playable =
        c.kind == Conversion::None || c.inBytes == 0 ? data.size : uint64_t(data.size) / c.inBytes * c.outBytes;
    if (playable > maxSamples) {
        return Fail(why, "too large (a \"data\" chunk of " + std::to_string(data.size) + " bytes; at most " +
                             std::to_string(maxSamples) + ")");
    }
    try {
        w.samples.resize(data.size);
    } catch (const std::bad_alloc&) {
        return Fail(why, "out of memory (" + std::to_string(data.size) + " bytes of samples)");
    }
    if (data.size && !ReadAt(src, data.data, w.samples.data(), data.size)) return Fail(why, "cannot be read");
    if (samples == Samples::kPlayable) ToPlayable(&w);
    *out = std::move(w);
    return true;
}

bool ReadFile(const std::string& enginePath, WaveData* out, std::string* why, uint64_t maxSamples,
              Samples samples) {
    *out = WaveData{};
    uint64_t size = 0;
    FILE* f = OpenForReading(enginePath, &size, why);
    if (!f) return false;
    const bool ok = Read(Source{size, nullptr, f}, out, why, maxSamples, samples);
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
    ToPlayable(&w);
    *out = std::move(w);
    return true;
}

}  // namespace platform::wave
