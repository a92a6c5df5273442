// A test sound for the page's audio graph: 440 Hz on the left and 660 Hz on
// the right, looping, played through the engine's own device and mixer, so a
// page test hears what a game's sound would go through.
#include <emscripten.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_backend.h"

namespace {
constexpr uint32_t kRate = 44100;    // Hz; one second holds whole cycles of both tones
constexpr double kAmplitude = 8000;  // of 32767
platform::audio::Buffer TONE = 0;    // the playing buffer, 0 before the first call
}  // namespace

// 1 when the tone plays; 0 when the page has no audio output.
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_test_tone() {
    namespace a = platform::audio;
    if (TONE) return 1;
    if (!a::HasDevice() && a::CreateDevice() != a::kOk) return 0;
    std::vector<int16_t> s(size_t(kRate) * 2);
    for (uint32_t i = 0; i < kRate; ++i) {
        s[2 * i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * 440 * i / kRate)));
        s[2 * i + 1] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * 660 * i / kRate)));
    }
    const a::WaveFormat f{a::kFormatPcm, 2, kRate, kRate * 4, 4, 16, 0};
    if (!a::detail::MakeBuffer(f, reinterpret_cast<const uint8_t*>(s.data()), kRate * 4, &TONE)) return 0;
    return a::Play(TONE, a::kPlayLooping) == a::kOk ? 1 : 0;
}
