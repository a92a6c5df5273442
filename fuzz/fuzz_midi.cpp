// The sequencer's check of a standard MIDI file over arbitrary bytes: it must
// never read outside them, and the song it makes of whatever it lets through
// must pass the check unchanged and be read by the player without an error,
// since a song the player gives up on would "end" at once and again at every
// restart. The player runs on a synthesizer
// without a SoundFont: reading the file is what is tried, not the sound.
#include <fluidsynth.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/midi_check.h"

namespace {

struct FuzzState {
    fluid_settings_t* settings;  // the synthesizer's settings
    fluid_synth_t* synth;        // no SoundFont loaded
    std::string playerError;     // the player's first complaint on this input
    bool reading;                // a song is being read: complaints count
    int16_t scratch[2 * 64];     // rendered frames, thrown away
};
FuzzState FUZZ;

void OnLog(int level, const char* message, void*) {
    if (!FUZZ.reading || level > FLUID_ERR) return;
    if (FUZZ.playerError.empty()) FUZZ.playerError = message ? message : "?";
}

// Reads `size` bytes as a song on a fresh player; returns the player's first
// error, empty when it had none.
std::string PlayerReads(const uint8_t* data, size_t size) {
    FUZZ.playerError.clear();
    FUZZ.reading = true;
    fluid_player_t* player = new_fluid_player(FUZZ.synth);
    if (!player) __builtin_trap();
    if (fluid_player_add_mem(player, data, size) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
        if (FUZZ.playerError.empty()) FUZZ.playerError = "the player would not start";
    } else {
        // The player reads its song at the first rendered block.
        fluid_synth_write_s16(FUZZ.synth, 64, FUZZ.scratch, 0, 2, FUZZ.scratch, 1, 2);
    }
    fluid_player_stop(player);
    delete_fluid_player(player);
    fluid_synth_system_reset(FUZZ.synth);
    FUZZ.reading = false;
    return FUZZ.playerError;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, OnLog, nullptr);
    FUZZ.settings = new_fluid_settings();
    if (!FUZZ.settings) return 1;
    fluid_settings_setnum(FUZZ.settings, "synth.sample-rate", 44100);
    fluid_settings_setint(FUZZ.settings, "synth.cpu-cores", 1);
    fluid_settings_setstr(FUZZ.settings, "player.timing-source", "sample");
    FUZZ.synth = new_fluid_synth(FUZZ.settings);
    return FUZZ.synth ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so a read one byte past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::string song;
    bool ok = platform::mci::detail::CheckMidiFile(bytes.data(), bytes.size(), &song);
    if (ok != platform::mci::detail::CheckMidiFile(bytes.data(), bytes.size())) __builtin_trap();
    if (!ok) return 0;
    // What is played: never shorter, and the same song again when checked.
    if (song.size() < size) __builtin_trap();
    std::string again;
    const auto* played = reinterpret_cast<const uint8_t*>(song.data());
    if (!platform::mci::detail::CheckMidiFile(played, song.size(), &again) || again != song) __builtin_trap();
    std::string error = PlayerReads(played, song.size());
    if (!error.empty()) {
        std::fprintf(stderr, "fuzz_midi: the check let through a song the player refuses: %s\n", error.c_str());
        __builtin_trap();
    }
    return 0;
}
