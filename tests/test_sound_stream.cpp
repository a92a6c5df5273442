// Streamed playback on the headless backend: the mix is advanced in steps of
// a frame (60 per second) or of 200 ms (5 per second) with Streaming called
// before each step, and what comes out is compared sample for sample with
// what the entry's data says must sound.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/sound/sound_messages.h"
#include "engine/sound/sound_pack.h"
#include "tests/support/sound_fixture.h"

namespace {

using namespace soundtest;


constexpr uint32_t kSecond = 176400;  // bytes of 44.1 kHz 16-bit stereo
constexpr int kFrameStep = 735;       // output frames of one frame at 60 per second
constexpr int kSlowStep = 8820;       // 200 ms

class Stream : public SoundFixture {
protected:
    // Writes `name` as 44.1 kHz 16-bit stereo (or 8-bit mono) of `bytes`
    // bytes and converts the folder into the pack, which becomes the current
    // one. Returns the data.
    Bytes MakeEntry(const std::string& name, uint32_t bytes, uint32_t seed = 1, uint16_t bits = 16) {
        Bytes data = Noise16((bytes + 1) / 2, seed);
        data.resize(bytes);
        WriteAll(dir + name, bits == 8 ? WaveImage(1, 44100, 8, data) : WaveImage(2, 44100, 16, data));
        return PackFolder(data);
    }
    // Converts the folder into the pack, which becomes the current one.
    Bytes PackFolder(const Bytes& data) {
        EXPECT_EQ(oxSound::Convert(packName().c_str(), rel.c_str(), 1), 1);
        oxSound::SetPack(packName().c_str());
        return data;
    }
    std::string packName() const { return rel + "/stream.pak"; }

    // Calls Streaming, then mixes `step` frames, until `frames` frames are
    // out or the buffer has stopped; the output as bytes.
    static Bytes Drive(int obj, size_t frames, int step, size_t* stoppedAt = nullptr) {
        Bytes out;
        while (out.size() < frames * 4) {
            EXPECT_EQ(oxSound::Streaming(), 1);
            if (stoppedAt && Status(obj) == 0) {
                *stoppedAt = out.size() / 4;
                break;
            }
            const std::vector<int16_t> s = audio::HeadlessMix(step);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
            out.insert(out.end(), p, p + s.size() * 2);
        }
        return out;
    }
    // The data once, then its part from `loop` repeated, `bytes` bytes in all.
    static Bytes Looped(const Bytes& data, uint32_t loop, size_t bytes) {
        Bytes out(data.begin(), data.begin() + std::ptrdiff_t(std::min(bytes, data.size())));
        while (out.size() < bytes) {
            const size_t n = std::min(bytes - out.size(), data.size() - loop);
            out.insert(out.end(), data.begin() + loop, data.begin() + std::ptrdiff_t(loop + n));
        }
        return out;
    }
    // What the mixer makes of 8-bit mono bytes: 16-bit stereo.
    static Bytes Heard8(const Bytes& data) {
        Bytes out;
        for (uint8_t b : data) {
            const uint16_t v = uint16_t((b - 128) * 256);
            out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 8)});
        }
        return out;
    }
    // 16-bit mono samples as the mixer plays them: each on both channels.
    static Bytes Stereo(const Bytes& mono) {
        Bytes out;
        for (size_t i = 0; i + 1 < mono.size(); i += 2) out.insert(out.end(), {mono[i], mono[i + 1], mono[i], mono[i + 1]});
        return out;
    }
    // Byte offset of the first difference, or -1.
    static long long FirstDifference(const Bytes& a, const Bytes& b) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return (long long)i;
        return a.size() == b.size() ? -1 : (long long)n;
    }
};

