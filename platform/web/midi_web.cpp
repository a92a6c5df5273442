// FluidSynth behind the sequencer on the web: the page's loader brings up
// FluidSynth's own WebAssembly module (fluidsynth_loader.js) and leaves it at
// Module.oxFluid. A page fetches it and its SoundFont at the first song: the
// open waits for them, yielding to the page, and the song starts once they
// are there, as it would on the desktop. Every call goes to the module synchronously,
// its pointers kept as plain numbers of its memory. The player runs on the
// synthesizer's sample clock, so the song keeps time with what the page's
// audio callback pulls from the mixer, as it does on the desktop.
//
// The song's end comes from the engine's own reading of the file (its length
// in ticks), never from the module's total-ticks call, which can fault when
// first made after a song has ended.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/midi_mix.h"
#include "platform/audio/midi_synth.h"
#include "platform/platform.h"

namespace platform::mci::detail {
namespace {

constexpr int kPlayerDone = 3;  // FLUID_PLAYER_DONE
constexpr int kFailed = -1;     // FLUID_FAILED
constexpr uint32_t kFetchWaitMs = 5;     // between looks at the module and SoundFont on their way
// The loading of a SoundFont holds the page's thread for 50-110 ms, longer
// than the audio output keeps queued: the output queues this much more
// before it, and the sound plays on through the load.
constexpr double kLoadRideOverSeconds = 0.15;

struct SynthState {
    int settings;                // of the synthesizer below (the module's pointer)
    int synth;                   // 0 until the first open
    int rendered;                // the module's buffer for one chunk, interleaved float
    int rate;                    // Hz the synthesizer runs at
    std::string soundFont;       // path of the loaded SoundFont
    int player;                  // the open song's player, or 0
    uint64_t songTicks;          // the open song's length in ticks, from our own reading
    float chunk[kSynthChunk * 2];     // one chunk copied out of the module, full scale ±1
    PeakLimiter limiter;         // between the synthesizer and the mix
};
SynthState SYN;

// ---- the module's calls ----

EM_JS(int, FluidLoaded, (), { return Module.oxFluid && Module.oxFluidCall ? 1 : 0; });

// 1 once the module and the page's SoundFont are there or cannot be had; 0
// while they are on their way (their fetches started). Always 1 under node.
EM_JS(int, MusicFetched, (), { return Module.oxMusicFetch ? Module.oxMusicFetch() : 1; });

// The audio output queues `seconds` more than it needs (0: back to its own).
EM_JS(void, AudioRideOver, (double seconds), {
    if (Module.oxAudio && Module.oxAudio.rideOver) Module.oxAudio.rideOver(seconds);
});

// Why the loader found no module, for the sequencer's one line.
EM_JS(void, FluidMissingWhy, (char* buf, int size), {
    stringToUTF8(Module.oxFluidWhy || 'the page did not load it', buf, size);
});

// FluidSynth's messages held back (the SoundFont search) or let through.
EM_JS(void, FluidQuiet, (int quiet), { if (Module.oxFluid) Module.oxFluid.oxQuiet = !!quiet; });

// A synthesizer on new settings, or 0; *settingsOut gets the settings.
EM_JS(int, FluidNewSynth, (double rate, double gain, int* settingsOut), {
    return Module.oxFluidCall((F) => {
        const settings = F._new_fluid_settings();
        if (!settings) return 0;
        const set = (call, name, value) => {
            const k = F.oxText(name), v = typeof value == 'string' ? F.oxText(value) : value;
            F[call](settings, k, v);
            F._free(k);
            if (typeof value == 'string') F._free(v);
        };
        set('_fluid_settings_setnum', 'synth.sample-rate', rate);
        set('_fluid_settings_setint', 'synth.cpu-cores', 1);
        set('_fluid_settings_setstr', 'player.timing-source', 'sample');
        set('_fluid_settings_setnum', 'synth.gain', gain);
        const synth = F._new_fluid_synth(settings);
        if (!synth) {
            F._delete_fluid_settings(settings);
            return 0;
        }
        HEAP32[settingsOut >> 2] = settings;
        return synth;
    }, 0);
});

EM_JS(void, FluidDeleteSynth, (int synth, int settings), {
    Module.oxFluidCall((F) => {
        if (synth) F._delete_fluid_synth(synth);
        if (settings) F._delete_fluid_settings(settings);
    });
});

// The module's own allocation (0 when it has no room).
EM_JS(int, FluidMalloc, (int bytes), { return Module.oxFluidCall((F) => F._malloc(bytes), 0); });
EM_JS(void, FluidFree, (int p), { Module.oxFluidCall((F) => F._free(p)); });

// Copies our file at `path` into the module's files and loads it as a
// SoundFont; its id, or -1 when it is none. The copy goes once loaded (the
// samples are read at the load).
EM_JS(int, FluidLoadSoundFont, (int synth, const char* path), {
    return Module.oxFluidCall((F) => {
        let bytes;
        try {
            bytes = FS.readFile(UTF8ToString(path));
        } catch (e) {
            return -1;
        }
        try { F.FS.mkdir('/ox'); } catch (e) {}
        const name = '/ox/soundfont';
        try {
            F.FS.writeFile(name, bytes);
        } catch (e) {
            return -1;
        }
        bytes = null;
        const p = F.oxText(name);
        const id = F._fluid_is_soundfont(p) ? F._fluid_synth_sfload(synth, p, 1) : -1;
        F._free(p);
        F.FS.unlink(name);
        return id;
    }, -1);
});

// A player of the `size` bytes at `song` (copied into the module), started;
// 0 when it cannot be made.
EM_JS(int, FluidNewPlayer, (int synth, const char* song, int size), {
    return Module.oxFluidCall((F) => {
        const player = F._new_fluid_player(synth);
        if (!player) return 0;
        const p = F._malloc(size);
        let ok = false;
        if (p) {
            F.HEAPU8.set(HEAPU8.subarray(song, song + size), p);
            ok = F._fluid_player_add_mem(player, p, size) === 0 && F._fluid_player_play(player) === 0;
            F._free(p);
        }
        if (!ok) F._delete_fluid_player(player);
        return ok ? player : 0;
    }, 0);
});

EM_JS(void, FluidDeletePlayer, (int player), {
    Module.oxFluidCall((F) => {
        F._fluid_player_stop(player);
        F._delete_fluid_player(player);
    });
});
EM_JS(void, FluidSeek, (int player, int tick), { Module.oxFluidCall((F) => F._fluid_player_seek(player, tick)); });
EM_JS(int, FluidTick, (int player), { return Module.oxFluidCall((F) => F._fluid_player_get_current_tick(player), 0); });
// A stopped module's player is done (FLUID_PLAYER_DONE).
EM_JS(int, FluidStatus, (int player), { return Module.oxFluidCall((F) => F._fluid_player_get_status(player), 3); });
EM_JS(int, FluidVoices, (int synth), { return Module.oxFluidCall((F) => F._fluid_synth_get_active_voice_count(synth), 0); });

// Lifts both pedals on every channel, then lets every note go.
EM_JS(void, FluidReleaseAll, (int synth, int sustain, int sostenuto), {
    Module.oxFluidCall((F) => {
        for (let channel = 0; channel < 16; ++channel) {
            F._fluid_synth_cc(synth, channel, sustain, 0);
            F._fluid_synth_cc(synth, channel, sostenuto, 0);
        }
        F._fluid_synth_all_notes_off(synth, -1);
    });
});

// Renders `frames` stereo frames into the module's buffer and copies them to
// `out`: silence when the module has stopped.
EM_JS(void, FluidWrite, (int synth, int buffer, int frames, float* out), {
    const ok = Module.oxFluidCall((F) => {
        F._fluid_synth_write_float(synth, frames, buffer, 0, 2, buffer, 1, 2);
        HEAPF32.set(F.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + 2 * frames), out >> 2);
        return true;
    }, false);
    if (!ok) HEAPF32.fill(0, out >> 2, (out >> 2) + 2 * frames);
});

// ---- the synthesizer ----

// Whether the module has stopped (it aborted and the loader dropped it):
// its synthesizer and player are then forgotten, not deleted, since nothing
// of it can be called any more.
bool ModuleStopped() {
    if (FluidLoaded()) return false;
    SYN.synth = SYN.settings = SYN.rendered = SYN.player = 0;
    SYN.soundFont.clear();
    return true;
}

void DeleteSynth(int synth, int settings, int rendered) {
    if (rendered) FluidFree(rendered);
    FluidDeleteSynth(synth, settings);
}

bool PlayerAtEnd() {
    // FluidSynth's own done state comes late or, with a note held at the
    // end, never, so the last event is the end.
    if (uint64_t(FluidTick(SYN.player)) >= SYN.songTicks) return true;
    return FluidStatus(SYN.player) == kPlayerDone;
}

}  // namespace

