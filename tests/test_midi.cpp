// The sequencer and oxMidi on the headless backend. The sequencer runs on the
// mixer's sample clock, so mixing a song's length of frames plays it to its
// end; real songs made here render through the system's SoundFont.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "engine/system/system.h"
#include "platform/audio.h"
#include "platform/audio/midi_synth.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sequencer.h"
#include "support/harness.h"
#include "tests/support/midi_suite.h"
#include "tests/support/midi_file.h"

namespace mci = platform::mci;
using miditest::MakeSong;
using miditest::Note;
using miditest::OpenCommand;
using miditest::PeakOf;
using miditest::Send;
using miditest::WriteSong;

namespace {

constexpr int kRate = 44100;

// 480 ticks at 960 a second: four short notes over half a second.
std::string ShortSong() { return MakeSong({{0, 120, 60}, {120, 120, 64}, {240, 120, 67}, {360, 120, 72}}); }

std::string Mode() {
    char buf[32] = "?";
    Send("status midi mode", buf, sizeof buf);
    return buf;
}

// Notification parameters taken from the queue (other messages are kept out).
std::vector<platform::WParam> TakeNotifications() {
    std::vector<platform::WParam> out;
    platform::Msg m;
    while (platform::PeekMessage(&m))
        if (m.message == MM_MCINOTIFY) out.push_back(m.wParam);
    return out;
}

struct MixResult {
    int frames;       // frames mixed until the notification (or the limit)
    int peak;         // largest sample magnitude
    bool notified;
    long clipped;     // samples at the limits of 16 bits
};

// Mixes in 10 ms steps until MM_MCINOTIFY is queued or maxFrames are mixed.
MixResult MixUntilNotified(int maxFrames) {
    MixResult r{0, 0, false, 0};
    while (r.frames < maxFrames && platform::QueuedMessageCount() == 0) {
        std::vector<int16_t> s = platform::audio::HeadlessMix(441);
        for (int16_t v : s) {
            r.peak = std::max(r.peak, std::abs(int(v)));
            if (v == 32767 || v == -32768) ++r.clipped;
        }
        r.frames += 441;
    }
    r.notified = platform::QueuedMessageCount() > 0;
    return r;
}

class Midi : public ::testing::Test {
protected:
    void SetUp() override {
        oxtest::StartEngine(0);
        if (!platform::audio::HasDevice()) {
            ASSERT_EQ(platform::audio::CreateDevice(), 0);
        }
        ASSERT_EQ(platform::audio::OutputRate(), kRate);
        mci::detail::UseSystemSoundFonts();
        Send("close midi");
        oxMidi::Init();
        song_ = WriteSong("midi_test_song.mid", ShortSong());
        TakeNotifications();
    }
    void TearDown() override {
        Send("close midi");
        TakeNotifications();
    }
    std::string song_;
};

TEST_F(Midi, CommandAnswersAndErrorCodes) {
    WriteSong("midi_test_not_midi.mid", "RIFF....not a song at all");
    WriteSong("midi_test_cut.mid", ShortSong().substr(0, 30));
    // One track chunk around raw event bytes (each ends with end-of-track when whole).
    auto trackFile = [&](const std::string& name, const std::string& events) {
        const uint32_t n = static_cast<uint32_t>(events.size());
        WriteSong(name, std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk", 18) +
                        std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + events);
        return OpenCommand(oxtest::ProgramDir() + "/" + name);
    };
    const std::string end("\0\xFF\x2F\0", 4);
    // What real songs hold: a system-exclusive reset, running status on past a
    // text event, pitch bend, channel pressure and a program change.
    const std::string whole = trackFile("midi_test_whole.mid",
                                        std::string("\0\xF0\x05\x7E\x7F\x09\x01\xF7" "\0\x90\x3C\x40" "\0\xFF\x01\x02hi"
                                                    "\x60\x3C\0" "\0\xE0\0\x40" "\0\xD0\x10" "\0\xC0\x05", 31) + end);
    const std::string noStatus = trackFile("midi_test_nostatus.mid", std::string("\0\x40\x40", 3) + end);
    const std::string systemByte = trackFile("midi_test_system.mid", std::string("\0\xF8", 2) + end);
    const std::string longMeta = trackFile("midi_test_meta.mid", std::string("\0\xFF\x01\x40" "ab", 6) + end);
    const std::string longDelta = trackFile("midi_test_delta.mid", std::string("\x81\x81\x81\x81\x01\x90\x3C\x40", 8) + end);
    const std::string cutNote = trackFile("midi_test_cutnote.mid", end + std::string("\0\x90\x3C", 3));
    struct Case {
        std::string command;
        uint32_t code;
    };
    const Case cases[] = {
        {"", mci::MCIERR_MISSING_COMMAND_STRING},
        {"dance midi", mci::MCIERR_UNRECOGNIZED_COMMAND},
        {"play midi notify", mci::MCIERR_INVALID_DEVICE_NAME},  // nothing open yet
        {"open \"" + oxtest::ProgramDir() + "/no_such_song.mid\" type sequencer alias midi", mci::MCIERR_FILE_NOT_FOUND},
        {OpenCommand(oxtest::ProgramDir() + "/midi_test_not_midi.mid"), mci::MCIERR_INVALID_FILE},
        {OpenCommand(oxtest::ProgramDir() + "/midi_test_cut.mid"), mci::MCIERR_INVALID_FILE},
        // Damaged events inside a whole chunk: the player would give up on
        // them at every restart.
        {noStatus, mci::MCIERR_INVALID_FILE},
        {systemByte, mci::MCIERR_INVALID_FILE},
        {longMeta, mci::MCIERR_INVALID_FILE},
        {longDelta, mci::MCIERR_INVALID_FILE},
        {cutNote, mci::MCIERR_INVALID_FILE},
        {whole, 0},
        {"close midi", 0},
        {"open \"" + song_ + " type sequencer alias midi", mci::MCIERR_NO_CLOSING_QUOTE},
        {"open \"" + song_ + "\" type waveaudio alias midi", mci::MCIERR_INVALID_DEVICE_NAME},
        {"open \"" + song_ + "\" type sequencer shareable", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {OpenCommand(song_), 0},
        {OpenCommand(song_), mci::MCIERR_DUPLICATE_ALIAS},
        {"open \"" + song_ + "\" type sequencer alias other", mci::MCIERR_DEVICE_OPEN},
        {"status other mode", mci::MCIERR_INVALID_DEVICE_NAME},
        {"status midi position", mci::MCIERR_UNSUPPORTED_FUNCTION},
        {"seek midi to end", mci::MCIERR_UNSUPPORTED_FUNCTION},
        {"seek midi to start", 0},
        {"PLAY MIDI NOTIFY", 0},  // keywords and aliases are not case-sensitive
        {"play midi loudly", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {"stop midi now", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {"stop midi", 0},
        {"close midi", 0},
        {"close midi", mci::MCIERR_INVALID_DEVICE_NAME},
    };
    for (const Case& c : cases) {
        char answer[16] = "junk";
        EXPECT_EQ(Send(c.command, answer, sizeof answer), c.code) << c.command;
        if (c.command.rfind("status", 0) != 0) {
            EXPECT_STREQ(answer, "") << c.command;
        }
    }
    // The answer is cut to its buffer, and says so.
    ASSERT_EQ(Send(OpenCommand(song_)), 0u);
    char small[4];
    EXPECT_EQ(Send("status midi mode", small, sizeof small), mci::MCIERR_PARAM_OVERFLOW);
    EXPECT_STREQ(small, "sto");
    EXPECT_EQ(Mode(), "stopped");
}

TEST_F(Midi, ShortSongRendersSoundAndNotifiesAtItsLastEvent) {
    ASSERT_EQ(Send(OpenCommand(song_)), 0u);
    ASSERT_EQ(Send("seek midi to start"), 0u);
    ASSERT_EQ(Send("play midi notify"), 0u);
    EXPECT_EQ(Mode(), "playing");
    MixResult r = MixUntilNotified(3 * kRate);
    ASSERT_TRUE(r.notified);
    EXPECT_GT(r.peak, 1000);  // audible, not a whisper of dither
    // Half a second of song, noticed within the 10 ms step that reaches it.
    EXPECT_GE(r.frames, kRate / 2);
    EXPECT_LE(r.frames, kRate / 2 + 441 + 256);
    EXPECT_EQ(TakeNotifications(), std::vector<platform::WParam>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Mode().substr(0, 2), "st");
    // Played once: nothing more is notified, and the tail dies away.
    PeakOf(2 * kRate);
    EXPECT_LT(PeakOf(kRate / 10), 50);
    EXPECT_TRUE(TakeNotifications().empty());
    // From the start again it plays again.
    Send("seek midi to start");
    Send("play midi notify");
    EXPECT_GT(PeakOf(kRate / 4), 1000);
}

TEST_F(Midi, SongEndingWithANoteHeldEndsAtItsLastEventAndReleasesIt) {
    std::string held = WriteSong("midi_test_held.mid", MakeSong({{0, 240, 60}, {240, 240, 67}}, /*holdLast=*/true));
    ASSERT_EQ(Send(OpenCommand(held)), 0u);
    ASSERT_EQ(Send("play midi notify"), 0u);
    MixResult r = MixUntilNotified(3 * kRate);
    ASSERT_TRUE(r.notified);
    EXPECT_LE(r.frames, kRate / 2 + 441 + 256);
    EXPECT_EQ(TakeNotifications(), std::vector<platform::WParam>{MCI_NOTIFY_SUCCESSFUL});
    PeakOf(2 * kRate);
    EXPECT_LT(PeakOf(kRate / 10), 50);  // the held note was let go
}

TEST_F(Midi, StoppedSupersededOrClosedPlaysNotifyOtherwise) {
    struct Case {
        const char* name;
        std::vector<std::string> after;  // commands sent 0.1 s into the play
        std::vector<platform::WParam> notes;
    };
    const Case cases[] = {
        {"stop", {"stop midi"}, {MCI_NOTIFY_ABORTED}},
        {"seek", {"seek midi to start"}, {MCI_NOTIFY_ABORTED}},
        {"close", {"close midi"}, {MCI_NOTIFY_ABORTED}},
        {"new play", {"play midi notify"}, {MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}},
        {"play without notify", {"play midi"}, {MCI_NOTIFY_SUPERSEDED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send("close midi");
        TakeNotifications();
        ASSERT_EQ(Send(OpenCommand(song_)), 0u);
        ASSERT_EQ(Send("play midi notify"), 0u);
        platform::audio::HeadlessMix(kRate / 10);
        for (const std::string& cmd : c.after) EXPECT_EQ(Send(cmd), 0u) << cmd;
        platform::audio::HeadlessMix(kRate);  // past the song's end
        EXPECT_EQ(TakeNotifications(), c.notes);
    }
}

TEST_F(Midi, NotesHeldByAPedalFallSilentWhenThePlayEnds) {
    // An organ never dies away by itself; the pedal holds the note past its note-off.
    const std::vector<std::string> organWithPedal = {std::string{'\xC0', '\x13'}, std::string{'\xB0', 64, 127}};
    std::string song = WriteSong("midi_test_pedal.mid", MakeSong({{0, 480, 60}}, false, 500000, organWithPedal));
    for (const char* command : {"stop midi", "seek midi to start", "close midi", ""}) {
        SCOPED_TRACE(*command ? command : "the song's end");
        Send("close midi");
        ASSERT_EQ(Send(OpenCommand(song)), 0u);
        ASSERT_EQ(Send("play midi"), 0u);
        EXPECT_GT(PeakOf(kRate / 4), 1000);
        if (*command) {
            EXPECT_EQ(Send(command), 0u);
        }
        PeakOf(2 * kRate);
        EXPECT_LT(PeakOf(kRate / 10), 50);
    }
}

TEST_F(Midi, StopKeepsThePositionAndPlayResumes) {
    ASSERT_EQ(Send(OpenCommand(song_)), 0u);
    Send("play midi notify");
    platform::audio::HeadlessMix(kRate * 3 / 10);
    Send("stop midi");
    EXPECT_EQ(Mode(), "stopped");
    platform::audio::HeadlessMix(kRate);  // stopped: the song does not move
    TakeNotifications();
    Send("play midi notify");
    MixResult r = MixUntilNotified(3 * kRate);
    ASSERT_TRUE(r.notified);
    // The remaining 0.2 s, give or take the player's step.
    EXPECT_GE(r.frames, kRate / 10);
    EXPECT_LE(r.frames, kRate * 3 / 10);
}

TEST_F(Midi, NoSoundFontFailsOpenWithOneLineSayingWhy) {
    mci::detail::SetSoundFontCandidatesForTest({"/nonexistent/a.sf2", song_});  // a song is no SoundFont
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(OpenCommand(song_)), mci::MCIERR_SEQ_NOMIDIPRESENT);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("SoundFont"), std::string::npos) << err;
    EXPECT_NE(err.find("OX_SOUNDFONT"), std::string::npos) << err;
    EXPECT_EQ(Send("play midi notify"), mci::MCIERR_INVALID_DEVICE_NAME);
    mci::detail::UseSystemSoundFonts();
    EXPECT_EQ(Send(OpenCommand(song_)), 0u);
}

TEST_F(Midi, SoundFontOrderStartsWithOxSoundfont) {
    setenv("OX_SOUNDFONT", "/my/own.sf2", 1);
    std::vector<std::string> c = mci::detail::SoundFontCandidates();
    unsetenv("OX_SOUNDFONT");
    const std::vector<std::string> want = {"/my/own.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                           "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                           "/usr/share/sounds/sf2/TimGM6mb.sf2"};
    EXPECT_EQ(c, want);
    EXPECT_EQ(mci::detail::SoundFontCandidates(), std::vector<std::string>(want.begin() + 1, want.end()));
}

// ---- oxMidi through the window procedure ----

TEST_F(Midi, PlayOpensSeeksAndPlaysUnderOneAlias) {
    WriteSong("midi_test_other.mid", MakeSong({{0, 960, 48}}));
    EXPECT_EQ(oxMidi::Play("midi_test_song.mid", 1), 0u);
    EXPECT_EQ(oxMidi::IsOpen(), 1);
    EXPECT_EQ(Mode(), "playing");
    platform::audio::HeadlessMix(kRate / 10);
    EXPECT_EQ(oxMidi::Play("midi_test_other.mid", 1), 0u);  // closes the first song first
    EXPECT_EQ(Mode(), "playing");
    EXPECT_EQ(Send("open \"" + song_ + "\" type sequencer alias second"), mci::MCIERR_DEVICE_OPEN);
    oxtest::DrainMessages();  // the first play's aborted notification: ignored
    EXPECT_EQ(oxMidi::IsOpen(), 1);
    // The second song (one second) is the one playing now.
    MixResult r = MixUntilNotified(3 * kRate);
    EXPECT_GE(r.frames, kRate);
    EXPECT_EQ(Send("close midi"), 0u);
    EXPECT_EQ(Send("close midi"), mci::MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(Midi, RepeatRestartsAtEachEndUntilEndRepeat) {
    ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 1), 0u);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(MixUntilNotified(3 * kRate).notified);
        oxtest::DrainMessages();
        EXPECT_EQ(oxMidi::IsOpen(), 1);
        EXPECT_EQ(Mode(), "playing");  // restarted from the start
        EXPECT_GT(PeakOf(kRate / 10), 1000);
    }
    oxMidi::EndRepeat();
    EXPECT_EQ(Mode(), "playing");  // the current pass plays on
    ASSERT_TRUE(MixUntilNotified(3 * kRate).notified);
    oxtest::DrainMessages();
    EXPECT_EQ(oxMidi::IsOpen(), 0);
    EXPECT_EQ(Send("status midi mode"), mci::MCIERR_INVALID_DEVICE_NAME);  // closed
}

TEST_F(Midi, RepeatZeroClosesAtTheEndAndLaterStopSendsNothing) {
    ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 0), 0u);
    ASSERT_TRUE(MixUntilNotified(3 * kRate).notified);
    oxtest::DrainMessages();
    EXPECT_EQ(oxMidi::IsOpen(), 0);
    EXPECT_EQ(Send("status midi mode"), mci::MCIERR_INVALID_DEVICE_NAME);
    // A device opened behind the module's back is left alone by Stop.
    ASSERT_EQ(Send(OpenCommand(song_)), 0u);
    oxMidi::Stop();
    EXPECT_EQ(Mode(), "stopped");
    // Close sends its commands whatever the flag says, and leaves the flag.
    oxMidi::Close();
    EXPECT_EQ(Send("status midi mode"), mci::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(oxMidi::Play("midi_test_song.mid", 1), 0u);
    oxMidi::Close();
    EXPECT_EQ(oxMidi::IsOpen(), 1);
    EXPECT_EQ(Send("status midi mode"), mci::MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(Midi, OnlyASuccessfulEndOfAStoppedSongActs) {
    struct Case {
        platform::WParam param;
        bool stopped;  // the song stopped (mode "st…") when the notification arrives
        int openAfter;
    };
    const Case cases[] = {
        {0, true, 1},
        {MCI_NOTIFY_SUPERSEDED, true, 1},
        {MCI_NOTIFY_ABORTED, true, 1},
        {8, true, 1},
        {MCI_NOTIFY_SUCCESSFUL, false, 1},  // still playing: not the end
        {MCI_NOTIFY_SUCCESSFUL, true, 0},   // the end: repeat 0 closes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "param " << c.param << (c.stopped ? " stopped" : " playing"));
        ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 0), 0u);
        if (c.stopped) Send("stop midi");
        TakeNotifications();
        platform::PostMessage(MM_MCINOTIFY, c.param, 1);
        oxtest::DrainMessages();
        EXPECT_EQ(oxMidi::IsOpen(), c.openAfter);
        EXPECT_EQ(Mode(), c.openAfter ? (c.stopped ? "stopped" : "playing") : "");
        oxMidi::Stop();
    }
    // No song open (the module's flag, repeat 1 again): a stopped device opened
    // behind its back is not restarted.
    oxMidi::Init();
    ASSERT_EQ(Send(OpenCommand(song_)), 0u);
    platform::PostMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 1);
    oxtest::DrainMessages();
    EXPECT_EQ(Mode(), "stopped");
}

TEST_F(Midi, PlayRefusesANameThatDoesNotFitItsCommand) {
    ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 0), 0u);
    const std::string folder = oxSystem::GetPath(0);
    const size_t room = 256 - 1 - std::string("open \"\" type sequencer alias midi").size() - folder.size();
    std::string fits(room, 'a'), tooLong(room + 1, 'a');
    EXPECT_EQ(oxMidi::Play(tooLong.c_str(), 1), mci::MCIERR_PARAM_OVERFLOW);
    EXPECT_EQ(Mode(), "playing");  // nothing sent: the song plays on, flags untouched
    EXPECT_EQ(oxMidi::IsOpen(), 1);
    ASSERT_TRUE(MixUntilNotified(3 * kRate).notified);
    oxtest::DrainMessages();
    EXPECT_EQ(oxMidi::IsOpen(), 0);  // repeat still 0 from the first Play
    // One byte shorter is sent (and fails to open: no such file).
    EXPECT_NE(oxMidi::Play(fits.c_str(), 1), 0u);
    EXPECT_EQ(oxMidi::IsOpen(), 1);

    // A program folder too long for any command: refused too, not sent
    // without its folder (which would open a name from the working folder).
    oxMidi::Stop();
    ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 0), 0u);
    oxtest::SetProgramDir(oxtest::TempDir() + "/" + std::string(260, 'd'));
    EXPECT_EQ(oxMidi::Play("x.mid", 1), mci::MCIERR_PARAM_OVERFLOW);
    EXPECT_EQ(Mode(), "playing");
}

}  // namespace