TEST_F(Stream, EntriesShorterThanFiveSecondsLoadAsPlainObjects) {
    // 8 kHz 8-bit mono: 8000 bytes a second.
    struct Case {
        uint32_t bytes;
        bool streamed;
    };
    for (Case c : {Case{39200, false}, Case{40000, true}}) {
        Bytes data(c.bytes);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 251);
        WriteAll(dir + "e.wav", WaveImage(1, 8000, 8, data));
        ASSERT_EQ(oxSound::Convert(packName().c_str(), rel.c_str(), 1), 1);
        oxSound::SetPack(packName().c_str());
        const int obj = oxSound::LoadStream("E.WAV", 0);
        ASSERT_GE(obj, 0) << LastBox();
        EXPECT_EQ(Obj(obj).packFlag, 1);
        EXPECT_EQ(Obj(obj).mixCount, 1);
        EXPECT_EQ(Obj(obj).echoCounter, -1);
        EXPECT_EQ(Obj(obj).mixes[1].buffer, 0u);
        EXPECT_EQ(Obj(obj).stream.dataSize, c.streamed ? c.bytes : 0u) << c.bytes;
        const uint32_t held = c.streamed ? 16000 : c.bytes;  // two seconds of the ring, or all
        EXPECT_EQ(BufferRange(Obj(obj).mixes[0].buffer, 0, held), Bytes(data.begin(), data.begin() + held));
        if (!c.streamed) {
            oxSound::Play(obj, -1);
            EXPECT_EQ(Status(obj), audio::kStatusPlaying);  // once, not as a ring
            EXPECT_EQ(oxSound::Streaming(), 1);
            EXPECT_EQ(BufferRange(Obj(obj).mixes[0].buffer, 0, c.bytes), data);
        }
        oxSound::ReleaseObject(obj);
    }
}

TEST_F(Stream, TheFirstStreamingAfterAPlayRefillsTheSecondHalf) {
    const Bytes data = MakeEntry("long.wav", 6 * kSecond);
    const int obj = oxSound::LoadStream("long.wav", 0);
    ASSERT_GE(obj, 0) << LastBox();
    const oxSound::StreamRecord& s = Obj(obj).stream;
    const audio::Buffer ring = Obj(obj).mixes[0].buffer;
    EXPECT_EQ(s.halfSize, 2 * kSecond);
    EXPECT_EQ(s.bufferSize, 4 * kSecond);
    EXPECT_EQ(s.boundary, 0u);
    EXPECT_EQ(s.writePosition, 2 * kSecond);
    EXPECT_EQ(s.consumed, 2 * kSecond);
    EXPECT_EQ(s.wrapMark, 0xFFFFFFFFu);
    EXPECT_EQ(BufferRange(ring, 0, 2 * kSecond), Bytes(data.begin(), data.begin() + 2 * kSecond));

    for (int round = 0; round < 2; ++round) {  // the second after a rewind by a new play
        oxSound::PlayLoop(obj, -1);
        EXPECT_EQ(Status(obj), audio::kStatusPlaying | audio::kStatusLooping);
        EXPECT_EQ(s.consumed, 2 * kSecond) << round;
        EXPECT_EQ(oxSound::Streaming(), 1);
        EXPECT_EQ(s.boundary, 2 * kSecond) << round;
        EXPECT_EQ(s.writePosition, 0u) << round;
        EXPECT_EQ(s.consumed, 4 * kSecond) << round;
        EXPECT_EQ(BufferRange(ring, 2 * kSecond, 2 * kSecond),
                  Bytes(data.begin() + 2 * kSecond, data.begin() + 4 * kSecond));
        EXPECT_EQ(oxSound::Streaming(), 1);  // nothing more is due yet
        EXPECT_EQ(s.consumed, 4 * kSecond) << round;
        audio::HeadlessMix(44100 * 3);
    }
}

