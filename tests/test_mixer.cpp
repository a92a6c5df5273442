// The audio layer on the headless output: buffer creation, the wrapping lock,
// the play cursor, and what the mixer makes of volume, pan and frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/midi_synth.h"
#include "platform/faults.h"
#include "tests/support/midi_suite.h"
#include "tests/support/harness.h"

namespace audio = platform::audio;

namespace {

// The byte rate and block align are derived from the other arguments, so a format built here
// agrees with itself: Pcm(2, 16, 22050) gives an align of 4 and 88200 bytes a second. Nothing is
// range checked, which lets the tests ask for three channels or 24 bits. A test that needs a
// contradictory format changes one field afterwards.
audio::WaveFormat Pcm(int channels, int bits, uint32_t rate) {
    const uint16_t align = uint16_t(channels * bits / 8);
    return audio::WaveFormat{audio::kFormatPcm, uint16_t(channels), rate, rate * align, align, uint16_t(bits), 0};
}

// Each test gets a fresh device and so starts with no buffers. HeadlessMix then stands for time: n
// output frames move a 44100 Hz buffer on by n frames, which is what makes the exact cursors and
// samples below predictable.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        oxtest::ResetHeadless();
        // Releasing first drops a device and buffers left from before, so the one created next
        // starts empty.
        audio::ReleaseDevice();
        ASSERT_EQ(audio::CreateDevice(), audio::kOk);
        // The expected cursors and interpolated samples below are worked out for this rate and
        // would be wrong at another.
        ASSERT_EQ(audio::OutputRate(), 44100);
    }
    void TearDown() override {
        // One test registers a pointer to its own local counter, so the source has to be gone
        // before anything mixes again.
        audio::SetExtraSource(nullptr, nullptr);
        audio::ReleaseDevice();
    }

    // A buffer holding `bytes`, written through the lock.
    audio::Buffer Make(const audio::WaveFormat& f, const std::vector<uint8_t>& bytes) {
        audio::Buffer b = 0;
        EXPECT_EQ(audio::CreateBuffer(f, uint32_t(bytes.size()), &b), audio::kOk);
        void *p1, *p2;
        uint32_t n1, n2;
        // A lock from offset 0 over the whole size does not wrap, so all the bytes lie in the
        // first region and only p1 is filled. The second pair is still handed back to Unlock as it
        // was received.
        EXPECT_EQ(audio::Lock(b, 0, uint32_t(bytes.size()), &p1, &n1, &p2, &n2), audio::kOk);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(audio::Unlock(b, p1, n1, p2, n2), audio::kOk);
        return b;
    }
    // 16-bit stereo frames (l, r) as bytes.
    static std::vector<uint8_t> Stereo16(const std::vector<std::pair<int16_t, int16_t>>& frames) {
        std::vector<uint8_t> out;
        for (auto [l, r] : frames)
            for (int16_t s : {l, r}) {
                // Low byte first, as 16-bit PCM is stored: 1000 (0x03E8) becomes E8 03.
                out.push_back(uint8_t(s));
                out.push_back(uint8_t(uint16_t(s) >> 8));
            }
        return out;
    }
    // The left channel climbs by 7 a frame and the right falls by 5, so swapped channels or a
    // shift by one frame change the data. At 512 frames the last pair is 577 and -1555, far from
    // the limits of 16 bits.
    static std::vector<uint8_t> Ramp16Stereo(int frames) {
        std::vector<std::pair<int16_t, int16_t>> f;
        for (int i = 0; i < frames; ++i) f.push_back({int16_t(i * 7 - 3000), int16_t(-i * 5 + 1000)});
        return Stereo16(f);
    }
    // The position is in bytes, not frames. The odd starting value keeps a call that writes
    // nothing from passing for a cursor at 0.
    static uint32_t Cursor(audio::Buffer b) {
        uint32_t p = 0xDEAD;
        EXPECT_EQ(audio::GetCurrentPosition(b, &p), audio::kOk);
        return p;
    }
    // The result is a set of flags: 0 means stopped, and a looping buffer reports playing and
    // looping together.
    static uint32_t Status(audio::Buffer b) {
        uint32_t s = 0xDEAD;
        EXPECT_EQ(audio::GetStatus(b, &s), audio::kOk);
        return s;
    }
};