namespace {

// A whole file: header bytes, then one chunk with the given name around events.
std::string FileOf(const std::string& header, const std::string& chunkName, const std::string& events) {
    const uint32_t n = static_cast<uint32_t>(events.size());
    return header + chunkName + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + events;
}

const std::string kHeader("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);  // format 0, one track, 480 ticks a beat
const std::string kEnd("\0\xFF\x2F\0", 4);

}  // namespace

TEST_F(Midi, SongsThePlayerCannotReadAreRefused) {
    const std::string note("\0\x90\x3C\x40" "\x60\x80\x3C\0", 8);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"header longer than six bytes", FileOf(std::string("MThd\0\0\0\x08\0\0\0\1\1\xE0\0\0", 16), "MTrk", note + kEnd)},
        {"SMPTE timing", FileOf(std::string("MThd\0\0\0\6\0\0\0\1\xE7\x28", 14), "MTrk", note + kEnd)},
        {"escaped system-exclusive packet", FileOf(kHeader, "MTrk", std::string("\0\xF7\x01\x7F", 4) + kEnd)},
        {"tempo of four bytes", FileOf(kHeader, "MTrk", std::string("\0\xFF\x51\x04\x07\xA1\x20\x00", 8) + kEnd)},
        {"chunk name with a control byte", FileOf(kHeader, std::string("MTr\x01", 4), note + kEnd)},
    };
    for (const Case& c : cases) {
        std::string path = WriteSong("midi_test_unreadable.mid", c.bytes);
        EXPECT_EQ(Send(OpenCommand(path)), mci::MCIERR_INVALID_FILE) << c.name;
        Send("close midi");
    }
}

