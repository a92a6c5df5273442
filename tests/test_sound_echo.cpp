// Echoes: started by an in-turn play with index -2, driven once per frame by
// Echo and EchoPan with the frame's time.
#include <cstdlib>

#include "engine/core/shell_state.h"
#include "tests/support/sound_fixture.h"

namespace {

using namespace soundtest;

class Echo : public SoundFixture {
protected:
    // A 0.1-second 16-bit mono tone at 22050 Hz, loaded with `mix` buffers.
    int Load(int mix) {
        WriteAll(dir + "tone.wav", WaveImage(1, 22050, 16, Noise16(2205)));
        return oxSound::LoadObject((rel + "/tone.wav").c_str(), mix);
    }
    static void Frame(float seconds) { ox::SHELL.frame.delta = seconds; }
    static int32_t SentVolume(int obj, int mix) {
        int32_t v = 1;
        audio::GetVolume(Obj(obj).mixes[mix].buffer, &v);
        return v;
    }
};

TEST_F(Echo, OneMixIgnoresIt) {
    const int obj = Load(1);
    oxSound::Play(obj, -2);
    EXPECT_EQ(Status(obj), audio::kStatusPlaying);
    EXPECT_EQ(Obj(obj).echoCounter, -1);
    audio::HeadlessMix(5000);  // past its end (0.1 s is 4410 output frames)
    ASSERT_EQ(Status(obj), 0u);
    Frame(0.5f);
    oxSound::Echo(obj, 0, 5, 10);
    oxSound::EchoPan(obj, 0, 5, 10, 1);
    EXPECT_EQ(Status(obj), 0u);
    EXPECT_EQ(Obj(obj).mixes[0].volume, 0);
    EXPECT_EQ(Obj(obj).mixes[0].pan, 0);
}

TEST_F(Echo, IntervalZeroFiresEveryCallQuieterEachTime) {
    const int obj = Load(3);
    Frame(0.016f);
    oxSound::Play(obj, -2);  // the full-volume first sounding on mix 0
    EXPECT_EQ(Obj(obj).echoCounter, 1);
    struct Fired {
        int mix, volume, counterAfter;
    };
    for (Fired f : {Fired{1, -1000, 2}, Fired{2, -2000, 3}, Fired{0, -3000, 0}}) {
        oxSound::Echo(obj, 0, 3, 10);
        EXPECT_EQ(Obj(obj).mixes[f.mix].volume, f.volume) << f.mix;
        EXPECT_EQ(SentVolume(obj, f.mix), f.volume) << f.mix;
        EXPECT_EQ(Status(obj, f.mix), audio::kStatusPlaying) << f.mix;
        EXPECT_EQ(Obj(obj).echoCounter, f.counterAfter) << f.mix;
    }
    // Over after count echoes: nothing more moves.
    oxSound::Echo(obj, 0, 3, 10);
    EXPECT_EQ(Obj(obj).currentMix, 1);
    EXPECT_EQ(Obj(obj).mixes[1].volume, -1000);

    // A step large enough stops at -100 dB; Stop with a negative index ends a running echo.
    oxSound::Play(obj, -2);
    oxSound::Echo(obj, 0, 9, 150);
    EXPECT_EQ(Obj(obj).mixes[2].volume, -10000);
    oxSound::Stop(obj, -1);
    EXPECT_EQ(Obj(obj).echoCounter, 0);
    oxSound::Echo(obj, 0, 9, 10);
    EXPECT_EQ(Status(obj, 0), 0u);
}

TEST_F(Echo, FiresOnceTheFrameTimesReachTheInterval) {
    const int obj = Load(2);
    oxSound::PlayLoop(obj, -2);
    Frame(0.03f);
    for (int call = 1; call <= 3; ++call) {  // 30, 60, 90 ms
        oxSound::Echo(obj, 100, 2, 6);
        EXPECT_EQ(Obj(obj).echoCounter, 1) << call;
    }
    oxSound::Echo(obj, 100, 2, 6);  // 120 ms: fires, and the time starts again
    EXPECT_EQ(Obj(obj).echoCounter, 2);
    EXPECT_EQ(Obj(obj).mixes[1].volume, -600);
    EXPECT_EQ(Status(obj, 1), audio::kStatusPlaying | audio::kStatusLooping);  // played as it was started
    EXPECT_EQ(Obj(obj).loopFlag, 1);
    EXPECT_FLOAT_EQ(Obj(obj).echo.elapsed, 0.0f);
    oxSound::Echo(obj, 100, 2, 6);
    EXPECT_EQ(Obj(obj).echoCounter, 2);
}

TEST_F(Echo, CountZeroFreezesUntilALaterCallAllowsMore) {
    const int obj = Load(2);
    Frame(1.0f);
    oxSound::Play(obj, -2);
    for (int i = 0; i < 3; ++i) oxSound::Echo(obj, 0, 0, 10);
    EXPECT_EQ(Obj(obj).echoCounter, 1);
    EXPECT_EQ(Obj(obj).mixes[1].volume, 0);
    EXPECT_EQ(Status(obj, 1), 0u);
    EXPECT_FLOAT_EQ(Obj(obj).echo.elapsed, 0.0f);  // frozen: no time gathered either
    oxSound::Echo(obj, 0, 1, 10);
    EXPECT_EQ(Obj(obj).mixes[1].volume, -1000);
    EXPECT_EQ(Obj(obj).echoCounter, 0);
}

TEST_F(Echo, StartResetsEveryMixAndPicksTheSweepDirectionFromTheGenerator) {
    const int obj = Load(3);
    for (int m = 0; m < 3; ++m) {
        oxSound::SetVolume(obj, -20 - m, m);
        oxSound::SetPan(obj, 10 + m, m);
        oxSound::SetFrequency(obj, -50 - m, m);
    }
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::srand(seed);
        const int want = (std::rand() % 2) * 2 - 1;
        std::srand(seed);
        oxSound::Play(obj, -2);
        EXPECT_EQ(Obj(obj).echo.panDirection, want) << seed;
    }
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(Obj(obj).mixes[m].volume, 0) << m;
        EXPECT_EQ(Obj(obj).mixes[m].pan, 0) << m;
        EXPECT_EQ(Obj(obj).mixes[m].frequency, 22050u) << m;
        EXPECT_EQ(SentVolume(obj, m), 0) << m;
        uint32_t hz = 0;
        audio::GetFrequency(Obj(obj).mixes[m].buffer, &hz);
        EXPECT_EQ(hz, 22050u) << m;
    }
    EXPECT_EQ(Obj(obj).echo.playKind, 0);
    EXPECT_FLOAT_EQ(Obj(obj).echo.panPosition, 0.0f);
}