TEST_F(Mixer, BufferCreationAcceptsOnlyPlayablePcm) {
    struct Case {
        audio::WaveFormat format;
        uint32_t bytes;
        int32_t result;
    };
    // Each of these three starts as a valid format and has one field spoiled, so a refusal has one
    // possible cause. The align of 2 is wrong because two 16-bit channels take 4 bytes.
    audio::WaveFormat floatTag = Pcm(1, 16, 22050);
    floatTag.formatTag = 3;
    audio::WaveFormat badAlign = Pcm(2, 16, 22050);
    badAlign.blockAlign = 2;
    audio::WaveFormat noChannels = Pcm(1, 16, 22050);
    noChannels.channels = 0;
    // The rate limits are tried from both sides: 100 and 100000 Hz pass, 99 and 100001 do not. A
    // single frame is enough (4 bytes of 16-bit stereo, 1 byte of 8-bit mono), while 0 bytes and 3
    // bytes of a 4-byte frame are refused as a bad parameter. The 96 bytes given to three channels
    // and to 24 bits divide evenly into frames, so there the format alone is at fault.
    const Case cases[] = {
        {Pcm(1, 8, 11025), 100, audio::kOk},       {Pcm(2, 8, 8000), 100, audio::kOk},
        {Pcm(1, 16, 22050), 100, audio::kOk},      {Pcm(2, 16, 44100), 100, audio::kOk},
        {Pcm(2, 16, 100), 4, audio::kOk},          {Pcm(1, 8, 100000), 1, audio::kOk},
        {floatTag, 100, audio::kErrBadFormat},     {badAlign, 100, audio::kErrBadFormat},
        {noChannels, 100, audio::kErrBadFormat},   {Pcm(3, 16, 22050), 96, audio::kErrBadFormat},
        {Pcm(1, 24, 22050), 96, audio::kErrBadFormat}, {Pcm(1, 16, 99), 100, audio::kErrBadFormat},
        {Pcm(1, 16, 100001), 100, audio::kErrBadFormat}, {Pcm(2, 16, 22050), 0, audio::kErrInvalidParam},
        {Pcm(2, 16, 22050), 3, audio::kErrInvalidParam},
    };
    for (const Case& c : cases) {
        // Seeded with a nonzero value, so a refused creation must set the handle to 0 and not
        // merely leave it alone.
        audio::Buffer b = 77;
        EXPECT_EQ(audio::CreateBuffer(c.format, c.bytes, &b), c.result)
            << "tag " << c.format.formatTag << " ch " << c.format.channels << " bits " << c.format.bitsPerSample
            << " rate " << c.format.samplesPerSec << " bytes " << c.bytes;
        EXPECT_EQ(b != 0, c.result == audio::kOk);
        // This also runs with handle 0 after a refusal. The count after the loop then shows that
        // neither kind of case left a buffer behind.
        audio::ReleaseBuffer(b);
    }
    EXPECT_EQ(audio::BufferCount(), 0);
}