TEST_F(Midi, RunningStatusAfterAMetaEventStillReleasesTheNote) {
    // An organ (it sustains while held): the note on, a text event, the note
    // off by running status 0.1 s later, then three seconds of nothing. The
    // player would read that data byte as part of the text event and hold
    // the note to the end; the song handed to it carries the status again.
    const std::string organ("\0\xC0\x13", 3);
    const std::string on("\0\x90\x3C\x60", 4), text("\0\xFF\x01\x02hi", 6), offByRunningStatus("\x60\x3C\0", 3);
    const std::string wait("\x96\x40", 2);  // 2880 ticks: three seconds
    struct Case {
        const char* name;
        std::string events;
        bool silentLater;
    } cases[] = {
        {"released by running status", organ + on + text + offByRunningStatus + wait + std::string("\xFF\x2F\0", 3), true},
        {"never released (control)", organ + on + text + wait + std::string("\xFF\x2F\0", 3), false},
    };
    for (const Case& c : cases) {
        std::string path = WriteSong("midi_test_running.mid", FileOf(kHeader, "MTrk", c.events));
        ASSERT_EQ(Send(OpenCommand(path)), 0u) << c.name;
        ASSERT_EQ(Send("play midi"), 0u) << c.name;
        EXPECT_GT(PeakOf(kRate / 10), 300) << c.name;   // it sounds (an organ starts softly)
        PeakOf(kRate * 14 / 10);                          // let a released note die away
        int later = PeakOf(kRate / 2);                    // 1.5 s to 2.0 s, before the end
        if (c.silentLater) {
            EXPECT_LT(later, 50) << c.name;
        } else {
            EXPECT_GT(later, 1000) << c.name;
        }
        Send("close midi");
    }
}

