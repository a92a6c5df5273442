// The web build's synthesizer beside the sequencer suite: where it looks for
// its SoundFont, what it says without one or without FluidSynth's module,
// and a song's end taken from the engine's own reading of the file.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/midi_synth.h"
#include "platform/platform.h"
#include "platform/sequencer.h"
#include "tests/support/harness.h"
#include "tests/support/midi_suite.h"
#include "tests/support/midi_file.h"

namespace mci = platform::mci;

namespace {

constexpr int kRate = 44100;

using miditest::OpenCommand;
using miditest::PeakOf;
using miditest::Send;
using miditest::WriteSong;

class WebMidi : public ::testing::Test {
protected:
    void SetUp() override {
        oxtest::StartEngine(0);
        if (!platform::audio::HasDevice()) {
            ASSERT_EQ(platform::audio::CreateDevice(), 0);
        }
        mci::detail::UseSystemSoundFonts();
        Send("close midi");
    }
    void TearDown() override {
        mci::detail::UseSystemSoundFonts();
        Send("close midi");
        platform::Msg m;
        while (platform::PeekMessage(&m)) {
        }
    }
};

TEST_F(WebMidi, LooksForOxSoundfontThenThePagesOwnThenDebians) {
    setenv("OX_SOUNDFONT", "/my/own.sf2", 1);
    std::vector<std::string> c = mci::detail::SoundFontCandidates();
    unsetenv("OX_SOUNDFONT");
    const std::vector<std::string> want = {"/my/own.sf2", "/ox/sounds/TimGM6mb.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
    EXPECT_EQ(c, want);
    EXPECT_EQ(mci::detail::SoundFontCandidates(), std::vector<std::string>(want.begin() + 1, want.end()));
}

TEST_F(WebMidi, NoSoundFontOrNoModuleFailsTheOpenAndSaysWhy) {
    const std::string song = WriteSong("web_midi_song.mid", miditest::MakeSong({{0, 240, 60}}));
    // Files that are not SoundFonts: none, and a song.
    mci::detail::SetSoundFontCandidatesForTest({"/nonexistent/a.sf2", song});
    std::string why;
    EXPECT_FALSE(mci::detail::PrepareSynth(kRate, &why));
    EXPECT_NE(why.find("SoundFont"), std::string::npos) << why;
    EXPECT_NE(why.find("/nonexistent/a.sf2, " + song), std::string::npos) << why;
    EXPECT_EQ(Send(OpenCommand(song)), mci::MCIERR_SEQ_NOMIDIPRESENT);
    mci::detail::UseSystemSoundFonts();

    // The loader found no module: the reason it left is passed on.
    EM_ASM({
        Module.oxFluidKept = Module.oxFluid;
        Module.oxFluid = null;
        Module.oxFluidWhy = 'libfluidsynth.js is missing';
    });
    why.clear();
    EXPECT_FALSE(mci::detail::PrepareSynth(kRate, &why));
    EXPECT_NE(why.find("no MIDI synthesizer (libfluidsynth.js is missing)"), std::string::npos) << why;
    EXPECT_EQ(Send(OpenCommand(song)), mci::MCIERR_SEQ_NOMIDIPRESENT);
    EM_ASM({ Module.oxFluid = Module.oxFluidKept; });
    EXPECT_EQ(Send(OpenCommand(song)), 0u);
}

TEST_F(WebMidi, ASongEndsAtItsEndOfTrackCountedByTheEngine) {
    // A quarter-note at the start, then silence to the track's end two
    // seconds in (1920 ticks at 960 a second): the end is the track's, not
    // the last note's.
    const std::string events("\0\x90\x3C\x64" "\x83\x60\x80\x3C\0" "\x8B\x20\xFF\x2F\0", 14);
    const uint32_t n = static_cast<uint32_t>(events.size());
    const std::string file = std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk", 18) +
                             std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + events;
    ASSERT_EQ(Send(OpenCommand(WriteSong("web_midi_rest.mid", file))), 0u);
    ASSERT_EQ(Send("play midi notify"), 0u);
    EXPECT_EQ(mci::detail::TotalTicks(), 1920);
    int frames = 0;
    while (frames < 4 * kRate && platform::QueuedMessageCount() == 0) {
        platform::audio::HeadlessMix(441);
        frames += 441;
    }
    ASSERT_EQ(platform::QueuedMessageCount(), 1);
    EXPECT_GE(frames, 2 * kRate);
    EXPECT_LE(frames, 2 * kRate + 441 + 256);
    EXPECT_EQ(mci::detail::TotalTicks(), 0);  // the player is gone
}

// FluidSynth's module aborting mid-song (its memory exhausted, say): every
// later call into it throws. The song ends in silence with its notification,
// nothing reaches the game, and the next open fails saying why.
TEST_F(WebMidi, AModuleThatStopsMidSongEndsItInSilenceAndTheNextOpenSaysWhy) {
    const std::string song = WriteSong("web_midi_long.mid", miditest::MakeSong({{0, 9600, 60}}));
    ASSERT_EQ(Send(OpenCommand(song)), 0u);
    ASSERT_EQ(Send("play midi notify"), 0u);
    EXPECT_GT(PeakOf(kRate / 4), 1000);
    EM_ASM({
        Module.oxFluidKept = Module.oxFluid;
        const fail = () => { throw new WebAssembly.RuntimeError('Aborted(OOM)'); };
        Module.oxFluidKeptCalls = {};
        for (const name of ['_fluid_synth_write_float', '_fluid_player_get_current_tick',
                            '_fluid_synth_get_active_voice_count', '_delete_fluid_player']) {
            Module.oxFluidKeptCalls[name] = Module.oxFluid[name];
            Module.oxFluid[name] = fail;
        }
    });
    EXPECT_EQ(PeakOf(kRate / 10), 0);
    EXPECT_EQ(platform::QueuedMessageCount(), 1);  // the song's end
    EXPECT_EQ(PeakOf(kRate / 10), 0);
    EXPECT_EQ(Send("close midi"), 0u);
    std::string why;
    EXPECT_FALSE(mci::detail::PrepareSynth(kRate, &why));
    EXPECT_NE(why.find("libfluidsynth.js stopped: Aborted(OOM)"), std::string::npos) << why;
    EXPECT_EQ(Send(OpenCommand(song)), mci::MCIERR_SEQ_NOMIDIPRESENT);

    // The same module brought back (the test's own doing) serves again.
    EM_ASM({
        Object.assign(Module.oxFluidKept, Module.oxFluidKeptCalls);
        Module.oxFluid = Module.oxFluidKept;
        Module.oxFluidWhy = "";
    });
    ASSERT_EQ(Send(OpenCommand(song)), 0u);
    ASSERT_EQ(Send("play midi"), 0u);
    EXPECT_GT(PeakOf(kRate / 4), 1000);
}

}  // namespace