TEST_F(Mixer, LockWrapsIntoTwoRegionsAndUnlockWritesBoth) {
    audio::Buffer b = Make(Pcm(1, 8, 22050), std::vector<uint8_t>(100, 1));
    void *p1, *p2;
    uint32_t n1, n2;
    // Only 20 bytes remain from offset 80 to the end of the 100, so the other 20 of the 40 come
    // from the start of the buffer.
    ASSERT_EQ(audio::Lock(b, 80, 40, &p1, &n1, &p2, &n2), audio::kOk);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 20u);
    ASSERT_NE(p2, nullptr);
    // The regions show the current contents and are written back on unlock.
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 1);
    // Different fills tell the regions apart when the whole buffer is read back: 0xA0 belongs at
    // bytes 80 to 99, 0xB0 at 0 to 19, and the 1s between them must survive.
    std::memset(p1, 0xA0, n1);
    std::memset(p2, 0xB0, n2);
    // A second lock of the same buffer is refused while the first is open.
    void *q1, *q2;
    uint32_t m1, m2;
    EXPECT_EQ(audio::Lock(b, 0, 10, &q1, &m1, &q2, &m2), audio::kErrInvalidCall);
    ASSERT_EQ(audio::Unlock(b, p1, n1, p2, n2), audio::kOk);

    // This lock also proves that the unlock ended the first one, since a second lock was refused a
    // moment ago.
    ASSERT_EQ(audio::Lock(b, 0, 100, &p1, &n1, &p2, &n2), audio::kOk);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(p2, nullptr);
    const uint8_t* d = static_cast<uint8_t*>(p1);
    EXPECT_EQ(d[0], 0xB0);
    EXPECT_EQ(d[19], 0xB0);
    EXPECT_EQ(d[20], 1);
    EXPECT_EQ(d[79], 1);
    EXPECT_EQ(d[80], 0xA0);
    EXPECT_EQ(d[99], 0xA0);
    ASSERT_EQ(audio::Unlock(b, p1, n1, p2, n2), audio::kOk);

    // Ranges outside the buffer are refused.
    EXPECT_EQ(audio::Lock(b, 100, 1, &p1, &n1, &p2, &n2), audio::kErrInvalidParam);
    // A lock may wrap but not cover more than the whole buffer, so 101 bytes fail even from offset
    // 0.
    EXPECT_EQ(audio::Lock(b, 0, 101, &p1, &n1, &p2, &n2), audio::kErrInvalidParam);
    EXPECT_EQ(audio::Lock(b, 0, 0, &p1, &n1, &p2, &n2), audio::kErrInvalidParam);
}

TEST_F(Mixer, VolumeZeroGivesTheSamplesUnchangedAndMinus10000Silence) {
    const std::vector<uint8_t> data = Ramp16Stereo(512);
    audio::Buffer b = Make(Pcm(2, 16, 44100), data);
    ASSERT_EQ(audio::Play(b, 0), audio::kOk);
    std::vector<int16_t> out = audio::HeadlessMix(512);
    ASSERT_EQ(out.size(), 1024u);
    // The buffer has the output's own rate and layout, so no resampling or conversion comes
    // between and the bytes can be compared directly.
    EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);

    ASSERT_EQ(audio::SetVolume(b, audio::kVolumeSilent), audio::kOk);
    // The first mix used up all 512 frames, so the buffer has to be rewound and started again.
    ASSERT_EQ(audio::SetCurrentPosition(b, 0), audio::kOk);
    ASSERT_EQ(audio::Play(b, 0), audio::kOk);
    out = audio::HeadlessMix(256);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    // Silent, it still plays on.
    EXPECT_EQ(Cursor(b), 256u * 4);

    // -6 dB halves the amplitude (10^(-600/2000) = 0.501).
    ASSERT_EQ(audio::SetVolume(b, -600), audio::kOk);
    // 20000 * 0.5012 is about 10024. The tolerance of 2 leaves room for rounding in the gain.
    std::vector<uint8_t> loud = Stereo16(std::vector<std::pair<int16_t, int16_t>>(64, {20000, -20000}));
    audio::Buffer c = Make(Pcm(2, 16, 44100), loud);
    ASSERT_EQ(audio::SetVolume(c, -600), audio::kOk);
    // The first buffer may still be playing and is now audible at -6 dB, so it would add itself to
    // the sum measured here.
    audio::Stop(b);
    audio::Play(c, 0);
    out = audio::HeadlessMix(16);
    EXPECT_NEAR(out[0], 10024, 2);
    EXPECT_NEAR(out[1], -10024, 2);
    // Out of range is refused and changes nothing.
    EXPECT_EQ(audio::SetVolume(c, 1), audio::kErrInvalidParam);
    EXPECT_EQ(audio::SetVolume(c, -10001), audio::kErrInvalidParam);
    // Starting from 0 makes the -600 below come from the getter, which shows that neither refused
    // value was stored.
    int32_t v = 0;
    audio::GetVolume(c, &v);
    EXPECT_EQ(v, -600);
}