TEST_F(Stream, LoopingStreamsRepeatFromTheirLoopOffsetWithoutAGap) {
    struct Case {
        const char* what;
        uint32_t bytes;  // of the entry
        int loop;        // argument to LoadStream
        uint32_t from;   // byte of the data repeats start at
        int step;
    };
    const Case cases[] = {
        {"loop 0, 60 calls a second", 6 * kSecond, 0, 0, kFrameStep},
        {"loop 0, 5 calls a second", 6 * kSecond, 0, 0, kSlowStep},
        {"two seconds skipped", 6 * kSecond, int(2 * kSecond), 2 * kSecond, kFrameStep},
        {"two seconds skipped, 5 calls a second", 6 * kSecond, int(2 * kSecond), 2 * kSecond, kSlowStep},
        {"loop inside a frame goes to its start", 6 * kSecond, int(2 * kSecond + 3), 2 * kSecond, kSlowStep},
        {"loop in the last half second", 6 * kSecond, int(5 * kSecond + kSecond / 2), 5 * kSecond + kSecond / 2,
         kSlowStep},
        {"loop past the data means the start", 6 * kSecond, int(6 * kSecond), 0, kSlowStep},
        {"negative loop means the start", 6 * kSecond, -4, 0, kFrameStep},
        // 5.5 s and three frames: the last two pieces split a tail that is no
        // whole number of frames when halved; the bytes must stay in order.
        {"odd tail", 5 * kSecond + kSecond / 2 + 12, 0, 0, kFrameStep},
        {"odd tail, 5 calls a second", 5 * kSecond + kSecond / 2 + 12, int(kSecond), kSecond, kSlowStep},
        // A loop within one call's worth of data from the end: each piece
        // that reaches the end goes on from the loop offset until it is full.
        {"loop 1000 bytes from the end, 60 calls a second", 6 * kSecond, int(6 * kSecond - 1000), 6 * kSecond - 1000,
         kFrameStep},
        {"loop one frame from the end, 60 calls a second", 6 * kSecond, int(6 * kSecond - 4), 6 * kSecond - 4,
         kFrameStep},
        {"loop 2000 bytes from the end, 30 calls a second", 6 * kSecond, int(6 * kSecond - 2000), 6 * kSecond - 2000,
         kFrameStep * 2},
        {"loop 10000 bytes from the end, 10 calls a second", 6 * kSecond, int(6 * kSecond - 10000),
         6 * kSecond - 10000, kSlowStep / 2},
        {"loop 1000 bytes from the end, 5 calls a second", 6 * kSecond, int(6 * kSecond - 1000), 6 * kSecond - 1000,
         kSlowStep},
        {"loop 35000 bytes from the end of an odd tail, 5 calls a second", 5 * kSecond + kSecond / 2 + 12,
         int(5 * kSecond + kSecond / 2 + 12 - 35000), 5 * kSecond + kSecond / 2 + 12 - 35000, kSlowStep},
    };
    for (const Case& c : cases) {
        const Bytes data = MakeEntry("loop.wav", c.bytes, c.bytes + uint32_t(c.loop));
        const int obj = oxSound::LoadStream("loop.wav", c.loop);
        ASSERT_GE(obj, 0) << LastBox();
        EXPECT_EQ(Obj(obj).stream.loopOffset - Obj(obj).stream.startOffset, c.from) << c.what;
        oxSound::PlayLoop(obj, -1);
        const size_t frames = size_t(c.bytes) / 4 * 5 / 2;  // two and a half passes
        const Bytes out = Drive(obj, frames, c.step);
        const Bytes want = Looped(data, c.from, out.size());
        EXPECT_EQ(FirstDifference(out, want), -1) << c.what;
        EXPECT_EQ(Status(obj), audio::kStatusPlaying | audio::kStatusLooping) << c.what;
        oxSound::ReleaseObject(obj);
    }
}

