// Loading a WAVE file (or a WAVE resource) into a sound object with its mix
// buffers, and freeing an object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "engine/sound/sound_messages.h"
#include "engine/system/system.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/wave.h"

namespace oxSound {
namespace {

namespace audio = platform::audio;
namespace wave = platform::wave;

constexpr size_t kMaxPath = 255;  // characters of program folder + name

// Returns -1, the loaders' failure value, so that a caller can report and leave in one statement.
int LoadError(const char* message, int32_t code = 0) {
    oxSystem::Error(messages::kLoadObject, message, code);
    return -1;
}

// The file beside the program, else a resource of that name: "WAVE" first,
// then RCDATA, each taken as the canonical 44-byte header. When neither can
// be had, the error line says why the file could not be used. Samples no
// buffer could hold are refused before they are read.
bool ReadSound(const std::string& path, const char* name, wave::WaveData* out) {
    std::string why = "the path is longer than " + std::to_string(kMaxPath) + " bytes";
    if (path.size() <= kMaxPath && wave::ReadFile(path, out, &why, audio::kMaxBufferBytes)) return true;
    for (const char* type : {"WAVE", "RCDATA"}) {
        const std::vector<uint8_t>* res = platform::resources::Find(type, name);
        if (res && wave::ReadCanonical(res->data(), res->size(), out)) return true;
    }
    platform::ReportFileProblem(path, why);
    return false;
}

int Load(const char* name, int mix) {
    const long long count = std::llabs(static_cast<long long>(mix));
    if (count > kMaxMix) return LoadError(messages::kTooManyMixes);

    const int slot = TakeSlot();
    if (!SOUND.reloadMode) {
        if (slot < 0) return LoadError(messages::kTooManyObjects);
        if (std::strlen(name) > size_t(kNameLength)) return LoadError(messages::kNameTooLong);
    }

    const std::string path = std::string(oxSystem::GetPath(0)) + name;
    wave::WaveData w;
    if (!ReadSound(path, name, &w)) return LoadError(messages::kNoWaveResource);
    std::string fault;
    const int obj = BuildObject(slot, mix, w, name, 0, messages::kLoadObject, &fault);
    if (obj < 0) platform::ReportFileProblem(path, fault);
    return obj;
}

}  // namespace

int LoadObject(const char* name, int mix) {
    if (!SOUND.on) return -1;
    if (!name) name = "";
    try {
        return Load(name, mix);
    } catch (const std::bad_alloc&) {
        // Buffers come out of memory with a code of their own: what is left
        // is the reading, so the file is reported as it would be unread.
        platform::ReportFileProblem(std::string(oxSystem::GetPath(0)) + name, "out of memory");
        return LoadError(messages::kNoWaveResource);
    }
}

// The common gate for calls that take an object number: null when sound is off, the number is out
// of range or the slot is free.
SoundObject* UsedObject(int obj) {
    if (!SOUND.on || obj < 0 || obj >= kObjectCount) return nullptr;
    SoundObject* o = &SOUND.objects[obj];
    return o->inUse ? o : nullptr;
}

// Finds the lowest free slot without reserving it. The slot counts as taken only once BuildObject
// sets inUse, so a new load that fails before then leaves it free.
int TakeSlot() {
    if (SOUND.reloadMode) return SOUND.reloadSlot;
    for (int i = 0; i < kObjectCount; ++i)
        if (!SOUND.objects[i].inUse) return i;
    return -1;
}

// Makes a buffer of the given size and copies count bytes to its start. On every failure out stays
// 0 and no buffer is left behind; count 0 skips the copy.
int32_t MakeFilledBuffer(const audio::WaveFormat& fmt, uint32_t bytes, const uint8_t* data, uint32_t count,
                         audio::Buffer* out) {
    *out = 0;
    if (bytes > audio::kMaxBufferBytes || count > bytes) return audio::kErrInvalidParam;
    audio::Buffer b = 0;
    int32_t hr = audio::CreateBuffer(fmt, bytes, &b);
    if (hr != audio::kOk) return hr;
    if (count > 0) {
        void *p1, *p2;
        uint32_t n1, n2;
        // Lock can return the range in two pieces, the second null if unused; together they take
        // the data in order, so the second copy starts at data + n1.
        hr = audio::Lock(b, 0, count, &p1, &n1, &p2, &n2);
        if (hr != audio::kOk) {
            audio::ReleaseBuffer(b);
            return hr;
        }
        std::memcpy(p1, data, n1);
        if (p2) std::memcpy(p2, data + n1, n2);
        audio::Unlock(b, p1, n1, p2, n2);
    }
    *out = b;
    return audio::kOk;
}

// On a reload the stored volume, frequency and pan are pushed into the new buffer. On a first load
// the buffer's own frequency is read instead and kept as dataRate, the base that SetFrequency and
// ResetFrequency work from.
void SetUpMix(SoundObject& o, SoundMix& m) {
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
}

// Zeroing each handle matters as much as the release: playback and the setters skip a mix whose
// buffer is 0.
void DropBuffers(SoundObject& o) {
    for (SoundMix& m : o.mixes) {
        audio::ReleaseBuffer(m.buffer);
        m.buffer = 0;
    }
}

void ReportPack(const char* packPath, const std::string& why) {
    if (packPath[0] == 0) platform::ReportFileProblem("", "no sound pack is set (oxSound::SetPack)");
    else platform::ReportFileProblem(packPath, why);
}

std::string BufferFault(int32_t code, const audio::WaveFormat& fmt, uint64_t bytes) {
    if (code == audio::kErrBadFormat) {
        char text[160];
        std::snprintf(text, sizeof text, "unsupported WAVE form (format tag 0x%04X, %u channels, %u bits, %u Hz)",
                      unsigned(fmt.formatTag), unsigned(fmt.channels), unsigned(fmt.bitsPerSample),
                      unsigned(fmt.samplesPerSec));
        return text;
    }
    if (code == audio::kErrOutOfMemory) return "out of memory (" + std::to_string(bytes) + " bytes for a sound buffer)";
    if (code == audio::kErrInvalidParam) {
        if (bytes > audio::kMaxBufferBytes)
            return "too large (" + std::to_string(bytes) + " bytes of samples; at most " +
                   std::to_string(audio::kMaxBufferBytes) + ")";
        return "no whole sample frame (" + std::to_string(bytes) + " bytes of samples)";
    }
    return "no sound buffer can be made (code " + std::to_string(code) + ")";
}

int BuildObject(int slot, int mix, const wave::WaveData& w, const char* name, int packFlag, const char* context,
                std::string* fault) {
    SoundObject& o = SOUND.objects[slot];
    o.mixCount = int(std::llabs(static_cast<long long>(mix)));
    o.echoCounter = mix >= 2 ? 0 : -1;
    if (!SOUND.reloadMode) o.currentMix = 0;

    if (w.samples.size() > audio::kMaxBufferBytes) {
        if (fault) *fault = BufferFault(audio::kErrInvalidParam, w.format, w.samples.size());
        oxSystem::Error(context, messages::kNoBuffer, audio::kErrInvalidParam);
        return -1;
    }
    const uint32_t size = uint32_t(w.samples.size());
    for (int i = 0; i < o.mixCount; ++i) {
        int32_t hr = MakeFilledBuffer(w.format, size, w.samples.data(), size, &o.mixes[i].buffer);
        if (hr != audio::kOk) {
            // Buffers made so far go too: nothing of a failed load stays behind.
            DropBuffers(o);
            if (fault) *fault = BufferFault(hr, w.format, size);
            oxSystem::Error(context, messages::kNoBuffer, hr);
            return -1;
        }
        SetUpMix(o, o.mixes[i]);
    }

    o.inUse = 1;
    o.packFlag = packFlag;
    o.stream.dataSize = 0;
    if (!SOUND.reloadMode) std::memcpy(o.name, name, std::strlen(name) + 1);  // at most 30 bytes, checked by the loader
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
    // Goes over the whole array rather than the first mixCount entries, so no buffer or setting
    // stays in a freed slot.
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
    // One mix is also the count that InitSlots gives an empty slot.
    o.mixCount = 1;
}

}  // namespace oxSound