TEST_F(Mixer, PanAttenuatesTheOppositeChannel) {
    struct Case {
        int32_t pan;
        double left, right;  // expected gains
    };
    // Pan only turns down the side it moves away from; the other stays at full gain. It uses the
    // same hundredths of a decibel as volume: -600 leaves the left at 16000 and brings the right
    // to about 8019.
    const Case cases[] = {
        {0, 1.0, 1.0},   {-10000, 1.0, 0.0}, {10000, 0.0, 1.0}, {-600, 1.0, 0.501}, {600, 0.501, 1.0},
    };
    std::vector<uint8_t> data = Stereo16(std::vector<std::pair<int16_t, int16_t>>(64, {16000, 16000}));
    for (const Case& c : cases) {
        audio::Buffer b = Make(Pcm(2, 16, 44100), data);
        ASSERT_EQ(audio::SetPan(b, c.pan), audio::kOk);
        audio::Play(b, 0);
        std::vector<int16_t> out = audio::HeadlessMix(8);
        EXPECT_NEAR(out[6], 16000 * c.left, 20) << "pan " << c.pan;
        EXPECT_NEAR(out[7], 16000 * c.right, 20) << "pan " << c.pan;
        // The tolerance of 20 would let a faint remainder through, but a full pan must leave the
        // far channel at exactly zero.
        if (c.right == 0.0) {
            EXPECT_EQ(out[7], 0);
        }
        if (c.left == 0.0) {
            EXPECT_EQ(out[6], 0);
        }
        // The buffer has played only 8 of its 64 frames, so without the release it would be summed
        // into the next case.
        audio::ReleaseBuffer(b);
    }
    audio::Buffer b = Make(Pcm(2, 16, 44100), data);
    EXPECT_EQ(audio::SetPan(b, 10001), audio::kErrInvalidParam);
    EXPECT_EQ(audio::SetPan(b, -10001), audio::kErrInvalidParam);
}

TEST_F(Mixer, FrequencySetsHowFastTheCursorRuns) {
    // 4000 frames of 16-bit mono: the cursor after 1000 output frames.
    struct Case {
        uint32_t hertz;
        uint32_t frames;
    };
    // The cursor moves by hertz / 44100 frames for each output frame: at 88200 Hz, 1000 output
    // frames consume 2000. That is the fastest case and still well inside the 4000 frames, so no
    // cursor wraps.
    const Case cases[] = {{44100, 1000}, {88200, 2000}, {22050, 500}, {11025, 250}};
    for (const Case& c : cases) {
        audio::Buffer b = Make(Pcm(1, 16, 44100), std::vector<uint8_t>(8000, 0));
        ASSERT_EQ(audio::SetFrequency(b, c.hertz), audio::kOk);
        audio::Play(b, audio::kPlayLooping);
        audio::HeadlessMix(1000);
        // Two bytes a frame in 16-bit mono, as the cursor counts bytes.
        EXPECT_EQ(Cursor(b), c.frames * 2) << c.hertz << " Hz";
        audio::ReleaseBuffer(b);
    }
    audio::Buffer b = Make(Pcm(1, 16, 44100), std::vector<uint8_t>(8000, 0));
    EXPECT_EQ(audio::SetFrequency(b, 99), audio::kErrInvalidParam);
    EXPECT_EQ(audio::SetFrequency(b, 100001), audio::kErrInvalidParam);
    uint32_t hz = 0;
    audio::GetFrequency(b, &hz);
    EXPECT_EQ(hz, 44100u);
}

TEST_F(Mixer, HalfRateIsInterpolatedBetweenFrames) {
    std::vector<std::pair<int16_t, int16_t>> f;
    for (int i = 0; i < 8; ++i) f.push_back({int16_t(i * 1000), int16_t(-i * 1000)});
    // At 22050 Hz each output frame advances half a source frame, so odd outputs fall midway
    // between two frames: output 1 is (0 + 1000) / 2 = 500. Six outputs reach only position 2.5 of
    // the 8 frames, which keeps the buffer's end out of it.
    audio::Buffer b = Make(Pcm(2, 16, 22050), Stereo16(f));
    audio::Play(b, 0);
    std::vector<int16_t> out = audio::HeadlessMix(6);
    const int16_t left[] = {0, 500, 1000, 1500, 2000, 2500};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[2 * i], left[i]) << i;
        EXPECT_EQ(out[2 * i + 1], -left[i]) << i;
    }
}