TEST_F(Stream, AOneShotStreamEndsWithSilenceAndNeverSoundsItsLoopData) {
    struct Case {
        uint32_t bytes;
        uint32_t loop;
        int step;
        uint16_t bits;  // 16-bit stereo, or 8-bit mono, whose silence is 0x80
    };
    // Sizes that are no whole number of calls' worth of data: the cursor
    // enters the silent piece between two calls, and what it plays there is heard.
    const uint32_t bytes = 6 * kSecond, odd = 6 * kSecond + 1004, odd8 = 6 * 44100 + 333;
    for (Case c : {Case{bytes, 0, kFrameStep, 16}, Case{bytes, 0, kSlowStep, 16}, Case{bytes, 2 * kSecond, kFrameStep, 16},
                   Case{bytes, 5 * kSecond + kSecond / 2, kSlowStep, 16},
                   Case{bytes, 5 * kSecond + kSecond / 2, kFrameStep, 16}, Case{odd, 0, kSlowStep, 16},
                   Case{odd, odd - 1004, kSlowStep, 16}, Case{odd8, 0, kFrameStep, 8}, Case{odd8, 0, kSlowStep, 8},
                   Case{odd8, odd8 - 1001, kSlowStep, 8}}) {
        const Bytes data = MakeEntry("once.wav", c.bytes, c.loop + 1, c.bits);
        const Bytes heard = c.bits == 8 ? Heard8(data) : data;
        const int obj = oxSound::LoadStream("once.wav", int(c.loop));
        ASSERT_GE(obj, 0) << LastBox();
        oxSound::Play(obj, -1);
        EXPECT_EQ(Obj(obj).loopFlag, 0);
        size_t stoppedAt = 0;
        const Bytes out = Drive(obj, heard.size() / 4 * 2, c.step, &stoppedAt);
        const std::string what = "loop " + std::to_string(c.loop) + " step " + std::to_string(c.step) + " " +
                                 std::to_string(c.bits) + "-bit";
        ASSERT_NE(stoppedAt, 0u) << "still playing, " << what;
        // All of the data, then silence until it stops, at most a piece after the end.
        ASSERT_GE(out.size(), heard.size()) << what;
        EXPECT_EQ(FirstDifference(Bytes(out.begin(), out.begin() + heard.size()), heard), -1) << what;
        const auto loud = std::find_if(out.begin() + heard.size(), out.end(), [](uint8_t b) { return b != 0; });
        EXPECT_TRUE(loud == out.end()) << what << ": sound at byte " << (loud - out.begin()) << " of the output, the data ending at "
                                       << heard.size();
        EXPECT_LE(stoppedAt, heard.size() / 4 + 2 * 44100) << what;
        EXPECT_EQ(oxSound::GetPosition(obj), 0u);  // stopped and rewound
        // Nothing further happens for a stopped stream.
        EXPECT_EQ(oxSound::Streaming(), 1);
        EXPECT_EQ(Status(obj), 0u);
        oxSound::ReleaseObject(obj);
    }
}

// Mono 44.1 kHz samples of a wide or float encoding that probe the rounding
// to 16 bits: exact halves of a 16-bit step, values just under them, random
// ones and the extremes, for either sign.
Bytes ProbeSamples(uint16_t tag, uint16_t bits, size_t count) {
    Bytes b;
    auto put = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    for (size_t i = 0; i < count; ++i) {
        uint32_t h = uint32_t(i + 7) * 2654435761u;
        h ^= h >> 13;
        const int64_t step = int64_t(int16_t(h >> 16));  // a 16-bit value
        const int kind = int(i % 5);
        if (tag == 1) {
            const int shift = bits - 16;  // bits below a 16-bit step
            const int64_t half = int64_t(1) << (shift - 1);
            const int64_t top = (int64_t(1) << (bits - 1)) - 1;
            int64_t v = step * (int64_t(1) << shift);
            if (kind == 0) v += half;                       // a tie
            else if (kind == 1) v += half - 1;              // just under one
            else if (kind == 2) v += int64_t(h & ((uint32_t(1) << shift) - 1));
            else v = (h & 1) ? top - int64_t(h % 300) : -top - 1 + int64_t(h % 300);
            put(uint64_t(v), bits / 8);
        } else {
            double v = (double(step) + 0.5) / 32768.0;      // a tie
            if (kind == 1) v = (double(step) * 65536 + 32768 - 0.5) / 2147483648.0;  // under one, in 32-bit steps
            else if (kind == 2) v = (double(h) / 4294967296.0 - 0.5) * 2.4;  // past ±1 too
            else if (kind == 3) v = (h & 1) ? 1.0 - double(h % 7) / 65536 : -1.0 + double(h % 7) / 65536;
            else if (kind == 4) v = (double(step) - 0.5) / 32768.0;
            if (bits == 32) put(std::bit_cast<uint32_t>(float(v)), 4);
            else put(std::bit_cast<uint64_t>(v), 8);
        }
    }
    return b;
}

