// A test sound for the page's audio graph: 440 Hz on the left and 660 Hz on
// the right, looping, played through the engine's own device and mixer, so a
// page test hears what a game's sound would go through.
#include <emscripten.h>

#include <cmath>
#include <cstring>

#include "platform/audio.h"

namespace {
constexpr uint32_t kRate = 44100;        // Hz; one second holds whole cycles of both tones
constexpr double kAmplitude = 8000;      // of 32767
constexpr double kPi = 3.14159265358979323846;
platform::audio::Buffer TONE = 0;        // the playing buffer, 0 before the first call
}  // namespace

// 1 when the tone plays; 0 when the page has no audio output.
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_test_tone() {
    namespace a = platform::audio;
    if (TONE) return 1;
    if (!a::HasDevice() && a::CreateDevice() != a::kOk) return 0;
    a::WaveFormat f{a::kFormatPcm, 2, kRate, kRate * 4, 4, 16, 0};
    if (a::CreateBuffer(f, kRate * 4, &TONE) != a::kOk) return 0;
    void *p1, *p2;
    uint32_t b1, b2;
    if (a::Lock(TONE, 0, kRate * 4, &p1, &b1, &p2, &b2) != a::kOk) return 0;
    auto* s = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < b1 / 4; ++i) {
        s[2 * i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * kPi * 440 * i / kRate)));
        s[2 * i + 1] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * kPi * 660 * i / kRate)));
    }
    a::Unlock(TONE, p1, b1, p2, b2);
    return a::Play(TONE, a::kPlayLooping) == a::kOk ? 1 : 0;
}
