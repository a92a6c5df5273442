// Echo effects: the mix buffers of an object replayed in turn at a fixed
// interval, each quieter than the last, optionally sweeping the pan.
#include "engine/sound/echo.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "engine/core/shell_state.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"

namespace oxSound {
namespace {

constexpr float kPanLimit = 30.0f;  // dB either side

// The object when its echo is running and count allows another echo; adds
// the frame's time and says whether the interval has passed (then restarts it).
SoundObject* EchoDue(int obj, int interval, int count) {
    SoundObject* o = UsedObject(obj);
    if (!o || o->echoCounter < 1 || count < 1) return nullptr;
    o->echo.elapsed += ox::SHELL.frame.delta * 1000.0f;
    if (float(interval) > o->echo.elapsed) return nullptr;
    o->echo.elapsed = 0.0f;
    return o;
}

// The next echo: the current mix at -(counter × step) dB, played in turn the
// way the echo was started; the echo ends after `count` of them.
void Fire(int obj, SoundObject& o, int count, int step) {
    int64_t dB = -(int64_t(o.echoCounter) * step);
    if (dB < INT_MIN) dB = INT_MIN;  // SetVolume clamps to -100 dB anyway
    if (dB > INT_MAX) dB = INT_MAX;
    SetVolume(obj, int(dB), -2);
    if (o.echo.playKind == 1) PlayLoop(obj, -3);
    else Play(obj, -3);
    if (++o.echoCounter > count) o.echoCounter = 0;
}

}  // namespace

void StartEcho(int obj, int playKind) {
    SoundObject* o = UsedObject(obj);
    if (!o) return;
    ResetFrequency(obj, -1);
    CenterPan(obj, -1);
    ResetVolume(obj, -1);
    o->echoCounter = 1;
    o->echo.elapsed = 0.0f;
    o->echo.playKind = playKind;
    const int current = o->currentMix < o->mixCount ? o->currentMix : 0;
    o->echo.panPosition = float(o->mixes[current].pan) / 100.0f;
    o->echo.panDirection = (std::rand() % 2) * 2 - 1;
}

void Echo(int obj, int interval, int count, int step) {
    SoundObject* o = EchoDue(obj, interval, count);
    if (o) Fire(obj, *o, count, step);
}

void EchoPan(int obj, int interval, int count, int step, int speed) {
    SoundObject* o = EchoDue(obj, interval, count);
    if (!o) return;
    EchoState& e = o->echo;
    e.panPosition += float(e.panDirection) * ox::SHELL.frame.delta * 100.0f * float(speed);
    if (e.panPosition < -kPanLimit) {
        e.panPosition = -kPanLimit;
        e.panDirection = -e.panDirection;
    }
    if (e.panPosition > kPanLimit) {
        e.panPosition = kPanLimit;
        e.panDirection = -e.panDirection;
    }
    SetPan(obj, int(e.panPosition), -2);
    Fire(obj, *o, count, step);
}

}  // namespace oxSound
