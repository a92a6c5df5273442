// A song on the sdl backend: SDL's audio thread (the dummy driver, which keeps
// real time) renders the synthesizer, the end is posted from that thread to
// the window queue, and the window procedure restarts the song until
// EndRepeat lets the last pass close it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/sequencer.h"
#include "support/harness.h"
#include "tests/support/midi_file.h"

namespace {

const bool kSdlChosen = oxtest::UseSdlDummyBackend();

// Waits (real time, up to timeoutMs) for the next notification and hands it
// to the window procedure as the main loop would. Returns its parameter, or 0.
platform::WParam NextNotification(uint32_t timeoutMs) {
    uint32_t start = platform::TimeMs();
    while (platform::TimeMs() - start < timeoutMs) {
        platform::Msg m;
        while (platform::PeekMessage(&m)) {
            if (m.message != MM_MCINOTIFY) continue;
            WndProc(1, m.message, m.wParam, m.lParam);
            return m.wParam;
        }
        platform::SleepMs(5);
    }
    return 0;
}

TEST(MidiSdl, SongRepeatsOnTheAudioThreadAndEndRepeatClosesIt) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    ASSERT_EQ(platform::audio::CreateDevice(), 0) << "no SDL audio output (dummy driver)";
    ASSERT_GT(platform::audio::OutputRate(), 0);
    oxtest::SetProgramDir(oxtest::ProgramDir());
    // A quarter of a second, ending on a held note.
    ASSERT_TRUE(miditest::WriteFile(oxtest::ProgramDir() + "/midi_sdl_song.mid",
                                    miditest::MakeSong({{0, 120, 60}, {120, 120, 67}}, true)));
    oxMidi::Init();
    ASSERT_EQ(oxMidi::Play("midi_sdl_song.mid", 1), 0u);
    // A second end comes only from a restarted song. (The mode is not asked
    // here: a stall of a quarter second on a loaded machine would let the
    // restarted pass end already.)
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(NextNotification(5000), MCI_NOTIFY_SUCCESSFUL) << "pass " << pass;
        EXPECT_EQ(oxMidi::IsOpen(), 1);
    }
    oxMidi::EndRepeat();
    EXPECT_EQ(NextNotification(5000), MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(oxMidi::IsOpen(), 0);
    char mode[32] = {};
    EXPECT_EQ(platform::mci::SendString("status midi mode", mode, sizeof mode),
              platform::mci::MCIERR_INVALID_DEVICE_NAME);
    platform::audio::ReleaseDevice();
}

}  // namespace
