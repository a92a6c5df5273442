// A song on the sdl backend with no audio output (SDL's dummy video, an audio
// driver that does not exist): it plays on the clock, and a main loop that
// waits inactive for messages is woken by its end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "support/harness.h"
#include "tests/support/midi_file.h"

namespace {

const bool kSdlChosen = oxtest::UseSdlDummyBackend();
constexpr uint32_t kWatchdog = 0x0400;  // a message of the test's own

TEST(MidiClockSdl, WithoutAnOutputTheEndWakesAWaitingLoop) {
    ASSERT_TRUE(kSdlChosen);
    setenv("SDL_AUDIODRIVER", "ox_no_such_driver", 1);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    ASSERT_NE(platform::audio::CreateDevice(), 0);
    ASSERT_EQ(platform::audio::OutputRate(), 0);
    oxtest::SetProgramDir(oxtest::ProgramDir());
    // Half a second of song.
    ASSERT_TRUE(miditest::WriteFile(oxtest::ProgramDir() + "/midi_clock_song.mid",
                                    miditest::MakeSong({{0, 240, 60}, {240, 240, 67}})));
    oxMidi::Init();
    const uint32_t start = platform::TimeMs();
    ASSERT_EQ(oxMidi::Play("midi_clock_song.mid", 0), 0u);

    // Should the end never come, the wait is ended by a message of our own.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !done; ++i) platform::SleepMs(10);
        if (!done) platform::PostMessage(kWatchdog, 0, 0);
    });
    platform::Msg m{};
    bool got = false;
    while (!got) {
        platform::WaitMessage();
        while (!got && platform::PeekMessage(&m)) got = m.message == MM_MCINOTIFY || m.message == kWatchdog;
    }
    const uint32_t elapsed = platform::TimeMs() - start;
    done = true;
    watchdog.join();
    ASSERT_EQ(m.message, MM_MCINOTIFY) << "the wait was not woken by the song's end";
    EXPECT_EQ(m.wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_GE(elapsed, 495u);  // not before its time
    WndProc(1, m.message, m.wParam, m.lParam);
    EXPECT_EQ(oxMidi::IsOpen(), 0);  // played once: closed at its end
}

}  // namespace