// ---- loudness beside the sound effects: songs written by abc2midi ----

namespace {

// Three voices at mezzo-forte on piano, strings and bass: a tune, its
// chords and a bass line, as a game's background music is written.
const char kTrio[] = R"(X:1
T:Trio
M:4/4
L:1/8
Q:1/4=120
K:G
%%MIDI program 1 0
%%MIDI program 2 48
%%MIDI program 3 33
V:1
!mf! g2 b2 d'2 b2 | c'2 a2 f2 d2 | g2 b2 d'2 g'2 | f'2 d'2 c'2 a2 | g8 |
V:2
!mf! [GBd]4 [GBd]4 | [Ace]4 [DFA]4 | [GBd]4 [GBd]4 | [DFA]4 [DFc]4 | [GBd]8 |
V:3
!mf! G,,4 D,4 | A,,4 D,4 | G,,4 B,,4 | D,4 D,,4 | G,,8 |
)";

// Five voices of four-note chords struck together, every one at forte on
// instruments that sustain: the densest a game's score is likely to get.
const char kDenseChords[] = R"(X:2
T:Chords
M:4/4
L:1/4
Q:1/4=100
K:C
%%MIDI program 1 19
%%MIDI program 2 48
%%MIDI program 3 61
%%MIDI program 4 0
%%MIDI program 5 32
V:1
!f! [cegc']2 [dfad']2 | [egbe']2 [cegc']2 |
V:2
!f! [CEGc]2 [DFAd]2 | [EGBe]2 [CEGc]2 |
V:3
!f! [CEGc]2 [B,DFB]2 | [CEGc]2 [CEGc]2 |
V:4
!f! [C,E,G,C]2 [D,F,A,D]2 | [E,G,B,E]2 [C,E,G,C]2 |
V:5
!f! C,,2 D,,2 | E,,2 C,,2 |
)";

