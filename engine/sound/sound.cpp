// The sound module's life: the device, the start state of the slots, giving
// every buffer up and loading every object again (after a new device or a new
// output format), and the system sound player between the two.
#include <cstring>
#include <string>

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "engine/sound/sound_messages.h"
#include "engine/system/system.h"
#include "platform/platform.h"

namespace oxSound {

SoundState SOUND;

namespace {

namespace audio = platform::audio;

// Stops, frees and forgets every mix buffer of every object.
void ReleaseBuffers() {
    for (SoundObject& o : SOUND.objects) {
        for (SoundMix& m : o.mixes) {
            if (!m.buffer) continue;
            audio::Stop(m.buffer);
            audio::ReleaseBuffer(m.buffer);
            m.buffer = 0;
        }
    }
}

// Loads every object in use again into its own slot, with its stored settings.
// Streamed and pack objects come from the pack each was loaded from; the
// game's current pack is the same afterwards.
void ReloadAll() {
    char current[sizeof SOUND.packPath];
    std::memcpy(current, SOUND.packPath, sizeof current);
    SOUND.reloadMode = 1;
    for (int i = 0; i < kObjectCount; ++i) {
        SoundObject& o = SOUND.objects[i];
        if (!o.inUse) continue;
        SOUND.reloadSlot = i;
        // The loaders keep the stored name; hand them a copy, not the slot's own.
        char name[kNameLength + 1];
        std::memcpy(name, o.name, sizeof name);
        if (o.stream.dataSize != 0 || o.packFlag) {
            std::memcpy(SOUND.packPath, o.stream.packPath, sizeof SOUND.packPath);
            SOUND.packPath[sizeof SOUND.packPath - 1] = 0;
        }
        if (o.stream.dataSize != 0) LoadStream(name, int(o.stream.loopOffset - o.stream.startOffset));
        else if (o.packFlag) LoadPack(name, o.mixCount);
        else LoadObject(name, o.mixCount);
    }
    SOUND.reloadMode = 0;
    std::memcpy(SOUND.packPath, current, sizeof current);
}

}  // namespace

int Init() {
    // A second set-up replaces the device; its buffers go with the old one.
    if (audio::HasDevice()) audio::ReleaseDevice();
    if (audio::CreateDevice() != audio::kOk) {
        SOUND.on = 0;
        return 0;
    }
    for (SoundObject& o : SOUND.objects)
        for (SoundMix& m : o.mixes) m.buffer = 0;
    SOUND.reloadMode = 0;
    SOUND.on = 1;
    return 1;
}

void InitSlots() {
    // Nothing may outlive its slot: buffers still made are given up first.
    ReleaseBuffers();
    for (SoundObject& o : SOUND.objects) {
        o = SoundObject{};
        o.mixCount = 1;
        o.echoCounter = -1;
    }
}

void Release() {
    if (!SOUND.on) return;
    ReleaseBuffers();
    audio::ReleaseDevice();
}

void Beep() { platform::Beep(); }

void Restore() {
    if (!SOUND.on) return;
    if (!Init()) return;
    ReloadAll();
}

int SelectFormat(int channels, int rate, int bits) {
    if (!SOUND.on) return 1;
    ReleaseBuffers();
    switch (rate) {
        case 8: rate = 8000; break;
        case 11: rate = 11025; break;
        case 22: rate = 22050; break;
        case 44: rate = 44100; break;
        default: break;
    }
    audio::WaveFormat f{};
    f.formatTag = audio::kFormatPcm;
    f.channels = uint16_t(channels);
    f.samplesPerSec = uint32_t(rate);
    f.blockAlign = uint16_t(channels * (bits / 8));
    f.avgBytesPerSec = uint32_t(rate) * f.blockAlign;
    f.bitsPerSample = uint16_t(bits);
    // Values that do not fit the record's fields are no format at all.
    const bool fits = channels >= 0 && channels <= 0xFFFF && bits >= 0 && bits <= 0xFFFF && rate >= 0;
    int32_t hr = fits ? audio::SetPrimaryFormat(f) : audio::kErrBadFormat;
    if (hr != audio::kOk) {
        oxSystem::Error(messages::kSelectFormat, messages::kFormatRefused, hr);
        return 0;
    }
    ReloadAll();
    return 1;
}

void PlaySystemSound(const char* name) {
    if (!SOUND.on) return;
    Release();
    audio::PlaySystemSound(std::string(oxSystem::GetPath(0)) + (name ? name : ""));
    Restore();
}

}  // namespace oxSound