TEST_F(Stream, WideAndFloatEntriesAreStoredAsTheyAreAndPlayAsSoxReadsThem) {
    struct Case {
        const char* what;
        uint16_t tag, bits;
        bool extensible;  // as sox writes wide samples
    };
    const Case cases[] = {
        {"24-bit integer, extensible", 1, 24, true},
        {"32-bit integer", 1, 32, false},
        {"32-bit float", 3, 32, false},
        {"64-bit float, extensible", 3, 64, true},
    };
    constexpr size_t kSamples = 6 * 44100;  // long enough to be streamed
    for (const Case& c : cases) {
        const uint16_t align = c.bits / 8;
        Bytes record;
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) record.push_back(uint8_t(v >> (8 * i)));
        };
        put(c.extensible ? 0xFFFE : c.tag, 2);
        put(1, 2);
        put(44100, 4);
        put(44100 * align, 4);
        put(align, 2);
        put(c.bits, 2);
        if (c.extensible) {
            put(22, 2);
            put(c.bits, 2);
            put(4, 4);  // front centre
            put(c.tag, 4);
            record.insert(record.end(), {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
        } else if (c.tag != 1) {
            put(0, 2);
        }
        const Bytes data = ProbeSamples(c.tag, c.bits, kSamples);
        Bytes body = {'W', 'A', 'V', 'E'};
        for (const Bytes& chunk : {Chunk("fmt ", record), Chunk("data", data)})
            body.insert(body.end(), chunk.begin(), chunk.end());
        const Bytes image = Chunk("RIFF", body);
        WriteAll(dir + "wide.wav", image);
        PackFolder(data);
        const Bytes ref = RawOf("wide.wav", "-D -b 16 -e signed-integer");  // undithered
        ASSERT_EQ(ref.size(), kSamples * 2) << c.what;

        // The pack holds the file's own record (plain PCM's with its extra
        // size of 0 added, as every entry's record has one) and samples.
        Bytes stored = record;
        if (record.size() == 16) stored.insert(stored.end(), {0, 0});
        oxSound::pack::Entry e;
        {
            oxSound::pack::File f(dir + "stream.pak");
            ASSERT_TRUE(f.ok());
            ASSERT_TRUE(oxSound::pack::Find(f.source(), "WIDE.WAV", &e)) << c.what;
        }
        const Bytes p = ReadAll(dir + "stream.pak");
        EXPECT_EQ(Bytes(p.begin() + std::ptrdiff_t(e.formatOffset), p.begin() + std::ptrdiff_t(e.dataOffset)), stored)
            << c.what;
        EXPECT_EQ(Bytes(p.begin() + std::ptrdiff_t(e.dataOffset), p.end()), data) << c.what;

        // Loaded whole: sample for sample what sox reads.
        const int whole = oxSound::LoadPack("wide.wav", 1);
        ASSERT_GE(whole, 0) << c.what << ": " << LastBox();
        EXPECT_EQ(FirstDifference(BufferRange(Obj(whole).mixes[0].buffer, 0, uint32_t(ref.size())), ref), -1)
            << c.what;
        oxSound::ReleaseObject(whole);

        // Streamed, looping from its second second: the same, piece by piece.
        const int obj = oxSound::LoadStream("wide.wav", 44100 * align);
        ASSERT_GE(obj, 0) << c.what << ": " << LastBox();
        EXPECT_EQ(Obj(obj).stream.dataSize, data.size()) << c.what;
        EXPECT_EQ(Obj(obj).stream.halfSize, 2u * 88200) << c.what;  // two seconds of 16-bit mono
        oxSound::PlayLoop(obj, -1);
        const Bytes out = Drive(obj, kSamples * 5 / 2, kSlowStep);
        EXPECT_EQ(FirstDifference(out, Stereo(Looped(ref, 88200, out.size() / 2))), -1) << c.what;
        oxSound::ReleaseObject(obj);
    }
}