// Writes the ABC text, has abc2midi write the song; returns its path.
std::string Abc2Midi(const std::string& name, const char* abc) {
    const std::string dir = oxtest::ProgramDir() + "/";
    std::ofstream(dir + name + ".abc") << abc;
    const std::string cmd = "abc2midi '" + dir + name + ".abc' -o '" + dir + name + ".mid' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (set-up installs abcmidi)";
    return dir + name + ".mid";
}

double Dbfs(int peak) { return 20.0 * std::log10(peak / 32767.0); }

}  // namespace

TEST_F(Midi, SongsPeakNearTheSoundEffectsAndDenseChordsDoNotClip) {
    struct Case {
        const char* name;
        const char* abc;
        double lowest, highest;  // dBFS of the peak
    };
    // The moderate song sits where a full-volume effect does (23,000 is
    // -3 dBFS); the loud chords reach the limiter but not the limits.
    const Case cases[] = {{"trio", kTrio, -12.0, -3.0}, {"chords", kDenseChords, -12.0, -0.5}};
    for (const Case& c : cases) {
        ASSERT_EQ(Send(OpenCommand(Abc2Midi(c.name, c.abc))), 0u) << c.name;
        ASSERT_EQ(Send("play midi notify"), 0u);
        const MixResult r = MixUntilNotified(60 * kRate);
        Send("close midi");
        TakeNotifications();
        ASSERT_TRUE(r.notified) << c.name;
        std::printf("%s: peak %d (%.1f dBFS), %ld samples clipped\n", c.name, r.peak, Dbfs(r.peak), r.clipped);
        EXPECT_GE(Dbfs(r.peak), c.lowest) << c.name;
        EXPECT_LE(Dbfs(r.peak), c.highest) << c.name;
        EXPECT_EQ(r.clipped, 0) << c.name;
    }
}