TEST_F(Mixer, OneShotStopsAtItsEndAndLoopingWraps) {
    audio::Buffer once = Make(Pcm(1, 16, 44100), std::vector<uint8_t>(2000, 0x11));  // 1000 frames
    audio::Buffer loop = Make(Pcm(1, 16, 44100), std::vector<uint8_t>(2000, 0x11));
    audio::Play(once, 0);
    audio::Play(loop, audio::kPlayLooping);
    EXPECT_EQ(Status(once), audio::kStatusPlaying);
    EXPECT_EQ(Status(loop), audio::kStatusPlaying | audio::kStatusLooping);
    // Both buffers hold 1000 frames. After 1500 the one-shot has stopped with its cursor back at
    // 0, and the looping one is 500 frames into its second pass.
    std::vector<int16_t> out = audio::HeadlessMix(1500);
    EXPECT_EQ(Status(once), 0u);
    EXPECT_EQ(Cursor(once), 0u);
    EXPECT_EQ(Cursor(loop), 500u * 2);
    // Both sound for the first 1000 frames, then only the looping one.
    EXPECT_EQ(out[2 * 999], 2 * 0x1111);
    EXPECT_EQ(out[2 * 1000], 0x1111);
    // Stop keeps the cursor; a position past the end is refused.
    audio::Stop(loop);
    audio::HeadlessMix(100);
    EXPECT_EQ(Cursor(loop), 500u * 2);
    // 2000 is the buffer's size in bytes, one past the last valid offset.
    EXPECT_EQ(audio::SetCurrentPosition(loop, 2000), audio::kErrInvalidParam);
    EXPECT_EQ(audio::SetCurrentPosition(loop, 1001), audio::kOk);
    EXPECT_EQ(Cursor(loop), 1000u);  // rounded down to a frame
}

TEST_F(Mixer, ASumPastFullScaleIsLimitedUnderItNotClippedOrWrapped) {
    const std::vector<uint8_t> hot = Stereo16(std::vector<std::pair<int16_t, int16_t>>(32, {30000, -30000}));
    audio::Buffer a = Make(Pcm(2, 16, 44100), hot);
    audio::Buffer b = Make(Pcm(2, 16, 44100), hot);
    audio::Play(a, 0);
    audio::Play(b, 0);
    // The two buffers add up to 60000. Clipping would give 32767 and wrapping -5536, so 32000 can
    // only come from the limiter. It has to hold from the very first frame, with no overshoot
    // while the gain comes down.
    std::vector<int16_t> out = audio::HeadlessMix(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], 32000) << i;  // the limiter's ceiling, about -0.2 dBFS
        EXPECT_EQ(out[2 * i + 1], -32000) << i;
    }
}

TEST_F(Mixer, EightBitIsUnsignedAndMonoFeedsBothChannels) {
    audio::Buffer b = Make(Pcm(1, 8, 44100), {0x80, 0xFF, 0x00, 0xC0});
    audio::Play(b, 0);
    std::vector<int16_t> out = audio::HeadlessMix(4);
    // A sample becomes (byte - 128) * 256: 0xFF gives 32512, 0x00 gives -32768 and 0xC0 gives
    // 16384.
    const int16_t want[] = {0, 127 * 256, -128 * 256, 64 * 256};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], want[i]) << i;
        EXPECT_EQ(out[2 * i + 1], want[i]) << i;
    }
}

// Adds to what is already in the output rather than replacing it, over both interleaved channels.
// The constant is positive, so only the upper limit needs a guard. The user pointer must be an int
// that outlives the registration; it counts the calls.
void AddConstant(int16_t* out, int frames, void* user) {
    ++*static_cast<int*>(user);
    for (int i = 0; i < frames * 2; ++i) {
        int s = out[i] + 1000;
        out[i] = int16_t(s > 32767 ? 32767 : s);
    }
}

