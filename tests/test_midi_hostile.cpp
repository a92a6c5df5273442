// Songs made to freeze the game: every note on one tick, millions of events,
// a tempo map of millions of entries. A mixer thread pulls output blocks as
// the sound card's callback does, so the synthesizer works under the device
// lock on its own thread, and the game thread's commands must never wait
// long for it, nor take long themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/sequencer.h"
#include "platform/system.h"
#include "support/harness.h"
#include "tests/support/midi_suite.h"
#include "tests/support/midi_file.h"

namespace mci = platform::mci;
using miditest::OpenCommand;
using miditest::Send;
using miditest::Vlq;
using miditest::WriteSong;

namespace {

constexpr double kBoundMs = 50;  // generous, for a loaded two-core machine
// Opening reads and checks the whole file on the game thread (up to the
// sequencer's 16 MiB) without the device lock: its own work, bounded by the
// file's size, and slow under the sanitizers on a loaded machine.
constexpr double kOpenBoundMs = 400;

double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The output's callback: 1024-frame blocks, one every few milliseconds.
class MixerThread {
public:
    MixerThread()
        : thread_([this] {
              while (!stop_) {
                  platform::audio::HeadlessMix(1024);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~MixerThread() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Be32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A format-0 song of one track holding `events` and its end.
std::string SongOf(const std::string& events, uint16_t division = 480) {
    const std::string track = events + std::string("\0\xFF\x2F\0", 4);
    return "MThd" + Be32(6) + std::string{0, 0, 0, 1, char(division >> 8), char(division)} + "MTrk" +
           Be32(uint32_t(track.size())) + track;
}

// `count` note-ons `gap` ticks apart (running status after the first), all
// released together at the end.
std::string Notes(uint32_t count, uint32_t gap) {
    std::string s;
    s.reserve(size_t(count) * 4 + 64);
    for (uint32_t i = 0; i < count; ++i) {
        Vlq(s, i ? gap : 0);
        if (!i) s += '\x90';
        s += char(36 + i % 60);
        s += '\x64';
    }
    Vlq(s, 480);
    s += std::string("\xB0\x7B\0", 3);  // all notes off
    return s;
}

// A tempo change on every tick.
std::string TempoMap(uint32_t count) {
    std::string s;
    s.reserve(size_t(count) * 7 + 16);
    for (uint32_t i = 0; i < count; ++i) {
        Vlq(s, i ? 1 : 0);
        s += std::string("\xFF\x51\x03\x07", 4);
        s += char(0xA1 ^ (i & 1));
        s += '\x20';
    }
    return s;
}

class MidiHostile : public ::testing::Test {
protected:
    void SetUp() override {
        oxtest::StartEngine(0);
        if (!platform::audio::HasDevice()) {
            ASSERT_EQ(platform::audio::CreateDevice(), 0);
        }
        Send("close midi");
    }
    void TearDown() override { Send("close midi"); }
};

struct Timings {
    uint32_t openCode = 0;
    double openMs = 0;     // the open command
    double longest = 0;    // the longest of every other call
};

// Opens and plays the song as oxMidi::Play does, then keeps asking its mode
// for a while as a game's frames would.
Timings TimeCommands(const std::string& path) {
    MixerThread mixer;
    Timings r;
    double longest = 0;
    auto timed = [&](const std::string& command) {
        char answer[32] = {};
        const auto t = std::chrono::steady_clock::now();
        const uint32_t rc = mci::SendString(command.c_str(), answer, sizeof answer);
        platform::Msg m;
        while (platform::PeekMessage(&m)) {
        }
        longest = std::max(longest, MsSince(t));
        return rc;
    };
    r.openCode = timed(OpenCommand(path));
    r.openMs = longest;
    longest = 0;
    timed("seek midi to start");
    timed("play midi notify");
    const auto start = std::chrono::steady_clock::now();
    while (MsSince(start) < 300) {
        timed("status midi mode");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    timed("close midi");
    r.longest = longest;
    return r;
}

struct Hostile {
    const char* name;
    std::string song;
    const char* why;  // what the refusal says
};
std::vector<Hostile> HostileSongs() {
    std::vector<Hostile> cases;
    cases.push_back({"50,000 notes on tick 0", SongOf(Notes(50000, 0)), "within 10 ms"});
    // A tick of a few nanoseconds: the notes are a tick apart and still all
    // fall into one block of the output.
    cases.push_back({"50,000 notes within two microseconds",
                     SongOf(std::string("\0\xFF\x51\x03\0\0\x01", 7) + Notes(50000, 1), 0x7FFF), "within 10 ms"});
    cases.push_back({"2 million notes, one a tick", SongOf(Notes(2000000, 1)), "more than 100000 events"});
    cases.push_back({"2.3 million tempo changes", SongOf(TempoMap(2300000)), "more than 100000 events"});
    return cases;
}

// The check is the sequencer's own, before any synthesizer: it holds for
// every backend.
TEST_F(MidiHostile, SongsThatWouldHoldTheAudioThreadAreRefusedAtOpen) {
    for (const Hostile& c : HostileSongs()) {
        EXPECT_EQ(Send(OpenCommand(WriteSong("midi_hostile.mid", c.song))), mci::MCIERR_INVALID_FILE) << c.name;
        Send("close midi");
    }
}

TEST_F(MidiHostile, NoCommandWaitsLongAndTheRefusalSaysWhy) {
    for (const Hostile& c : HostileSongs()) {
        const std::string path = WriteSong("midi_hostile.mid", c.song);
        ::testing::internal::CaptureStderr();
        const Timings t = TimeCommands(path);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_LT(t.openMs, kOpenBoundMs) << c.name;
        EXPECT_LT(t.longest, kBoundMs) << c.name << " (open answered " << t.openCode << ")";
        // The line names the file as the host does (Windows' separators there).
        EXPECT_NE(err.find(platform::HostPath(platform::EnginePathOf(path))), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
        std::printf("%s: open answered %u in %.1f ms, longest other call %.1f ms\n", c.name, t.openCode, t.openMs,
                    t.longest);
    }
}

// Dense and long songs short of the limits still open: a chord of every
// channel's setup and notes at once, a long song of many events.
TEST_F(MidiHostile, BigSongsShortOfTheLimitsStillOpen) {
    const std::string cases[] = {SongOf(Notes(990, 0)), SongOf(Notes(99990, 20))};
    for (const std::string& song : cases) {
        EXPECT_EQ(Send(OpenCommand(WriteSong("midi_big.mid", song))), 0u) << song.size() << " bytes";
        Send("close midi");
    }
}

}  // namespace
