// The sound-pack reader over arbitrary bytes. The walk must end cleanly or
// at reported damage, with every entry it hands out inside the input; each
// entry must be found again by its name (the first of that name). Entries a
// buffer can play (after the loaders' conversion of wide and float samples)
// are loaded from the pack as a file, as plain objects and
// as streams, and streamed for a moment on the headless output.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_pack.h"
#include "platform/audio.h"
#include "platform/sjis.h"
#include "platform/wave.h"
#include "tests/support/harness.h"

namespace audio = platform::audio;
namespace pack = oxSound::pack;
namespace wave = platform::wave;

namespace {
std::string PACK_FILE;  // host path of the pack the loaders read
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (oxtest::StartEngine(320, 240) != 1 || !oxSound::SOUND.on) return 1;
    PACK_FILE = oxtest::ProgramDir() + "/fuzz.pak";
    oxSound::SetPack("fuzz.pak");
    return 0;
}

namespace {

// Loads each playable entry that a name can reach, then streams it a little.
void LoadFromFile(const uint8_t* data, size_t size, const std::vector<pack::Entry>& entries) {
    FILE* f = std::fopen(PACK_FILE.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (size_t i = 0; i < entries.size() && i < 4; ++i) {
        const pack::Entry& e = entries[i];
        if (e.name.size() > 30 || platform::sjis::Upper(e.name) != e.name) continue;
        std::vector<uint8_t> record;
        audio::WaveFormat format;
        if (!pack::ReadFormat(wave::MemorySource(data, size), e, &record, &format)) __builtin_trap();
        // Wide and float entries play too: the loaders convert them.
        wave::WaveData played{record, format, {}};
        wave::ToPlayable(&played);
        if (!audio::IsPlayableFormat(played.format) || e.dataSize == 0) continue;
        const int plain = oxSound::LoadPack(e.name.c_str(), 2);
        if (plain >= 0) oxSound::ReleaseObject(plain);
        const int obj = oxSound::LoadStream(e.name.c_str(), int(e.dataSize / 3));
        if (obj < 0) continue;
        oxSound::SetFrequency(obj, 1000, -1);  // 100 kHz: the cursor runs through the ring
        oxSound::Play(obj, -1);
        for (int step = 0; step < 6; ++step) {
            oxSound::Streaming();
            audio::HeadlessMix(2048);
        }
        oxSound::ReleaseObject(obj);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wave::Source src = wave::MemorySource(data, size);
    std::vector<pack::Entry> entries;
    pack::Damage damage{};
    const bool clean = pack::List(src, &entries, &damage);
    uint64_t offset = 0;
    for (const pack::Entry& e : entries) {
        if (e.offset != offset || e.next > size || e.dataOffset + e.dataSize != e.next) __builtin_trap();
        if (e.name.size() > pack::kMaxName || e.formatSize < pack::kMinFormat || e.formatSize > pack::kMaxFormat)
            __builtin_trap();
        pack::Entry found;
        if (!pack::Find(src, e.name, &found) || found.offset > e.offset || found.name != e.name) __builtin_trap();
        offset = e.next;
    }
    if (clean ? offset != size : (damage.index != entries.size() || damage.offset < offset || damage.offset > size))
        __builtin_trap();
    LoadFromFile(data, size, entries);
    return 0;
}