TEST_F(Mixer, ExtraSourceJoinsTheSumOfTheBuffers) {
    int calls = 0;
    audio::SetExtraSource(AddConstant, &calls);
    audio::Buffer b = Make(Pcm(2, 16, 44100), Stereo16(std::vector<std::pair<int16_t, int16_t>>(8, {20000, 5})));
    audio::Play(b, 0);
    std::vector<int16_t> out = audio::HeadlessMix(4);
    // One mix of 4 frames asks the source once for the whole block, not once a frame.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out[0], 21000);
    EXPECT_EQ(out[1], 1005);
}

// A song of loud piano chords, through the system's SoundFont: its limiter
// holds it about 1 dB under full scale. Eight full-scale effects on top of it
// must never reach the limits of 16 bits, and an effect alone, before and
// after, must come out sample for sample as it is.
TEST_F(Mixer, MusicAndEightFullScaleEffectsNeverReachTheRailsWhileALoneEffectKeepsItsSamples) {
    namespace mci = platform::mci;
    // A second of 16-bit stereo touching both limits: a square wave under noise.
    std::vector<std::pair<int16_t, int16_t>> frames;
    for (int i = 0; i < 44100; ++i) {
        // A multiplicative hash gives noise that is the same on every run, so a mismatch can be
        // reproduced. Its upper 16 bits cover the full range of a sample.
        const uint32_t h = uint32_t(i) * 2654435761u;
        const int16_t square = (i / 50) % 2 ? 32767 : -32768;
        frames.push_back({square, int16_t(h >> 16)});
    }
    const std::vector<uint8_t> loud = Stereo16(frames);
    // The same bytes seen as samples, so that a mismatch can be reported by index and value.
    const std::vector<int16_t> want(reinterpret_cast<const int16_t*>(loud.data()),
                                    reinterpret_cast<const int16_t*>(loud.data() + loud.size()));
    audio::Buffer lone = Make(Pcm(2, 16, 44100), loud);
    // The effect touches 32767 and -32768, both beyond the limiter's 32000 ceiling, and must still
    // pass unchanged: the ceiling counts only once a sum exceeds full scale. The check needs every
    // other source to be silent.
    auto expectLoneUnchanged = [&](const char* when) {
        audio::SetCurrentPosition(lone, 0);
        audio::Play(lone, 0);
        std::vector<int16_t> out;
        // 44 * 1024 is 45056 frames, just over the buffer's 44100. The surplus after its end is
        // cut off before the comparison.
        for (int p = 0; p < 44; ++p) {  // in the sdl callback's periods
            const std::vector<int16_t> part = audio::HeadlessMix(1024);
            out.insert(out.end(), part.begin(), part.end());
        }
        out.resize(want.size());
        const auto diff = std::mismatch(out.begin(), out.end(), want.begin());
        EXPECT_TRUE(diff.first == out.end()) << when << ": sample " << (diff.first - out.begin()) << " is "
                                             << *diff.first << ", not " << *diff.second;
    };
    expectLoneUnchanged("before the music");

    mci::detail::UseSystemSoundFonts();
    std::vector<miditest::Note> chords;
    // Eight chords of 16 keys each, four semitones apart from 36 to 96, shifted up by 0, 1 or 2 in
    // turn. Each note is released 10 ticks before the next chord, so no key is struck while still
    // held.
    for (uint32_t bar = 0; bar < 8; ++bar)
        for (int key = 36; key <= 96; key += 4) chords.push_back({bar * 480, 470, key + int(bar % 3)});
    const std::string song = miditest::WriteSong("mixer_test_chords.mid", miditest::MakeSong(chords));
    ASSERT_EQ(miditest::Send(miditest::OpenCommand(song)), 0u);
    ASSERT_EQ(miditest::Send("play midi"), 0u);
    const int musicPeak = miditest::PeakOf(44100 / 2);
    // A quiet song would make the overload below a test of the effects alone.
    EXPECT_GE(musicPeak, 26000) << "the song reaches its limiter";
    std::printf("music alone peaks at %d\n", musicPeak);

    std::vector<audio::Buffer> effects;
    for (int e = 0; e < 8; ++e) {
        std::vector<std::pair<int16_t, int16_t>> tone;
        for (int i = 0; i < 44100; ++i) {
            // Each tone reaches full scale by itself, at a different multiple of one frequency,
            // with the right channel inverted. Their sum therefore swings far past 16 bits in both
            // directions.
            const double v = std::sin(i * 0.03 * (e + 1)) * 32767.0;
            tone.push_back({int16_t(std::lrint(v)), int16_t(std::lrint(-v))});
        }
        effects.push_back(Make(Pcm(2, 16, 44100), Stereo16(tone)));
        audio::Play(effects.back(), audio::kPlayLooping);
    }
    int rails = 0, peak = 0;
    // 88 periods, about two seconds, so each looping one-second tone also passes its seam.
    for (int p = 0; p < 2 * 44; ++p)
        for (int16_t v : audio::HeadlessMix(1024)) {
            // Counts samples sitting exactly on either limit, which is where a clipped sum would
            // end up.
            rails += v == 32767 || v == -32768;
            peak = std::max(peak, std::abs(int(v)));
        }
    EXPECT_EQ(rails, 0);
    EXPECT_GE(peak, 31000);  // turned down to just under full scale, not muted
    miditest::Send("close midi");
    for (audio::Buffer b : effects) audio::Stop(b);
    // Without this pause the limiter would still be turning the output down and the lone effect
    // would come out quieter than its samples.
    audio::HeadlessMix(3 * 44100);  // the limiter's gain recovers
    expectLoneUnchanged("after the overload");
}

