// Songs through Windows' MIDI output, on a recording stand-in for the device:
// each message leaves when the mixer's sample clock reaches its time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/midi_synth.h"
#include "platform/windows/midi_out.h"
#include "tests/support/midi_file.h"

namespace {

namespace d = platform::mci::detail;

struct Sent {
    uint64_t frame;  // the frames rendered when it was sent
    uint32_t message;
};
std::vector<Sent> SENT;
uint64_t FRAMES = 0;
bool DEVICE_THERE = true;
int OPENS = 0, CLOSES = 0;

const platform::windows::MidiOut RECORDER{
    .open = [](std::string* why) {
        ++OPENS;
        if (!DEVICE_THERE) *why = "no device";
        return DEVICE_THERE;
    },
    .send = [](uint32_t m) { SENT.push_back({FRAMES, m}); },
    .close = [] { ++CLOSES; },
};

// Renders `frames` in chunks of 441 (10 ms at 44100 Hz); true once the song ended.
bool Render(uint64_t frames) {
    bool ended = false;
    for (uint64_t done = 0; done < frames && !ended; done += 441) {
        ended = d::RenderAdd(nullptr, 441);
        FRAMES += 441;
    }
    return ended;
}

std::vector<uint32_t> NoteMessages() {
    std::vector<uint32_t> out;
    for (const Sent& s : SENT)
        if ((s.message & 0xE0) == 0x80) out.push_back(s.message);
    return out;
}

class WindowsMidi : public ::testing::Test {
protected:
    void SetUp() override {
        SENT.clear();
        FRAMES = 0;
        DEVICE_THERE = true;
        OPENS = CLOSES = 0;
        platform::windows::SetMidiOutForTest(&RECORDER);
    }
    void TearDown() override { platform::windows::SetMidiOutForTest(nullptr); }
};

}  // namespace

TEST_F(WindowsMidi, MessagesLeaveOnTheSampleClockAndTheEndReleasesEverything) {
    std::string why;
    ASSERT_TRUE(d::PrepareSynth(44100, &why)) << why;
    ASSERT_TRUE(d::PrepareSynth(44100, &why));
    EXPECT_EQ(OPENS, 1) << "the device is opened once";
    // 960 ticks a second: C at 0 for 480 ticks, E at 480 for 480.
    const std::string song = miditest::MakeSong({{0, 480, 60}, {480, 480, 64}});
    ASSERT_TRUE(d::StartPlayer(song, 0, 0));
    EXPECT_EQ(d::TotalTicks(), 960);
    EXPECT_FALSE(Render(441));
    ASSERT_FALSE(SENT.empty());
    EXPECT_EQ(SENT[0].message, 0x00C0u) << "the piano first";
    EXPECT_EQ(NoteMessages(), (std::vector<uint32_t>{0x643C90}));
    SENT.clear();
    EXPECT_FALSE(Render(22050 - 441));  // to 0.5 s: C off, E on, at the chunk that reaches it
    EXPECT_EQ(NoteMessages(), (std::vector<uint32_t>{0x3C80, 0x644090}));
    for (const Sent& s : SENT) EXPECT_EQ(s.frame, 22050u - 441u) << std::hex << s.message;
    SENT.clear();
    EXPECT_TRUE(Render(44100)) << "the song ends at its last event, one second in";
    EXPECT_EQ(FRAMES, 44100u);
    // E off, then every channel's pedal up and notes off.
    ASSERT_EQ(SENT.size(), 1u + 32u);
    EXPECT_EQ(SENT[0].message, 0x4080u);
    EXPECT_EQ(SENT[32].message, 0xBFu | 123u << 8);
    EXPECT_FALSE(d::RenderAdd(nullptr, 441)) << "nothing plays after the end";
}

TEST_F(WindowsMidi, StopReturnsThePositionAndResumingResendsTheSetupNotTheNotes) {
    std::string why;
    ASSERT_TRUE(d::PrepareSynth(44100, &why));
    const std::string song = miditest::MakeSong({{0, 960, 60}, {960, 480, 64}}, false, 500000,
                                                {std::string{'\xB0', '\x07', '\x50'}});  // volume 80
    ASSERT_TRUE(d::StartPlayer(song, 0, 0));
    Render(22050);
    const int at = d::StopPlayer();
    EXPECT_NEAR(at, 480, 1);
    EXPECT_EQ(SENT.back().message, 0xBFu | 123u << 8) << "stopping releases the notes";
    SENT.clear();
    ASSERT_TRUE(d::StartPlayer(song, at, 0));
    // The piano and the volume again, the held C not.
    EXPECT_EQ(SENT.size(), 2u);
    EXPECT_EQ(SENT[1].message, 0x5007B0u);
    SENT.clear();
    Render(22050);  // to tick 960: C off, E on
    EXPECT_EQ(NoteMessages(), (std::vector<uint32_t>{0x3C80, 0x644090}));
    d::StopPlayer();
}

TEST_F(WindowsMidi, WithoutADeviceASongCannotStartAndSaysWhy) {
    DEVICE_THERE = false;
    std::string why;
    EXPECT_FALSE(d::PrepareSynth(44100, &why));
    EXPECT_EQ(why, "no device");
    EXPECT_FALSE(d::HasSynth());
    EXPECT_FALSE(d::StartPlayer(miditest::MakeSong({{0, 480, 60}}), 0, 0));
    EXPECT_TRUE(SENT.empty());
    EXPECT_EQ(d::StopPlayer(), 0);
}