TEST_F(Stream, APausedStreamResumesWithoutLosingData) {
    const Bytes data = MakeEntry("pause.wav", 6 * kSecond);
    const int obj = oxSound::LoadStream("pause.wav", 0);
    ASSERT_GE(obj, 0) << LastBox();
    oxSound::PlayLoop(obj, -1);
    Bytes out = Drive(obj, 44100 * 3 / 2, kFrameStep);
    oxSound::Pause(obj, -1);
    EXPECT_EQ(Status(obj), 0u);
    const oxSound::StreamRecord before = Obj(obj).stream;
    const Bytes paused = Drive(obj, 44100 * 3, kFrameStep);  // Streaming keeps being called
    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(Obj(obj).stream.consumed, before.consumed);
    EXPECT_EQ(Obj(obj).stream.writePosition, before.writePosition);
    oxSound::Pause(obj, -1);
    EXPECT_EQ(Status(obj), audio::kStatusPlaying | audio::kStatusLooping);  // a ring always loops
    const Bytes rest = Drive(obj, 44100 * 8, kSlowStep);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(FirstDifference(out, Looped(data, 0, out.size())), -1);
}

TEST_F(Stream, RestoreAndFormatChangesReloadTheStreamFromItsOwnPack) {
    const Bytes data = MakeEntry("r.wav", 6 * kSecond, 4);
    const int obj = oxSound::LoadStream("r.wav", int(2 * kSecond));
    ASSERT_GE(obj, 0);
    oxSound::SetVolume(obj, -3, -1);
    oxSound::SetPack("elsewhere.pak");
    const std::string current = oxSound::SOUND.packPath;
    oxSound::Release();
    oxSound::Restore();
    ASSERT_NE(Obj(obj).mixes[0].buffer, 0u);
    EXPECT_EQ(Obj(obj).stream.dataSize, 6 * kSecond);
    EXPECT_EQ(Obj(obj).stream.loopOffset - Obj(obj).stream.startOffset, 2 * kSecond);
    EXPECT_EQ(Obj(obj).echoCounter, -1);
    int32_t v = 0;
    audio::GetVolume(Obj(obj).mixes[0].buffer, &v);
    EXPECT_EQ(v, -300);
    EXPECT_EQ(oxSound::SOUND.packPath, current);
    EXPECT_EQ(oxSound::SelectFormat(2, 44, 16), 1);
    EXPECT_EQ(audio::BufferCount(), 1);
    oxSound::ResetVolume(obj, -1);
    oxSound::PlayLoop(obj, -1);
    const Bytes out = Drive(obj, 44100 * 8, kSlowStep);
    EXPECT_EQ(FirstDifference(out, Looped(data, 2 * kSecond, out.size())), -1);
}

