// FluidSynth behind the sequencer. The player runs on the synthesizer's own
// sample clock, so it advances exactly as far as the mixer renders: the song
// keeps time with the output on the sdl backend and with the test's mix on the
// headless one.
#include "platform/audio/midi_synth.h"

#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/audio/midi_mix.h"

namespace platform::mci::detail {
namespace {

struct SynthState {
    fluid_settings_t* settings;  // of the synthesizer below
    fluid_synth_t* synth;        // null until the first open
    int rate;                    // Hz the synthesizer runs at
    std::string soundFont;       // path of the loaded SoundFont
    fluid_player_t* player;      // the open song's player, or null
    std::atomic<bool> quiet;     // FluidSynth's messages held back (the SoundFont search);
                                 // the audio thread's rendering may log meanwhile
    int16_t scratch[kSynthChunk * 2];  // one chunk, interleaved stereo
    float rendered[kSynthChunk * 2];   // one chunk as the synthesizer writes it, full scale ±1
    PeakLimiter limiter;          // between the synthesizer and the mix
};
SynthState SYN;

// FluidSynth's own errors are worth a line; its warnings (a missing drum
// preset, say) are noise for a game.
void LogError(int level, const char* message, void*) {
    if (SYN.quiet) return;  // our own line says why the search failed
    if (level == FLUID_PANIC || level == FLUID_ERR) std::fprintf(stderr, "ox: fluidsynth: %s\n", message);
}

void QuietLogs() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, LogError, nullptr);
}

void DeleteSynth(fluid_synth_t* synth, fluid_settings_t* settings) {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
}

bool PlayerAtEnd() {
    int total = fluid_player_get_total_ticks(SYN.player);
    // Before its first callback the player has not read the file and
    // reports 0 ticks in all; FluidSynth's own done state comes late or, with
    // a note held at the end, never, so the last event is the end.
    if (total > 0 && fluid_player_get_current_tick(SYN.player) >= total) return true;
    return fluid_player_get_status(SYN.player) == FLUID_PLAYER_DONE;
}

}  // namespace

std::vector<std::string> BuiltInSoundFonts() {
    return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
            "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

bool PrepareSynth(int rate, std::string* why) {
    QuietLogs();
    std::vector<std::string> candidates = SoundFontCandidates();
    // A synthesizer already running at this rate on one of the candidates serves.
    if (SYN.synth && SYN.rate == rate && StillCandidate(SYN.soundFont, candidates)) return true;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        *why = "FluidSynth cannot start";
        return false;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setnum(settings, "synth.gain", kSynthGain);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        DeleteSynth(nullptr, settings);
        *why = "FluidSynth cannot start";
        return false;
    }
    SYN.quiet = true;
    const std::string loaded = LoadFirstSoundFont(candidates, [synth](const std::string& c) {
        return fluid_is_soundfont(c.c_str()) && fluid_synth_sfload(synth, c.c_str(), 1) != FLUID_FAILED;
    });
    SYN.quiet = false;
    if (loaded.empty()) {
        DeleteSynth(synth, settings);
        *why = NoSoundFontWhy(candidates);
        return false;
    }
    // Swap under the lock: the mixer may be rendering the old one.
    fluid_synth_t* oldSynth;
    fluid_settings_t* oldSettings;
    audio::LockDevice();
    if (SYN.player) {
        delete_fluid_player(SYN.player);
        SYN.player = nullptr;
    }
    oldSynth = SYN.synth;
    oldSettings = SYN.settings;
    SYN.synth = synth;
    SYN.settings = settings;
    SYN.rate = rate;
    SYN.soundFont = loaded;
    SYN.limiter.Reset(rate);
    audio::UnlockDevice();
    DeleteSynth(oldSynth, oldSettings);
    return true;
}

bool HasSynth() { return SYN.synth != nullptr; }

bool StartPlayer(const std::string& song, int fromTick, uint64_t) {
    if (!SYN.synth) return false;
    StopPlayer();
    fluid_player_t* player = new_fluid_player(SYN.synth);
    if (!player) return false;
    if (fluid_player_add_mem(player, song.data(), song.size()) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
        delete_fluid_player(player);
        return false;
    }
    SYN.player = player;
    if (fromTick > 0) {
        // The player reads the file in its first step, which forgets a seek
        // made before it: take that step (64 frames, discarded), then seek.
        fluid_synth_write_s16(SYN.synth, 64, SYN.scratch, 0, 2, SYN.scratch, 1, 2);
        fluid_player_seek(player, fromTick);
    }
    return true;
}

int StopPlayer() {
    int tick = 0;
    if (SYN.player) {
        tick = fluid_player_get_current_tick(SYN.player);
        fluid_player_stop(SYN.player);
        delete_fluid_player(SYN.player);
        SYN.player = nullptr;
    }
    if (SYN.synth) {
        // A note-off leaves a note sounding while a pedal holds it, and an
        // organ or a string pad never dies away: lift the pedals first.
        for (int channel = 0; channel < 16; ++channel) {
            fluid_synth_cc(SYN.synth, channel, kSustainPedal, 0);
            fluid_synth_cc(SYN.synth, channel, kSostenutoPedal, 0);
        }
        fluid_synth_all_notes_off(SYN.synth, -1);
    }
    return tick;
}

bool RenderAdd(int16_t* out, int frames) {
    if (!SYN.synth) return false;
    // Nothing playing and nothing dying away: no work for the mixer.
    if (!SYN.player && fluid_synth_get_active_voice_count(SYN.synth) == 0) return false;
    return RenderChunks(
        out, frames, SYN.limiter,
        [](int n) {
            fluid_synth_write_float(SYN.synth, n, SYN.rendered, 0, 2, SYN.rendered, 1, 2);
            return SYN.rendered;
        },
        [] {
            if (!SYN.player || !PlayerAtEnd()) return false;
            StopPlayer();
            return true;
        });
}

int TotalTicks() { return SYN.player ? fluid_player_get_total_ticks(SYN.player) : 0; }

}  // namespace platform::mci::detail
