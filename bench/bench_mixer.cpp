// The mixer: 32 playing 16-bit stereo buffers at different frequencies mixed
// into one second of 44.1 kHz stereo output, in the sdl callback's periods;
// and, when SDL_mixer is installed, SDL_mixer doing the same in the same
// process, so the two figures share one machine state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"

#ifdef OX_HAVE_SDL_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstring>
#endif

namespace audio = platform::audio;

namespace {

constexpr int kVoices = 32;
constexpr int kSourceRate = 22050;
constexpr uint32_t kSourceFrames = 22050;       // one second of data each, looping
constexpr int kPeriod = 1024;                   // frames per callback, as the sdl backend asks
constexpr int kPeriods = 44100 / kPeriod + 1;  // a little over one second

// The load both mixers get: voice i's samples, playback rate, volume and pan.
int16_t SourceSample(int voice, uint32_t frame, int channel) {
    return channel == 0 ? int16_t(3000 * std::sin(frame * 0.01 * (voice + 1)))
                        : int16_t(3000 * std::cos(frame * 0.013 * (voice + 1)));
}
uint32_t PlaybackRate(int voice) { return 8000 + uint32_t(voice) * 2900; }  // 8000 .. 97900 Hz
int32_t VolumeOf(int voice) { return -int32_t(voice) * 50; }               // hundredths of a dB
int32_t PanOf(int voice) { return (voice % 5 - 2) * 1000; }                // hundredths of a dB

// The loudest sample of the last period: both mixers are heard, not idle.
double Peak(const int16_t* out, int samples) {
    int peak = 0;
    for (int i = 0; i < samples; ++i) peak = std::max(peak, std::abs(int(out[i])));
    return peak;
}

void CountSeconds(benchmark::State& state) {
    state.counters["ms_per_second_of_sound"] =
        benchmark::Counter(double(state.iterations()) * kPeriods * kPeriod / 44100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mix32BuffersOneSecond(benchmark::State& state) {
    setenv("OX_PLATFORM", "headless", 1);
    platform::Init();
    audio::ReleaseDevice();
    if (audio::CreateDevice() != audio::kOk) {
        state.SkipWithError("no headless device");
        return;
    }
    const audio::WaveFormat f{audio::kFormatPcm, 2, kSourceRate, kSourceRate * 4, 4, 16, 0};
    for (int i = 0; i < kVoices; ++i) {
        audio::Buffer b = 0;
        audio::CreateBuffer(f, kSourceFrames * 4, &b);
        void *p1, *p2;
        uint32_t n1, n2;
        audio::Lock(b, 0, kSourceFrames * 4, &p1, &n1, &p2, &n2);
        auto* s = static_cast<int16_t*>(p1);
        for (uint32_t k = 0; k < kSourceFrames; ++k) {
            s[2 * k] = SourceSample(i, k, 0);
            s[2 * k + 1] = SourceSample(i, k, 1);
        }
        audio::Unlock(b, p1, n1, p2, n2);
        audio::SetFrequency(b, PlaybackRate(i));
        audio::SetVolume(b, VolumeOf(i));
        audio::SetPan(b, PanOf(i));
        audio::Play(b, audio::kPlayLooping);
    }
    std::vector<int16_t> last;
    for (auto _ : state) {
        for (int p = 0; p < kPeriods; ++p) {
            last = audio::HeadlessMix(kPeriod);
            benchmark::DoNotOptimize(last.data());
        }
    }
    CountSeconds(state);
    state.counters["peak"] = Peak(last.data(), int(last.size()));
    audio::ReleaseDevice();
}
BENCHMARK(BM_Mix32BuffersOneSecond)->Unit(benchmark::kMillisecond);

#ifdef OX_HAVE_SDL_MIXER
// SDL_mixer mixes in the callback it hands SDL_OpenAudioDevice, on SDL's
// audio thread at the pace of the output, which no benchmark loop can time.
// So this program stands in for SDL_OpenAudioDevice: it keeps SDL_mixer's
// callback and opens the real (dummy) device with a silent one. The bench
// then calls SDL_mixer's own callback here, under the device lock as SDL's
// thread would, for 1024-frame periods of 44.1 kHz signed 16-bit stereo:
// the whole of its mixing (channels, volumes, the panning effect) and
// nothing of SDL's thread or driver. Like a game on SDL_mixer, the chunks
// are loaded from WAVE data at their playback rates, so SDL converts them to
// the output rate once at load (outside the timing) and the mix itself only
// sums; ox resamples as it mixes.
struct Captured {
    SDL_AudioCallback callback = nullptr;
    void* userdata = nullptr;
    SDL_AudioDeviceID device = 0;  // the real device opened in its place
};
Captured CAPTURED;

void Silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }

// A WAVE file of voice i: kSourceFrames frames of 16-bit stereo at its playback rate.
std::vector<uint8_t> WaveOf(int voice) {
    const uint32_t rate = PlaybackRate(voice), bytes = kSourceFrames * 4;
    std::vector<uint8_t> w(44 + bytes);
    auto put32 = [&](size_t at, uint32_t v) { for (int k = 0; k < 4; ++k) w[at + k] = uint8_t(v >> (8 * k)); };
    auto put16 = [&](size_t at, uint16_t v) { w[at] = uint8_t(v), w[at + 1] = uint8_t(v >> 8); };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, rate);
    put32(28, rate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&w[36], "data", 4);
    put32(40, bytes);
    for (uint32_t k = 0; k < kSourceFrames; ++k) {
        for (int c = 0; c < 2; ++c) put16(44 + 4 * k + 2 * c, uint16_t(SourceSample(voice, k, c)));
    }
    return w;
}

// A hundredths-of-a-dB attenuation as SDL_mixer's 0..scale level.
int Level(int32_t hundredthsDb, int scale) { return int(std::lround(scale * std::pow(10.0, hundredthsDb / 2000.0))); }

void BM_SdlMixer32ChunksOneSecond(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kPeriod) != 0 || !CAPTURED.callback) {
        state.SkipWithError("SDL_mixer did not open");
        return;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != 44100 || format != AUDIO_S16SYS || channels != 2) {
        state.SkipWithError("SDL_mixer's output is not 44.1 kHz 16-bit stereo");
        Mix_CloseAudio();
        return;
    }
    Mix_AllocateChannels(kVoices);
    std::vector<Mix_Chunk*> chunks;
    for (int i = 0; i < kVoices; ++i) {
        std::vector<uint8_t> wave = WaveOf(i);
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), int(wave.size())), 1);
        if (!c) {
            state.SkipWithError("SDL_mixer refused a chunk");
            break;
        }
        chunks.push_back(c);
        Mix_Volume(i, Level(VolumeOf(i), MIX_MAX_VOLUME));
        const int32_t pan = PanOf(i);
        if (!Mix_SetPanning(i, Uint8(Level(pan > 0 ? -pan : 0, 255)), Uint8(Level(pan < 0 ? pan : 0, 255)))) {
            state.SkipWithError("SDL_mixer refused a pan");
            break;
        }
        Mix_PlayChannel(i, c, -1);
    }
    if (int(chunks.size()) == kVoices) {
        std::vector<Uint8> out(kPeriod * 4);
        for (auto _ : state) {
            for (int p = 0; p < kPeriods; ++p) {
                SDL_LockAudioDevice(CAPTURED.device);
                CAPTURED.callback(CAPTURED.userdata, out.data(), int(out.size()));
                SDL_UnlockAudioDevice(CAPTURED.device);
                benchmark::DoNotOptimize(out.data());
            }
        }
        CountSeconds(state);
        state.counters["peak"] = Peak(reinterpret_cast<const int16_t*>(out.data()), kPeriod * 2);
    }
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
    Mix_CloseAudio();
}
BENCHMARK(BM_SdlMixer32ChunksOneSecond)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

#ifdef OX_HAVE_SDL_MIXER
// Every open in this program comes here (the engine's sdl backend would
// too, but the bench runs it headless); see CAPTURED.
extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int /*allowed_changes*/) {
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (!real || !desired) return 0;
    SDL_AudioSpec silent = *desired;
    silent.callback = Silence;
    silent.userdata = nullptr;
    // No changes allowed: SDL_mixer's callback then gets exactly what it asked for.
    const SDL_AudioDeviceID id = real(device, iscapture, &silent, obtained, 0);
    CAPTURED = Captured{desired->callback, desired->userdata, id};
    return id;
}
#endif

BENCHMARK_MAIN();