TEST_F(Echo, EchoPanClampsAtThirtyAndReverses) {
    const int obj = Load(3);
    oxSound::Play(obj, -2);
    oxSound::SOUND.objects[obj].echo.panDirection = 1;
    struct Call {
        float delta;
        int speed;
        int mix;          // the mix the echo plays
        int pan;          // hundredths of a dB stored on it
        int direction;    // afterwards
    };
    const Call calls[] = {
        {0.1f, 10, 1, 3000, -1},    // 0 + 100 dB: held at 30, turned round
        {0.1f, 10, 2, -3000, 1},    // 30 - 100: held at -30, turned again
        {0.1f, 1, 0, -2000, 1},     // -30 + 10
        {0.055f, 1, 1, -1400, 1},   // -20 + 5.5 = -14.5, cut toward zero
    };
    for (const Call& c : calls) {
        Frame(c.delta);
        oxSound::EchoPan(obj, 0, 10, 3, c.speed);
        EXPECT_EQ(Obj(obj).mixes[c.mix].pan, c.pan) << c.mix;
        EXPECT_EQ(Obj(obj).echo.panDirection, c.direction) << c.mix;
        EXPECT_EQ(Status(obj, c.mix), audio::kStatusPlaying) << c.mix;
    }
    EXPECT_EQ(Obj(obj).mixes[1].volume, -1200);  // the fourth echo: -4 × 3 dB
}

}  // namespace
