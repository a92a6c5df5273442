// Loading a WAVE file (or a WAVE resource) into a sound object with its mix
// buffers, and freeing an object.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/sound/sound.h"
#include "engine/sound/sound_messages.h"
#include "engine/system/system.h"
#include "platform/resources.h"
#include "platform/wave.h"

namespace oxSound {
namespace {

namespace audio = platform::audio;
namespace wave = platform::wave;

constexpr size_t kMaxPath = 255;  // characters of program folder + name

int LoadError(const char* message, int32_t code = 0) {
    oxSystem::Error(messages::kLoadObject, message, code);
    return -1;
}

// The file beside the program, else a resource of that name: "WAVE" first,
// then RCDATA, each taken as the canonical 44-byte header.
bool ReadSound(const char* name, wave::WaveData* out) {
    const std::string path = std::string(oxSystem::GetPath(0)) + name;
    if (path.size() <= kMaxPath && wave::ReadFile(path, out)) return true;
    for (const char* type : {"WAVE", "RCDATA"}) {
        const std::vector<uint8_t>* res = platform::resources::Find(type, name);
        if (res && wave::ReadCanonical(res->data(), res->size(), out)) return true;
    }
    return false;
}

// One buffer of the object's data, filled and set up as a fresh or a reloaded mix.
int32_t MakeMix(SoundObject& o, SoundMix& m, const wave::WaveData& w) {
    if (w.samples.size() > audio::kMaxBufferBytes) return audio::kErrInvalidParam;
    const uint32_t size = uint32_t(w.samples.size());
    int32_t hr = audio::CreateBuffer(w.format, size, &m.buffer);
    if (hr != audio::kOk) return hr;
    void *p1, *p2;
    uint32_t n1, n2;
    hr = audio::Lock(m.buffer, 0, size, &p1, &n1, &p2, &n2);
    if (hr != audio::kOk) return hr;
    std::memcpy(p1, w.samples.data(), n1);
    if (p2) std::memcpy(p2, w.samples.data() + n1, n2);
    audio::Unlock(m.buffer, p1, n1, p2, n2);
    if (SOUND.reloadMode) {
        audio::SetVolume(m.buffer, m.volume);
        audio::SetFrequency(m.buffer, m.frequency);
        audio::SetPan(m.buffer, m.pan);
    } else {
        audio::GetFrequency(m.buffer, &m.frequency);
        o.dataRate = m.frequency;
        m.volume = 0;
        m.pan = 0;
        // A new object's buffers were never paused: a position kept from the
        // slot's previous object would resume it somewhere in the middle.
        m.savedPosition = 0;
    }
    return audio::kOk;
}

}  // namespace

int LoadObject(const char* name, int mix) {
    if (!SOUND.on) return -1;
    if (!name) name = "";
    const long long count = std::llabs(static_cast<long long>(mix));
    if (count > kMaxMix) return LoadError(messages::kTooManyMixes);

    int slot = SOUND.reloadSlot;
    if (!SOUND.reloadMode) {
        slot = -1;
        for (int i = 0; i < kObjectCount && slot < 0; ++i)
            if (!SOUND.objects[i].inUse) slot = i;
        if (slot < 0) return LoadError(messages::kTooManyObjects);
        if (std::strlen(name) > size_t(kNameLength)) return LoadError(messages::kNameTooLong);
    }

    wave::WaveData w;
    if (!ReadSound(name, &w)) return LoadError(messages::kNoWaveResource);

    SoundObject& o = SOUND.objects[slot];
    o.mixCount = int(count);
    o.echoCounter = mix >= 2 ? 0 : -1;
    if (!SOUND.reloadMode) o.currentMix = 0;

    for (int i = 0; i < o.mixCount; ++i) {
        int32_t hr = MakeMix(o, o.mixes[i], w);
        if (hr != audio::kOk) {
            // Buffers made so far go too: nothing of a failed load stays behind.
            for (int j = 0; j <= i; ++j) {
                audio::ReleaseBuffer(o.mixes[j].buffer);
                o.mixes[j].buffer = 0;
            }
            return LoadError(messages::kNoBuffer, hr);
        }
    }

    o.inUse = 1;
    o.packFlag = 0;
    o.stream.dataSize = 0;
    if (!SOUND.reloadMode) std::memcpy(o.name, name, std::strlen(name) + 1);  // at most 30 bytes, checked above
    return slot;
}

void ReleaseObject(int obj) {
    if (!SOUND.on || obj < 0 || obj >= kObjectCount) return;
    SoundObject& o = SOUND.objects[obj];
    if (!o.inUse) return;
    o.inUse = 0;
    o.dataRate = 0;
    o.name[0] = 0;
    o.packFlag = 0;
    o.stream.dataSize = 0;
    for (SoundMix& m : o.mixes) {
        m.volume = 0;
        m.frequency = 0;
        m.pan = 0;
        if (m.buffer) {
            audio::Stop(m.buffer);
            audio::ReleaseBuffer(m.buffer);
        }
        m.buffer = 0;
    }
    o.mixCount = 1;
}

}  // namespace oxSound