TEST_F(Stream, FailuresAreReportedWithTheirMessages) {
    MakeEntry("s.wav", 6 * kSecond);
    // An entry whose format says 0 bytes a second: neither its length nor a
    // ring can be worked out.
    Bytes record(18, 0);
    record[0] = 1;
    record[2] = 2;
    record[4] = 0x44, record[5] = 0xAC;
    record[12] = 4;
    record[14] = 16;
    const Bytes zero = oxSound::pack::EntryBytes("ZERO.WAV", record, Bytes(6 * kSecond, 1));
    {
        Bytes p = ReadAll(dir + "stream.pak");
        p.insert(p.end(), zero.begin(), zero.end());
        WriteAll(dir + "stream.pak", p);
    }
    struct Case {
        const char* what;
        bool packSet;
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"no pack set", false, "s.wav", kNoPack},
        {"not in the pack", true, "t.wav", kNoWaveFile},
        {"a name of 31 characters", true, std::string(27, 's') + ".wav", kFileNameTooLong},
        {"0 bytes a second", true, "zero.wav", kCannotStream},
    };
    for (const Case& c : cases) {
        oxSound::SOUND.packPath[0] = 0;
        if (c.packSet) oxSound::SetPack(packName().c_str());
        platform::headless::ClearBoxes();
        EXPECT_EQ(oxSound::LoadStream(c.name.c_str(), 0), -1) << c.what;
        EXPECT_EQ(LastBox(), "oxSound::LoadStream : " + c.message) << c.what;
        EXPECT_FALSE(Obj(0).inUse) << c.what;
    }
    EXPECT_EQ(audio::BufferCount(), 0);

    // The pack goes away under a loaded stream: the next refill and rewind say so.
    oxSound::SetPack(packName().c_str());
    const int obj = oxSound::LoadStream("s.wav", 0);
    ASSERT_GE(obj, 0);
    fs::rename(dir + "stream.pak", dir + "gone.pak");
    platform::headless::ClearBoxes();
    EXPECT_EQ(oxSound::ResetStream(obj), 0);
    EXPECT_EQ(LastBox(), "oxSound::ResetStream : " + kNoPack);
    oxSound::PlayLoop(obj, -1);  // its rewind reports too, and the ring plays as it was
    EXPECT_EQ(oxSound::Streaming(), 0);
    EXPECT_EQ(LastBox(), "oxSound::Streaming : " + kNoPack);
    EXPECT_EQ(oxSound::ResetStream(obj + 1), 0);  // no streamed object there: nothing to report
    EXPECT_EQ(platform::headless::Boxes().size(), 3u);
}

TEST_F(Stream, AFormatWithFramesOfNoBytesIsRefusedByTheLoaderThatMakesTheBuffer) {
    MakeEntry("s.wav", 6 * kSecond);
    // 16-bit stereo at 44.1 kHz whose record says its frames hold no bytes:
    // the five-second test still works from the bytes a second.
    Bytes record(18, 0);
    record[0] = 1, record[2] = 2;
    record[4] = 0x44, record[5] = 0xAC;
    record[8] = 0x10, record[9] = 0xB1, record[10] = 0x02;  // 176400
    record[14] = 16;
    const std::string kNoBuffer = oxSound::messages::kNoBuffer;
    struct Case {
        const char* name;
        uint32_t bytes;
        std::string box;
    };
    const Case cases[] = {
        {"SHORT.WAV", kSecond, "oxSound::LoadPack : " + kNoBuffer},  // loaded whole, as a pack entry
        {"LONG.WAV", 6 * kSecond, "oxSound::LoadStream : " + kNoBuffer},
    };
    Bytes p = ReadAll(dir + "stream.pak");
    for (const Case& c : cases) {
        const Bytes entry = oxSound::pack::EntryBytes(c.name, record, Bytes(c.bytes, 1));
        p.insert(p.end(), entry.begin(), entry.end());
    }
    WriteAll(dir + "stream.pak", p);
    for (const Case& c : cases) {
        platform::headless::ClearBoxes();
        EXPECT_EQ(oxSound::LoadStream(c.name, 0), -1) << c.name;
        EXPECT_EQ(LastBox(), c.box) << c.name;
        EXPECT_FALSE(Obj(0).inUse) << c.name;
    }
    EXPECT_EQ(audio::BufferCount(), 0);
}

}  // namespace
