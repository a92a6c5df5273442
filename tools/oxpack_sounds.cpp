// oxpack's sound packs: building with the engine's converter, listing and
// extracting with the engine's sound pack reader, which checks every entry
// against the end of the file before anything is read from it.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_pack.h"
#include "engine/sound/sound_state.h"
#include "platform/audio.h"
#include "platform/sjis.h"
#include "platform/wave.h"
#include "tools/oxpack.h"

namespace fs = std::filesystem;
namespace audio = platform::audio;
namespace wave = platform::wave;
namespace spack = oxSound::pack;

namespace oxpack {

namespace {

// The whole entries from an offset on, and the damage that stops the walk.
struct Walk {
    std::vector<spack::Entry> entries;
    uint64_t size = 0;
    bool damaged = false;
    spack::Damage damage{};
};

void WalkFrom(const wave::Source& src, uint64_t offset, Walk* w) {
    w->size = src.size;
    for (uint32_t index = 0;; ++index) {
        spack::Entry e;
        const spack::Step step = spack::ReadEntry(src, offset, index, &e, &w->damage);
        if (step == spack::Step::kEnd) return;
        if (step == spack::Step::kDamaged) {
            w->damaged = true;
            return;
        }
        offset = e.next;
        w->entries.push_back(std::move(e));
    }
}

bool WalkPack(const std::string& path, Walk* w) {
    spack::File f(path);
    if (!f.ok()) return false;
    WalkFrom(f.source(), 0, w);
    return true;
}

std::string DamageText(const std::string& packArg, const Walk& w) {
    return packArg + ": damaged sound pack: entry " + std::to_string(w.damage.index) + " at byte offset " +
           std::to_string(w.damage.offset) + ": " + w.damage.what;
}

bool Cover(const std::string& packPath, uint64_t* covered, uint64_t* entries, uint64_t* size) {
    Walk w;
    if (!WalkPack(packPath, &w)) return false;
    *size = w.size;
    *entries = w.entries.size();
    *covered = w.entries.empty() ? 0 : w.entries.back().next;
    return true;
}

std::string TagName(uint16_t tag) {
    switch (tag) {
        case 0x0001: return "PCM";
        case 0x0002: return "MS ADPCM";
        case 0x0003: return "float";
        case 0x0006: return "A-law";
        case 0x0007: return "u-law";
        case 0x0011: return "IMA ADPCM";
        case 0xFFFE: return "extensible";
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "tag 0x%04X", tag);
            return hex;
        }
    }
}

// "2 ch 22050 Hz 16-bit PCM"; formats no sound buffer plays, even after the
// loaders' conversion of wide and float samples, are marked, as the engine
// refuses to load them.
std::string FormatText(const std::vector<uint8_t>& record, const audio::WaveFormat& f) {
    std::string text = std::to_string(f.channels) + " ch " + std::to_string(f.samplesPerSec) + " Hz " +
                       std::to_string(f.bitsPerSample) + "-bit " + TagName(f.formatTag);
    wave::WaveData played{record, f, {}};
    wave::ToPlayable(&played);
    if (!audio::IsPlayableFormat(played.format)) text += " (not playable)";
    return text;
}

int List(const std::string& packPath) {
    spack::File f(packPath);
    if (!f.ok()) return Report(kFailed, packPath + ": cannot be opened");
    Walk w;
    WalkFrom(f.source(), 0, &w);
    uint64_t data = 0;
    double seconds = 0;
    std::printf("%6s %10s  %-20s %10s %8s  %s\n", "index", "offset", "name", "bytes", "seconds", "format");
    for (const spack::Entry& e : w.entries) {
        std::vector<uint8_t> record;
        audio::WaveFormat format{};
        const bool read = spack::ReadFormat(f.source(), e, &record, &format);
        std::string length = "-";
        if (read && format.avgBytesPerSec != 0) {
            const double s = double(e.dataSize) / format.avgBytesPerSec;
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", s);
            length = text;
            seconds += s;
        }
        std::printf("%6" PRIu32 " %10" PRIu64 "  %s %10" PRIu32 " %8s  %s%s\n", e.index, e.offset,
                    Column(Printable(e.name), 20).c_str(), e.dataSize, length.c_str(),
                    read ? FormatText(record, format).c_str() : "format record cannot be read",
                    UnaskableNote(e.name, oxSound::kNameLength, true).c_str());
        data += e.dataSize;
    }
    std::printf("%zu sound%s, %" PRIu64 " sample bytes, %.3f seconds, %" PRIu64 " bytes\n", w.entries.size(),
                w.entries.size() == 1 ? "" : "s", data, seconds, w.size);
    std::fflush(stdout);
    return w.damaged ? Report(kFailed, DamageText(packPath, w)) : kOk;
}

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The RIFF "WAVE" header before the samples: the "fmt " chunk (16 bytes for
// plain PCM, else the whole record with its extra bytes) and the "data"
// chunk's header. False when the file would pass the 4 GiB of a RIFF size.
bool WaveHeader(const std::vector<uint8_t>& record, const audio::WaveFormat& format, uint32_t dataSize,
                std::vector<uint8_t>* header) {
    const size_t fmtSize = format.formatTag == 1 && format.extraSize == 0 ? 16 : record.size();
    const uint64_t riffSize = 4 + 8 + fmtSize + (fmtSize & 1) + 8 + uint64_t(dataSize) + (dataSize & 1);
    if (riffSize > UINT32_MAX) return false;
    std::vector<uint8_t>& b = *header;
    b.clear();
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put(b, uint32_t(riffSize), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, uint32_t(fmtSize), 4);
    b.insert(b.end(), record.begin(), record.begin() + fmtSize);
    if (fmtSize & 1) b.push_back(0);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, dataSize, 4);
    return true;
}

