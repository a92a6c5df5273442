// Playback control: plays in turn or on one mix buffer, stop, pause, the play
// cursor, and the volume, pan and frequency setters with their clamps.
#include <cstdint>

#include "engine/sound/echo.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"

namespace oxSound {
namespace {

namespace audio = platform::audio;

constexpr int kEchoIndex = -2;  // in-turn play that starts the echo; setters: current mix

// Stop, rewind and play one mix buffer, once or looping. A streamed object's
// ring always plays looping, rewound to the start of its data; its loop flag
// says whether the data repeats.
void Restart(int obj, SoundObject& o, SoundMix& m, bool looping) {
    if (!m.buffer) return;
    audio::Stop(m.buffer);
    if (o.stream.dataSize != 0) {
        ResetStream(obj);
        looping = true;
    }
    audio::SetCurrentPosition(m.buffer, 0);
    audio::Play(m.buffer, looping ? audio::kPlayLooping : 0);
}

// The selection of Play and PlayLoop: a mix buffer, or the current mix (which
// then moves on), starting the echo first for index -2.
void PlayMix(int obj, int index, bool looping) {
    SoundObject* o = UsedObject(obj);
    if (!o || index >= o->mixCount || o->mixCount == 0) return;
    if (index < 0) {
        int m = o->currentMix < o->mixCount ? o->currentMix : 0;
        if (index == kEchoIndex && o->echoCounter >= 0) StartEcho(obj, looping ? 1 : 0);
        Restart(obj, *o, o->mixes[m], looping);
        o->currentMix = m + 1 == o->mixCount ? 0 : m + 1;
    } else {
        Restart(obj, *o, o->mixes[index], looping);
    }
    o->loopFlag = looping ? 1 : 0;
}

// Calls f on the mixes a setter's index selects.
template <class F>
void ForSetter(int obj, int index, F f) {
    SoundObject* o = UsedObject(obj);
    if (!o || index >= o->mixCount || o->mixCount == 0) return;
    if (index >= 0) {
        f(*o, o->mixes[index]);
    } else if (index == kEchoIndex) {
        f(*o, o->mixes[o->currentMix < o->mixCount ? o->currentMix : 0]);
    } else {
        for (int i = 0; i < o->mixCount; ++i) f(*o, o->mixes[i]);
    }
}

// Calls f on the mixes Stop and Pause select: one, or all for a negative index.
template <class F>
void ForStop(SoundObject& o, int index, F f) {
    if (index >= 0) {
        f(o.mixes[index]);
    } else {
        for (int i = 0; i < o.mixCount; ++i) f(o.mixes[i]);
    }
}

// Clamps in the stated order: first against `first`, then against `second`.
int64_t ClampVolume(int64_t v) {
    if (v > 0) v = 0;
    if (v < audio::kVolumeSilent) v = audio::kVolumeSilent;
    return v;
}
int64_t ClampPan(int64_t v) {
    if (v < audio::kPanLeft) v = audio::kPanLeft;
    if (v > audio::kPanRight) v = audio::kPanRight;
    return v;
}
int64_t ClampFrequency(int64_t v) {
    if (v < int64_t(audio::kMinFrequency)) v = audio::kMinFrequency;
    if (v > int64_t(audio::kMaxFrequency)) v = audio::kMaxFrequency;
    return v;
}

void ApplyVolume(SoundMix& m, int64_t v) {
    m.volume = int(ClampVolume(v));
    if (m.buffer) audio::SetVolume(m.buffer, m.volume);
}
void ApplyPan(SoundMix& m, int64_t v) {
    m.pan = int(ClampPan(v));
    if (m.buffer) audio::SetPan(m.buffer, m.pan);
}
void ApplyFrequency(SoundMix& m, int64_t v) {
    m.frequency = uint32_t(ClampFrequency(v));
    if (m.buffer) audio::SetFrequency(m.buffer, m.frequency);
}

}  // namespace

void Play(int obj, int index) { PlayMix(obj, index, false); }
void PlayLoop(int obj, int index) { PlayMix(obj, index, true); }

void Stop(int obj, int index) {
    SoundObject* o = UsedObject(obj);
    if (!o || index >= o->mixCount) return;
    if (index < 0 && o->echoCounter >= 0) o->echoCounter = 0;
    ForStop(*o, index, [](SoundMix& m) {
        if (!m.buffer) return;
        audio::Stop(m.buffer);
        audio::SetCurrentPosition(m.buffer, 0);
    });
}

void Pause(int obj, int index) {
    SoundObject* o = UsedObject(obj);
    if (!o || index >= o->mixCount) return;
    const bool looping = o->loopFlag == 1 || o->stream.dataSize != 0;
    ForStop(*o, index, [looping](SoundMix& m) {
        if (!m.buffer) return;
        // One step for the mixer: the cursor kept is the one the buffer stops
        // at, and a one-shot cannot end between the status and the stop.
        audio::LockDevice();
        uint32_t status = 0;
        audio::GetStatus(m.buffer, &status);
        if (status & audio::kStatusPlaying) {
            audio::GetCurrentPosition(m.buffer, &m.savedPosition);
            audio::Stop(m.buffer);
        } else {
            audio::SetCurrentPosition(m.buffer, m.savedPosition);
            audio::Play(m.buffer, looping ? audio::kPlayLooping : 0);
        }
        audio::UnlockDevice();
    });
}

uint32_t GetPosition(int obj) {
    SoundObject* o = UsedObject(obj);
    uint32_t position = 0;
    if (o && o->mixCount > 0 && o->mixes[0].buffer) audio::GetCurrentPosition(o->mixes[0].buffer, &position);
    return position;
}

void SetVolume(int obj, int dB, int index) {
    ForSetter(obj, index, [dB](SoundObject&, SoundMix& m) { ApplyVolume(m, int64_t(dB) * 100); });
}
void AddVolume(int obj, int dB, int index) {
    ForSetter(obj, index, [dB](SoundObject&, SoundMix& m) { ApplyVolume(m, m.volume + int64_t(dB) * 100); });
}
void ResetVolume(int obj, int index) {
    ForSetter(obj, index, [](SoundObject&, SoundMix& m) { ApplyVolume(m, 0); });
}

void SetPan(int obj, int dB, int index) {
    ForSetter(obj, index, [dB](SoundObject&, SoundMix& m) { ApplyPan(m, int64_t(dB) * 100); });
}
void AddPan(int obj, int dB, int index) {
    ForSetter(obj, index, [dB](SoundObject&, SoundMix& m) { ApplyPan(m, m.pan + int64_t(dB) * 100); });
}
void CenterPan(int obj, int index) {
    ForSetter(obj, index, [](SoundObject&, SoundMix& m) { ApplyPan(m, 0); });
}
void PanLeft(int obj, int index) {
    ForSetter(obj, index, [](SoundObject&, SoundMix& m) { ApplyPan(m, audio::kPanLeft); });
}
void PanRight(int obj, int index) {
    ForSetter(obj, index, [](SoundObject&, SoundMix& m) { ApplyPan(m, audio::kPanRight); });
}

void SetFrequency(int obj, int steps, int index) {
    ForSetter(obj, index,
              [steps](SoundObject& o, SoundMix& m) { ApplyFrequency(m, int64_t(o.dataRate) + int64_t(steps) * 100); });
}
void AddFrequency(int obj, int steps, int index) {
    ForSetter(obj, index,
              [steps](SoundObject&, SoundMix& m) { ApplyFrequency(m, int64_t(m.frequency) + int64_t(steps) * 100); });
}
void ResetFrequency(int obj, int index) {
    ForSetter(obj, index, [](SoundObject& o, SoundMix& m) { ApplyFrequency(m, o.dataRate); });
}

}  // namespace oxSound
