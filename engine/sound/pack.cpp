// Sound packs: the current pack, loading one entry into a sound object, and
// converting a folder of WAVE files into a pack.
#include <cstdlib>
#include <cstring>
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

int LoadPack(const char* name, int mix) {
    if (!SOUND.on) return -1;
    if (!name) name = "";
    if (std::llabs(static_cast<long long>(mix)) > kMaxMix) return PackError(messages::kTooManyMixes);
    const int slot = TakeSlot();
    if (!SOUND.reloadMode) {
        if (slot < 0) return PackError(messages::kTooManyObjects);
        if (std::strlen(name) > size_t(kNameLength)) return PackError(messages::kFileNameTooLong);
    }

    pack::File file(platform::HostPath(SOUND.packPath));
    if (!file.ok()) return PackError(messages::kNoPack);
    pack::Entry e;
    if (!pack::Find(file.source(), platform::sjis::Upper(name), &e)) return PackError(messages::kNoWaveFile);
    wave::WaveData w;
    if (!pack::ReadFormat(file.source(), e, &w.record, &w.format)) return PackError(messages::kNoWaveFile);
    // Larger than any buffer once played: refused before the data is read.
    if (wave::ConvertedSize(wave::ConversionOf(w.record), e.dataSize) > audio::kMaxBufferBytes)
        return PackError(messages::kNoBuffer, audio::kErrInvalidParam);
    if (!pack::ReadData(file.source(), e, &w.samples)) return PackError(messages::kNoWaveFile);
    // Samples a buffer cannot take as stored play as they do from a WAVE file.
    wave::ToPlayable(&w);

    const int obj = BuildObject(slot, mix, w, name, 1, messages::kLoadPack);
    // The object remembers its own pack, so that reloading finds it there.
    if (obj >= 0) std::memcpy(SOUND.objects[obj].stream.packPath, SOUND.packPath, sizeof SOUND.packPath);
    return obj;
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
        if (!wave::ReadFile(base + relative, &w, wave::Samples::kAsStored)) continue;
        AppendEntry(packPath, stored, w);
    }
    return 1;
}

}  // namespace oxSound
