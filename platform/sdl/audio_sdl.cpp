// The sdl audio output: SDL's audio callback runs the mixer. The rate is the
// one SDL grants (44100 asked); a machine without a usable driver (ALSA with
// no card) gives no device, and the engine runs silent.
#include <SDL.h>

#include <cstdio>

#include "platform/sdl/sdl_tables.h"

namespace platform::audio::detail {
namespace {

SDL_AudioDeviceID DEVICE = 0;  // the open output, 0 when closed

void Callback(void*, Uint8* stream, int len) {
    MixOutput(reinterpret_cast<int16_t*>(stream), len / int(2 * sizeof(int16_t)));
}

bool Open(int* rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "ox: no sound (%s)\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    DEVICE = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (DEVICE == 0) {
        std::fprintf(stderr, "ox: no sound (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    *rate = have.freq;
    SDL_PauseAudioDevice(DEVICE, 0);
    return true;
}

void Close() {
    if (!DEVICE) return;
    SDL_CloseAudioDevice(DEVICE);
    DEVICE = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
}  // namespace platform::audio::detail

namespace platform::sdl {
const audio::detail::AudioOps AUDIO_OUTPUT{
    .open = audio::detail::Open,
    .close = audio::detail::Close,
    .playToEnd = audio::detail::PlayToEndOnClock,  // the callback plays it
};
}  // namespace platform::sdl