// Writes the header, the entry's samples (in pieces: an entry may be large)
// and the pad byte of an odd size to out.
bool WriteWave(const wave::Source& src, const spack::Entry& e, const std::vector<uint8_t>& header, FILE* out) {
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size()) return false;
    std::vector<uint8_t> piece(size_t(1) << 20);
    for (uint64_t done = 0; done < e.dataSize;) {
        const size_t n = size_t(std::min<uint64_t>(piece.size(), e.dataSize - done));
        if (!wave::ReadAt(src, e.dataOffset + done, piece.data(), n) || std::fwrite(piece.data(), 1, n, out) != n)
            return false;
        done += n;
    }
    return (e.dataSize & 1) == 0 || std::fputc(0, out) != EOF;
}

int Extract(const std::string& packPath, const std::string& name, const std::string& out) {
    spack::File f(packPath);
    if (!f.ok()) return Report(kFailed, packPath + ": cannot be opened");
    Walk w;
    WalkFrom(f.source(), 0, &w);
    // The name as the converter stores a host file name (characters outside
    // code page 932 and '\' in escape units), or as plain Shift-JIS text,
    // which is how packs made elsewhere hold it.
    const std::string host = platform::sjis::Upper(platform::sjis::FromHostName(name));
    const std::string plain = platform::sjis::Upper(platform::sjis::FromUtf8(name));
    const spack::Entry* found = nullptr;
    for (const spack::Entry& e : w.entries)
        if (e.name == host || e.name == plain) {
            found = &e;
            break;
        }
    if (!found)
        return Report(kFailed, w.damaged ? DamageText(packPath, w) : packPath + ": no entry named " + name);
    std::vector<uint8_t> record, header;
    audio::WaveFormat format{};
    if (!spack::ReadFormat(f.source(), *found, &record, &format))
        return Report(kFailed, packPath + ": entry " + Printable(found->name) + ": format record cannot be read");
    if (!WaveHeader(record, format, found->dataSize, &header))
        return Report(kFailed, packPath + ": entry " + Printable(found->name) + " is too large for a WAVE file");
    FILE* o = CreateHostFile(out);
    if (!o) return Report(kFailed, out + ": cannot be created");
    bool written = WriteWave(f.source(), *found, header, o);
    written = std::fclose(o) == 0 && written;
    if (!written) {
        std::error_code ec;
        fs::remove(FsPath(out), ec);  // no half file left behind
        return Report(kFailed, out + ": cannot be written");
    }
    return kOk;
}

int Build(const std::string& packArg, const std::string& folderArg, bool append) {
    BuildSite site;
    int status = PrepareBuild(packArg, folderArg, {".WAV"}, "WAVE files", "*.wav", &site);
    if (status != kOk) return status;
    // The converter leaves out what it cannot store; the tool refuses instead,
    // so that a pack never silently lacks a sound.
    for (const std::string& file : site.files)
        if (platform::sjis::Upper(file).size() > spack::kMaxName)
            return Report(kFailed, platform::sjis::ToUtf8(file) + ": a name longer than " +
                                       std::to_string(spack::kMaxName) + " bytes cannot be stored; " + packArg +
                                       " left as it was");
    // Entries appended after damage could never be found: the walk stops there.
    Walk old;
    if (append && WalkPack(Utf8(site.pack), &old) && old.damaged)
        return Report(kFailed, DamageText(packArg, old) + "; nothing appended");
    if ((status = StartWork(packArg, append, &site)) != kOk) return status;
    oxSound::Convert(site.engineWork.c_str(), "", 0);

    Walk w;
    bool opened = false;
    {
        spack::File work(Utf8(site.work));
        if ((opened = work.ok())) WalkFrom(work.source(), site.before, &w);
    }
    // The new entries in the order of the files; a file without its entry is
    // one the engine's WAVE reader refused.
    size_t next = 0, missing = 0;
    for (const std::string& file : site.files) {
        if (next < w.entries.size() && w.entries[next].name == platform::sjis::Upper(file)) {
            ++next;
            continue;
        }
        Report(kFailed, platform::sjis::ToUtf8(file) +
                            ": not a WAVE file the engine can read (RIFF \"WAVE\" with \"fmt \" and \"data\" chunks)");
        ++missing;
    }
    if (missing) return DropWork(Report(kFailed, packArg + " left as it was"), site);
    if (!opened || w.damaged || next != w.entries.size())
        return DropWork(Report(kFailed, packArg + ": cannot be written"), site);
    if ((status = FinishWork(packArg, site)) != kOk) return status;
    std::printf("%s: %zu sound%s added, %" PRIu64 " bytes\n", packArg.c_str(), site.files.size(),
                site.files.size() == 1 ? "" : "s", w.size);
    return kOk;
}

}  // namespace

const Kind kSounds = {"sounds", "WAVE files", Build, Cover, List, Extract};

}  // namespace oxpack