// ---- with no audio output: the song keeps time on the clock ----

namespace {

// Two voices whose tempo doubles half-way: the clock must follow the tempo map.
const char kTempoChange[] = R"(X:3
T:Faster
M:4/4
L:1/8
Q:1/4=100
K:D
%%MIDI program 1 73
%%MIDI program 2 0
V:1
d2 f2 a2 f2 | [Q:1/4=200] d2 f2 a2 d'2 | a8 |
V:2
[DFA]8 | [DFA]8 | [DFA]8 |
)";

// Ms of mixing until the end is notified with sound, from the play command.
uint32_t MsWithSound(const std::string& command) {
    Send(command);
    Send("play midi notify");
    const MixResult r = MixUntilNotified(60 * kRate);
    EXPECT_TRUE(r.notified);
    TakeNotifications();
    Send("close midi");
    return uint32_t(uint64_t(r.frames) * 1000 / kRate);
}

}  // namespace

TEST_F(Midi, WithoutAnOutputASongKeepsTimeOnTheClockAndEndsAsItWouldWithSound) {
    namespace hl = platform::headless;
    const std::string open = OpenCommand(Abc2Midi("faster", kTempoChange));
    // With sound the end is seen within a 10 ms step of mixing (and a 256-frame chunk).
    const uint32_t withSound = MsWithSound(open);
    ASSERT_GT(withSound, 3000u);  // seconds of song, the tempo doubling on the way
    platform::audio::ReleaseDevice();

    hl::SetTime(5000);
    ASSERT_EQ(Send(open), 0u);
    ASSERT_EQ(Send("play midi notify"), 0u);
    EXPECT_EQ(Mode(), "playing");
    hl::SetTime(5000 + withSound - 30);
    EXPECT_TRUE(TakeNotifications().empty());
    EXPECT_EQ(Mode(), "playing");
    hl::SetTime(5000 + withSound + 10);
    EXPECT_EQ(TakeNotifications(), std::vector<platform::WParam>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Mode(), "stopped");

    // Stopped, the song does not move; played again it goes on from there.
    Send("seek midi to start");
    Send("play midi notify");
    hl::AdvanceTime(1000);
    Send("stop midi");
    EXPECT_EQ(TakeNotifications(), std::vector<platform::WParam>{MCI_NOTIFY_ABORTED});
    hl::AdvanceTime(60000);
    Send("play midi notify");
    hl::AdvanceTime(withSound - 1000 - 30);
    EXPECT_TRUE(TakeNotifications().empty());
    hl::AdvanceTime(40);
    EXPECT_EQ(TakeNotifications(), std::vector<platform::WParam>{MCI_NOTIFY_SUCCESSFUL});

    // An output that comes mid-song takes it over where the clock has got to.
    Send("seek midi to start");
    Send("play midi notify");
    hl::AdvanceTime(2000);
    ASSERT_EQ(platform::audio::CreateDevice(), 0);
    MixResult rest = MixUntilNotified(60 * kRate);
    ASSERT_TRUE(rest.notified);
    EXPECT_GT(rest.peak, 1000);
    EXPECT_NEAR(double(rest.frames) * 1000 / kRate, withSound - 2000.0, 40.0);
    TakeNotifications();

    // And one that goes away hands the song back to the clock.
    Send("seek midi to start");
    Send("play midi notify");
    platform::audio::HeadlessMix(kRate);  // a second with sound
    platform::audio::ReleaseDevice();
    const uint32_t gone = platform::TimeMs();
    EXPECT_TRUE(TakeNotifications().empty());  // the clock starts here
    hl::SetTime(gone + withSound - 1000 - 40);
    EXPECT_TRUE(TakeNotifications().empty());
    hl::SetTime(gone + withSound - 1000 + 20);
    EXPECT_EQ(TakeNotifications(), std::vector<platform::WParam>{MCI_NOTIFY_SUCCESSFUL});
    Send("close midi");
}

TEST_F(Midi, WithoutAnOutputAGameWaitingForTheEndSeesIt) {
    namespace hl = platform::headless;
    platform::audio::ReleaseDevice();
    // The short song lasts half a second; played once, it closes at its end.
    ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 0), 0u);
    hl::AdvanceTime(480);
    oxtest::DrainMessages();
    EXPECT_EQ(oxMidi::IsOpen(), 1);
    hl::AdvanceTime(40);
    oxtest::DrainMessages();
    EXPECT_EQ(oxMidi::IsOpen(), 0);
    // Repeating, it restarts at each end on the clock.
    ASSERT_EQ(oxMidi::Play("midi_test_song.mid", 1), 0u);
    for (int pass = 0; pass < 3; ++pass) {
        hl::AdvanceTime(510);
        oxtest::DrainMessages();
        EXPECT_EQ(Mode(), "playing") << pass;
    }
    oxMidi::EndRepeat();
    hl::AdvanceTime(510);
    oxtest::DrainMessages();
    EXPECT_EQ(oxMidi::IsOpen(), 0);
}
