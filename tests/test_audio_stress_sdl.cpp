// The game thread against the real mixer thread (SDL's dummy audio driver,
// which keeps real time): sounds and songs are loaded, played, paused,
// streamed, echoed, stopped and released at random as fast as a busy game
// would, while the callback mixes them and renders the synthesizer; now and
// then the device is made anew or given up to the system sound player. Every
// cursor must stay inside its buffer, every call must succeed, songs must go
// on ending and restarting, and at the end nothing may be left over. Built
// with the thread sanitizer it shows any state the two threads share outside
// the device lock.
//
// OX_AUDIO_STRESS_SECONDS sets how long it runs (real time; 2 by default).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/core/shell_state.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/sequencer.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/midi_file.h"

namespace {

using namespace soundtest;

const bool kSdlChosen = oxtest::UseSdlDummyBackend();

uint32_t StressSeconds() {
    const char* env = std::getenv("OX_AUDIO_STRESS_SECONDS");
    const int s = env ? std::atoi(env) : 0;
    return s > 0 ? uint32_t(s) : 2;
}

// A small random source with a fixed seed, so a failing run can be repeated.
struct Random {
    uint32_t seed = 20261222;
    uint32_t operator()(uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    }
};

struct Live {
    int obj;
    int mix;     // buffers it was loaded with
    bool streamed;
};

// Bytes of an object's first buffer (its cursor must stay below it).
uint32_t BufferBytes(int obj) {
    const audio::Buffer b = oxSound::SOUND.objects[obj].mixes[0].buffer;
    void *p1, *p2;
    uint32_t n1, n2;
    // A whole-buffer lock fails past the end; the size is found by halving.
    uint32_t lo = 0, hi = 1u << 22;  // well above any buffer made here
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo + 1) / 2;
        if (audio::Lock(b, 0, mid, &p1, &n1, &p2, &n2) == audio::kOk) {
            audio::Unlock(b, p1, 0, p2, 0);
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

TEST(AudioStressSdl, GameThreadChurnsSoundsAndSongsWhileTheMixerRuns) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    oxtest::SetProgramDir(oxtest::ProgramDir());

    // The material: short sounds of every playable form, a pack of them with
    // a six-second entry to stream, and three short songs.
    const std::string dir = oxtest::ProgramDir() + "/stress/";
    fs::create_directories(dir);
    const std::vector<std::string> files = {"m8.wav", "m16.wav", "s16.wav", "s8.wav"};
    WriteAll(dir + "m8.wav", WaveImage(1, 11025, 8, Noise16(2000, 3)));
    WriteAll(dir + "m16.wav", WaveImage(1, 22050, 16, Noise16(8000, 4)));
    WriteAll(dir + "s16.wav", WaveImage(2, 44100, 16, Noise16(2 * 9000, 5)));
    WriteAll(dir + "s8.wav", WaveImage(2, 22050, 8, Noise16(3000, 6)));
    WriteAll(dir + "long.wav", WaveImage(1, 22050, 16, Noise16(6 * 22050, 7)));
    for (int i = 0; i < 3; ++i) {
        const std::string song = miditest::MakeSong({{0, 96u + 48u * i, 60 + i}, {96, 96, 67}}, i == 2);
        ASSERT_TRUE(miditest::WriteFile(oxtest::ProgramDir() + "/song" + std::to_string(i) + ".mid", song));
    }

    ASSERT_EQ(oxSound::Init(), 1) << "no output from SDL's dummy audio driver";
    oxSound::InitSlots();
    ASSERT_EQ(oxSound::Convert("stress.pak", "stress", 1), 1);
    oxSound::SetPack("stress.pak");
    oxMidi::Init();
    ox::SHELL.frame.delta = 0.016f;  // echoes advance by a frame of 16 ms per turn

    std::map<std::string, int> ops;
    std::vector<Live> live;
    Random rnd;
    int movingCursors = 0;
    std::map<int, uint32_t> lastPosition;  // looping objects' cursors
    const uint32_t seconds = StressSeconds();
    const uint32_t start = platform::TimeMs();
    uint32_t nextRestore = start + 700;
    uint32_t nextSong = start;

    auto load = [&]() {
        const uint32_t kind = rnd(10);
        Live l{-1, 1 + int(rnd(4)), false};
        if (kind < 4) {
            l.obj = oxSound::LoadObject(("stress\\" + files[rnd(uint32_t(files.size()))]).c_str(), l.mix);
            ++ops["load file"];
        } else if (kind < 8) {
            l.obj = oxSound::LoadPack(files[rnd(uint32_t(files.size()))].c_str(), l.mix);
            ++ops["load pack entry"];
        } else {
            l.obj = oxSound::LoadStream("LONG.WAV", int(rnd(6 * 44100)));
            l.mix = 1;
            l.streamed = true;
            ++ops["load stream"];
        }
        ASSERT_GE(l.obj, 0);
        live.push_back(l);
    };

    while (platform::TimeMs() - start < seconds * 1000) {
        while (live.size() < 6) {
            load();
            if (HasFatalFailure()) return;
        }
        for (int n = 0; n < 8; ++n) {
            Live& l = live[rnd(uint32_t(live.size()))];
            const int index = int(rnd(uint32_t(l.mix + 2))) - 2;  // -2 (echo start), -1, or a mix
            switch (rnd(10)) {
                case 0: oxSound::Play(l.obj, index); ++ops["play"]; break;
                case 1: oxSound::PlayLoop(l.obj, index); ++ops["play looping"]; break;
                case 2: oxSound::Pause(l.obj, index); ++ops["pause"]; break;
                case 3: oxSound::Stop(l.obj, index); ++ops["stop"]; break;
                case 4: oxSound::SetVolume(l.obj, -int(rnd(40)), index); ++ops["volume"]; break;
                case 5: oxSound::SetPan(l.obj, int(rnd(61)) - 30, index); ++ops["pan"]; break;
                case 6: oxSound::SetFrequency(l.obj, int(rnd(200)) - 100, index); ++ops["frequency"]; break;
                case 7:
                    if (l.streamed) {
                        EXPECT_EQ(oxSound::ResetStream(l.obj), 1);
                        ++ops["reset stream"];
                    }
                    break;
                case 8: {
                    const size_t k = size_t(&l - live.data());
                    oxSound::ReleaseObject(l.obj);
                    lastPosition.erase(l.obj);
                    live.erase(live.begin() + std::ptrdiff_t(k));
                    ++ops["release"];
                    load();
                    if (HasFatalFailure()) return;
                    break;
                }
                default: {
                    const uint32_t pos = oxSound::GetPosition(l.obj);
                    EXPECT_LT(pos, BufferBytes(l.obj)) << "object " << l.obj;
                    ++ops["cursor read"];
                    break;
                }
            }
        }
        // Once a frame, as a game calls them.
        for (const Live& l : live) {
            rnd(2) ? oxSound::Echo(l.obj, 50, 4, 3) : oxSound::EchoPan(l.obj, 30, 5, 2, 4);
            uint32_t status = 0;
            audio::GetStatus(oxSound::SOUND.objects[l.obj].mixes[0].buffer, &status);
            if (status & audio::kStatusLooping) {
                const uint32_t pos = oxSound::GetPosition(l.obj);
                auto it = lastPosition.find(l.obj);
                if (it != lastPosition.end() && it->second != pos) ++movingCursors;
                lastPosition[l.obj] = pos;
            }
        }
        ops["echo turn"] += int(live.size());
        EXPECT_EQ(oxSound::Streaming(), 1);
        ++ops["streaming"];
        platform::Msg m;
        while (platform::PeekMessage(&m)) {
            if (m.message != MM_MCINOTIFY) continue;
            WndProc(1, m.message, m.wParam, m.lParam);
            if (m.wParam == MCI_NOTIFY_SUCCESSFUL) ++ops["song ended"];
        }
        // A song changes a few times a second, so that most of them end (and
        // restart or close) on the audio thread before the next takes over.
        if (platform::TimeMs() >= nextSong) {
            if (rnd(4)) {
                const std::string song = "song" + std::to_string(rnd(3)) + ".mid";
                EXPECT_EQ(oxMidi::Play(song.c_str(), int(rnd(2))), 0u);
                ++ops["song play"];
            } else {
                rnd(2) ? oxMidi::Stop() : oxMidi::EndRepeat();
                ++ops["song stop or last pass"];
            }
            nextSong = platform::TimeMs() + 300 + rnd(600);
        }
        // Now and then the device is made anew under everything playing, or
        // given up for the system sound player's own output and then restored.
        if (platform::TimeMs() >= nextRestore) {
            if (ops["restore device"] > ops["system sound"]) {
                oxSound::PlaySystemSound("stress\\m8.wav");
                ++ops["system sound"];
            } else {
                oxSound::Restore();
                ++ops["restore device"];
            }
            ASSERT_EQ(oxSound::SOUND.on, 1);
            lastPosition.clear();
            nextRestore = platform::TimeMs() + 1000;
        }
        platform::SleepMs(2);
    }

    EXPECT_GT(movingCursors, 0) << "the mixer never moved a looping cursor";
    // Should a loaded machine have cut every song short, one more plays out.
    if (ops["song ended"] == 0) {
        ASSERT_EQ(oxMidi::Play("song0.mid", 0), 0u);
        for (uint32_t wait = platform::TimeMs(); ops["song ended"] == 0 && platform::TimeMs() - wait < 10000;) {
            platform::Msg m;
            while (platform::PeekMessage(&m))
                if (m.message == MM_MCINOTIFY && m.wParam == MCI_NOTIFY_SUCCESSFUL) ++ops["song ended"];
            platform::SleepMs(5);
        }
    }
    for (const auto& [what, count] : ops) std::printf("  %-24s %d\n", what.c_str(), count);
    std::printf("  %-24s %d\n", "cursor moves seen", movingCursors);
    EXPECT_GT(ops["song ended"], 0) << "no song ever reached its end";
    oxMidi::Stop();
    for (const Live& l : live) oxSound::ReleaseObject(l.obj);
    for (int i = 0; i < oxSound::kObjectCount; ++i) EXPECT_EQ(oxSound::SOUND.objects[i].inUse, 0) << i;
    EXPECT_EQ(audio::BufferCount(), 0);
    oxSound::InitSlots();
    oxSound::Release();
    EXPECT_FALSE(audio::HasDevice());
}

}  // namespace
