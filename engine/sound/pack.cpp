// Sound packs: the current pack, loading one entry into a sound object, and
// converting a folder of WAVE files into a pack.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "engine/sound/sound_messages.h"
#include "engine/sound/sound_pack.h"
#include "engine/system/system.h"
#include "platform/sjis.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/wave.h"

namespace oxSound {
namespace {

namespace audio = platform::audio;
namespace wave = platform::wave;

int PackError(const char* message, int32_t code = 0) {
    oxSystem::Error(messages::kLoadPack, message, code);
    return -1;
}

// The part of a Shift-JIS path after its last backslash (a 0x5C that is the
// second byte of a two-byte character separates nothing).
std::string AfterLastBackslash(const std::string& s) {
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (platform::sjis::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
        else if (s[i] == '\\') start = i + 1;
    }
    return s.substr(start);
}

// Appends one entry, made whole in memory before anything is written.
void AppendEntry(const std::string& packPath, const std::string& storedName, const wave::WaveData& w) {
    FILE* f = platform::OpenFile(packPath, "ab");
    if (!f) return;
    const std::vector<uint8_t> bytes = pack::EntryBytes(storedName, w.record, w.samples);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

void SetPack(const char* name) {
    const std::string path = std::string(oxSystem::GetPath(0)) + (name ? name : "");
    // A path cut short could name another file: one that does not fit is no pack.
    if (path.size() < sizeof SOUND.packPath) std::memcpy(SOUND.packPath, path.c_str(), path.size() + 1);
    else SOUND.packPath[0] = 0;
}

namespace {

int Load(const char* name, int mix) {
    if (std::llabs(static_cast<long long>(mix)) > kMaxMix) return PackError(messages::kTooManyMixes);
    const int slot = TakeSlot();
    if (!SOUND.reloadMode) {
        if (slot < 0) return PackError(messages::kTooManyObjects);
        if (std::strlen(name) > size_t(kNameLength)) return PackError(messages::kFileNameTooLong);
    }

    pack::File file(platform::HostPath(SOUND.packPath));
    if (!file.ok()) {
        ReportPack(SOUND.packPath, file.why());
        return PackError(messages::kNoPack);
    }
    const std::string stored = platform::sjis::Upper(name);
    pack::Entry e;
    pack::Damage damage;
    if (!pack::Find(file.source(), stored, &e, &damage)) {
        ReportPack(SOUND.packPath, pack::NotFound(stored, damage));
        return PackError(messages::kNoWaveFile);
    }
    wave::WaveData w;
    if (!pack::ReadFormat(file.source(), e, &w.record, &w.format)) {
        ReportPack(SOUND.packPath, "entry " + stored + ": its format record cannot be read");
        return PackError(messages::kNoWaveFile);
    }
    // Larger than any buffer once played: refused before the data is read.
    const uint64_t played = wave::ConvertedSize(wave::ConversionOf(w.record), e.dataSize);
    if (played > audio::kMaxBufferBytes) {
        ReportPack(SOUND.packPath, "entry " + stored + ": " + BufferFault(audio::kErrInvalidParam, {}, played));
        return PackError(messages::kNoBuffer, audio::kErrInvalidParam);
    }
    if (!pack::ReadData(file.source(), e, &w.samples)) {
        ReportPack(SOUND.packPath, "entry " + stored + ": cannot be read");
        return PackError(messages::kNoWaveFile);
    }
    // Samples a buffer cannot take as stored play as they do from a WAVE file.
    wave::ToPlayable(&w);

    std::string fault;
    const int obj = BuildObject(slot, mix, w, name, 1, messages::kLoadPack, &fault);
    if (obj < 0) ReportPack(SOUND.packPath, "entry " + stored + ": " + fault);
    // The object remembers its own pack, so that reloading finds it there.
    if (obj >= 0) std::memcpy(SOUND.objects[obj].stream.packPath, SOUND.packPath, sizeof SOUND.packPath);
    return obj;
}

}  // namespace

int LoadPack(const char* name, int mix) {
    if (!SOUND.on) return -1;
    if (!name) name = "";
    try {
        return Load(name, mix);
    } catch (const std::bad_alloc&) {
        ReportPack(SOUND.packPath, "entry " + platform::sjis::Upper(name) + ": out of memory");
        return PackError(messages::kNoWaveFile);
    }
}

int Convert(const char* packName, const char* folderName, int fresh) {
    const std::string base = oxSystem::GetPath(0);
    const std::string packPath = base + (packName ? packName : "");
    const std::string folder = folderName ? folderName : "";
    if (fresh) platform::RemoveFile(packPath);
    for (const std::string& file : platform::FindFiles(base + folder, ".WAV")) {
        const std::string relative = folder.empty() ? file : folder + "\\" + file;
        const std::string stored = AfterLastBackslash(platform::sjis::Upper(relative));
        // A longer name could not be read back from the pack.
        if (stored.size() > pack::kMaxName) continue;
        // The file as found (names differing only in case are different files
        // here); no entry without a format record and data. The entry keeps
        // the file's own record and samples: the loaders convert what a
        // buffer cannot play, so nothing is lost in the pack.
        wave::WaveData w;
        if (!wave::ReadFile(base + relative, &w, nullptr, UINT64_MAX, wave::Samples::kAsStored)) continue;
        AppendEntry(packPath, stored, w);
    }
    return 1;
}

}  // namespace oxSound