// The page's own, then where Debian puts it (seen when the build runs under
// node with the host's files).
std::vector<std::string> BuiltInSoundFonts() {
    return {"/ox/sounds/TimGM6mb.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

bool PrepareSynth(int rate, std::string* why) {
    while (!MusicFetched()) SleepMs(kFetchWaitMs);
    if (ModuleStopped()) {
        char reason[256];
        FluidMissingWhy(reason, sizeof reason);
        *why = std::string("this page has no MIDI synthesizer (") + reason + ")";
        return false;
    }
    std::vector<std::string> candidates = SoundFontCandidates();
    // A synthesizer already running at this rate on one of the candidates serves.
    if (SYN.synth && SYN.rate == rate && StillCandidate(SYN.soundFont, candidates)) return true;
    int settings = 0;
    int synth = FluidNewSynth(rate, kSynthGain, &settings);
    int rendered = synth ? FluidMalloc(kSynthChunk * 2 * sizeof(float)) : 0;
    if (!rendered) {
        DeleteSynth(synth, settings, 0);
        *why = "FluidSynth cannot start";
        return false;
    }
    FluidQuiet(1);
    AudioRideOver(kLoadRideOverSeconds);
    const std::string loaded = LoadFirstSoundFont(
        candidates, [synth](const std::string& c) { return FluidLoadSoundFont(synth, c.c_str()) != kFailed; });
    AudioRideOver(0);
    FluidQuiet(0);
    if (loaded.empty()) {
        DeleteSynth(synth, settings, rendered);
        *why = NoSoundFontWhy(candidates);
        return false;
    }
    // Swap under the lock: the mixer may be rendering the old one.
    audio::LockDevice();
    if (SYN.player) {
        FluidDeletePlayer(SYN.player);
        SYN.player = 0;
    }
    const int oldSynth = SYN.synth, oldSettings = SYN.settings, oldRendered = SYN.rendered;
    SYN.synth = synth;
    SYN.settings = settings;
    SYN.rendered = rendered;
    SYN.rate = rate;
    SYN.soundFont = loaded;
    SYN.limiter.Reset(rate);
    audio::UnlockDevice();
    if (oldSynth) DeleteSynth(oldSynth, oldSettings, oldRendered);
    return true;
}

bool HasSynth() { return SYN.synth != 0; }

bool StartPlayer(const std::string& song, int fromTick, uint64_t songTicks) {
    if (!SYN.synth) return false;
    StopPlayer();
    int player = FluidNewPlayer(SYN.synth, song.data(), int(song.size()));
    if (!player) return false;
    SYN.player = player;
    SYN.songTicks = songTicks;
    if (fromTick > 0) {
        // The player reads the file in its first step, which forgets a seek
        // made before it: take that step (64 frames, discarded), then seek.
        FluidWrite(SYN.synth, SYN.rendered, 64, SYN.chunk);
        FluidSeek(player, fromTick);
    }
    return true;
}

int StopPlayer() {
    int tick = 0;
    if (SYN.player) {
        tick = FluidTick(SYN.player);
        FluidDeletePlayer(SYN.player);
        SYN.player = 0;
    }
    // A note-off leaves a note sounding while a pedal holds it, and an
    // organ or a string pad never dies away: lift the pedals first.
    if (SYN.synth) FluidReleaseAll(SYN.synth, kSustainPedal, kSostenutoPedal);
    return tick;
}

bool RenderAdd(int16_t* out, int frames) {
    if (!SYN.synth) return false;
    // Nothing playing and nothing dying away: no work for the mixer.
    if (!SYN.player && FluidVoices(SYN.synth) == 0) return false;
    return RenderChunks(
        out, frames, SYN.limiter,
        [](int n) {
            FluidWrite(SYN.synth, SYN.rendered, n, SYN.chunk);
            return static_cast<const float*>(SYN.chunk);
        },
        [] {
            // A module that stopped mid-song ends the song, in silence.
            if (SYN.player && ModuleStopped()) return true;
            if (!SYN.player || !PlayerAtEnd()) return false;
            StopPlayer();
            return true;
        });
}

int TotalTicks() { return SYN.player ? int(SYN.songTicks) : 0; }

}  // namespace platform::mci::detail