TEST_F(Mixer, DeviceFailureAndReleaseLeaveNothingBehind) {
    audio::Buffer b = Make(Pcm(2, 16, 44100), Ramp16Stereo(16));
    audio::Play(b, 0);
    audio::ReleaseDevice();
    EXPECT_EQ(audio::BufferCount(), 0);
    EXPECT_EQ(audio::OutputRate(), 0);
    // Releasing the device frees its buffers as well, so a handle kept from before must be
    // refused.
    EXPECT_EQ(audio::Play(b, 0), audio::kErrInvalidParam);
    // A nonzero seed again: the refused creation has to clear it.
    audio::Buffer c = 5;
    EXPECT_EQ(audio::CreateBuffer(Pcm(2, 16, 44100), 64, &c), audio::kErrInvalidCall);
    EXPECT_EQ(c, 0u);
    // Mixing without a device is allowed and yields silence.
    for (int16_t s : audio::HeadlessMix(8)) EXPECT_EQ(s, 0);

    // The fault is spent by one failure: the first creation below fails and the second succeeds.
    platform::faults::Set("sound.device", 1);
    EXPECT_EQ(audio::CreateDevice(), audio::kErrNoDriver);
    EXPECT_FALSE(audio::HasDevice());
    EXPECT_EQ(audio::CreateDevice(), audio::kOk);
}

TEST_F(Mixer, PrimaryFormatIsChecked) {
    EXPECT_EQ(audio::SetPrimaryFormat(Pcm(2, 16, 22050)), audio::kOk);
    EXPECT_EQ(audio::PrimaryFormat().samplesPerSec, 22050u);
    audio::WaveFormat bad = Pcm(2, 16, 22050);
    // Two 16-bit channels need an align of 4. The refused format must not replace the accepted
    // one, whose align is read back below.
    bad.blockAlign = 3;
    EXPECT_EQ(audio::SetPrimaryFormat(bad), audio::kErrBadFormat);
    EXPECT_EQ(audio::PrimaryFormat().blockAlign, 4);
}

// The voice loop mixes runs of frames a vector at a time; its sums and cursor
// must be the frame-at-a-time rule's, bit for bit, for every format and
// across the buffer's end: rates above and below the output's, buffers of
// one frame up, cursors anywhere, one-shots and loops, several periods on.
TEST(MixerRuns, GiveTheFrameAtATimeSumsAndCursorsExactly) {
    namespace detail = platform::audio::detail;
    // A fixed seed repeats the same trials on each run, so the trial number in a failure message
    // leads back to its case.
    std::mt19937 rng(29);
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    const int kRates[] = {44100, 48000, 22050, 8000};
    for (int trial = 0; trial < 2000; ++trial) {
        detail::Voice v{};
        v.format = Pcm(int(pick(1, 2)), pick(0, 1) ? 16 : 8, 44100);
        // Every seventh trial uses a buffer of 1 to 3 frames, which ends or wraps many times
        // within a single period.
        v.frames = trial % 7 == 0 ? pick(1, 3) : pick(1, 600);
        v.data.resize(size_t(v.frames) * v.format.blockAlign);
        for (uint8_t& byte : v.data) byte = uint8_t(pick(0, 255));
        // The position is fixed point: the frame in the upper 32 bits and the fraction in the
        // lower. Frame 5 and a half is 0x580000000. The frame is kept below v.frames so that the
        // voice starts inside its data.
        v.position = uint64_t(pick(0, v.frames - 1)) << 32 | pick(0, 0xFFFFFFFFu);
        v.playing = true;
        v.looping = pick(0, 1);
        v.volume = pick(0, 9) == 0 ? audio::kVolumeSilent : -int32_t(pick(0, 3000));
        v.pan = int32_t(pick(0, 6000)) - 3000;
        // A quarter of the trials roam the whole permitted range; the rest stay near the common
        // output rates.
        v.frequency = pick(0, 3) == 0 ? pick(100, 100000) : pick(20000, 50000);
        // The copy is taken before any mixing, so both routines start from the same voice and then
        // advance their own.
        detail::Voice ref = v;
        const int rate = kRates[trial % 4];
        std::vector<float> acc(2 * 1500), want;
        // The sums start out nonzero and fractional: a routine that overwrites instead of adding
        // is caught, and so is one that rounds differently.
        for (float& a : acc) a = float(int(pick(0, 2000)) - 1000) * 0.37f;
        want = acc;
        // Neither the voices nor the sums are reset between periods, so an error in position or
        // state carries on into the next. A period may also be 0 frames long.
        for (int period = 0; period < 3; ++period) {
            const int frames = int(pick(0, 1500));
            detail::MixVoice(v, acc.data(), frames, rate);
            detail::MixVoiceReference(ref, want.data(), frames, rate);
            // The whole array is compared, not just the frames mixed, so a write past the end of a
            // period shows as well.
            ASSERT_EQ(std::memcmp(acc.data(), want.data(), acc.size() * sizeof(float)), 0)
                << "trial " << trial << " period " << period << ": " << v.format.channels << " ch "
                << v.format.bitsPerSample << " bit, " << ref.frames << " frames at " << v.frequency << " Hz";
            ASSERT_EQ(v.position, ref.position) << "trial " << trial;
            ASSERT_EQ(v.playing, ref.playing) << "trial " << trial;
        }
    }
}

// An idle limiter rounds each sum to the nearest sample, ties to even, at
// every place of a period (the vector blocks and the tail alike).
TEST(MixerLimiter, IdleRoundsEverySumToNearestEven) {
    // Mostly halfway cases, where rounding to even differs from rounding away from zero: 0.5 gives
    // 0, 1.5 gives 2, -2.5 gives -2 and 32766.5 gives 32766. None lies outside 16 bits, so the
    // limiter has no reason to act.
    const float sums[] = {0.5f, 1.5f, -2.5f, 2.4999f, -0.5f, 32766.5f, 32767.0f, -32768.0f, -32767.5f, 7.5f, -7.5f};
    // Each round moves the run of special values one sample on through the 38 samples of 19 stereo
    // frames. 38 is not a multiple of 4 or 8, so a loop working in blocks of that size has a tail
    // to handle.
    for (int at = 0; at < 19; ++at) {
        std::vector<float> acc(38, 0.25f);
        // The 0.25 background rounds to 0, so a sample still at 99 was never written.
        std::vector<int16_t> out(38, 99);
        for (size_t k = 0; k < std::size(sums); ++k) acc[(at + k) % 38] = sums[k];
        platform::audio::detail::OutputLimiter limiter;
        limiter.Reset(44100);
        limiter.Apply(acc.data(), out.data(), 19);
        for (size_t i = 0; i < acc.size(); ++i) EXPECT_EQ(out[i], std::lrintf(acc[i])) << "at " << at << " sample " << i;
        // No reduction may have built up, or later sums would be scaled before they are rounded.
        EXPECT_EQ(limiter.dip, 0.0f);
    }
}

}  // namespace
