// Hostile outside files through the public loaders: FIFOs and devices where a
// file is expected, pictures and sounds whose headers claim far more than the
// file holds or than a surface or buffer may take, and memory that runs out.
// Each loader must come back at once with its usual error box and value, and
// say on standard error which file and why.
//
// This suite replaces the global operator new: it records the largest request
// and the most bytes live at once, and can make any request above a size
// throw std::bad_alloc, as a machine out of memory would.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_messages.h"
#include "engine/draw/pack_messages.h"
#include "engine/music/midi.h"
#include "engine/sound/sound.h"
#include "engine/system/system.h"
#include "platform/headless.h"
#include "platform/sjis.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/midi_file.h"

namespace {

std::atomic<size_t> LIVE{0}, PEAK{0}, LARGEST{0}, FAIL_ABOVE{0};

void* Take(size_t n) {
    const size_t limit = FAIL_ABOVE.load();
    if (limit && n > limit) throw std::bad_alloc();
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const size_t live = LIVE += malloc_usable_size(p);
    size_t peak = PEAK.load();
    while (live > peak && !PEAK.compare_exchange_weak(peak, live)) {
    }
    size_t largest = LARGEST.load();
    while (n > largest && !LARGEST.compare_exchange_weak(largest, n)) {
    }
    return p;
}

void Give(void* p) {
    if (!p) return;
    LIVE -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return Take(n); }
void* operator new[](size_t n) { return Take(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return Take(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return Take(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }

namespace {

namespace hl = platform::headless;
namespace t = oxDraw::text;
using Bytes = std::vector<uint8_t>;

constexpr size_t kMiB = size_t{1} << 20;

// Measures what a call allocates: the largest single request and the peak of
// live bytes above what was live before.
struct Allocations {
    size_t base;
    Allocations() : base(LIVE.load()) {
        PEAK = base;
        LARGEST = 0;
    }
    size_t Largest() const { return LARGEST.load(); }
    size_t Peak() const { return PEAK.load() - base; }
};

// Requests above `bytes` throw std::bad_alloc while this lives.
struct OutOfMemoryAbove {
    explicit OutOfMemoryAbove(size_t bytes) { FAIL_ABOVE = bytes; }
    ~OutOfMemoryAbove() { FAIL_ABOVE = 0; }
};

// Fails the test by ending its process when a call blocks: every case here
// must return at once.
struct Watchdog {
    Watchdog() { alarm(20); }
    ~Watchdog() { alarm(0); }
};

void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// An RLE8 picture of any size whose stream is just the end-of-picture mark:
// every pixel is palette entry 0 (red). 64 bytes whatever the size.
Bytes RlePicture(int32_t width, int32_t height) {
    Bytes b(64, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, 64);
    Put32(b, 10, 14 + 40 + 8);  // pixels after two palette entries
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 30, 1);  // RLE8
    Put32(b, 46, 2);  // colours used
    b[54 + 2] = 0xFF;  // entry 0: red (blue, green, red, 0)
    b[62] = 0;
    b[63] = 1;  // end of picture
    return b;
}

// A WAVE header (mono 16-bit 22050 Hz) whose "data" chunk claims `dataBytes`;
// the file is then made that long (a sparse file: no disk is written).
void SparseWave(const std::string& path, uint32_t dataBytes) {
    Bytes h = soundtest::WaveImage(1, 22050, 16, {});
    Put32(h, 4, uint32_t(std::min<uint64_t>(0xFFFFFFFFu, uint64_t(36) + dataBytes)));
    Put32(h, 40, dataBytes);
    drawtest::WriteBytes(path, h);
    std::filesystem::resize_file(path, uint64_t(h.size()) + dataBytes);
}

// A sound pack of one entry NAME.WAV holding `dataBytes` of 16-bit mono
// samples (sparse after its header).
void SparseSoundPack(const std::string& path, const std::string& name, uint32_t dataBytes) {
    Bytes wave = soundtest::WaveImage(1, 22050, 16, {});
    Bytes b(4, 0);
    Put32(b, 0, dataBytes);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    Bytes f(4, 0);
    Put32(f, 0, 18);
    b.insert(b.end(), f.begin(), f.end());
    b.insert(b.end(), wave.begin() + 20, wave.begin() + 36);  // the 16 format bytes
    b.push_back(0);
    b.push_back(0);  // extra size
    drawtest::WriteBytes(path, b);
    std::filesystem::resize_file(path, uint64_t(b.size()) + dataBytes);
}

// An image pack of one entry NAME of width x height (sparse pixels).
void SparseImagePack(const std::string& path, const std::string& name, uint16_t width, uint16_t height) {
    Bytes b(4, 0);
    Put16(b, 0, width);
    Put16(b, 2, height);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    drawtest::WriteBytes(path, b);
    std::filesystem::resize_file(path, uint64_t(b.size()) + uint64_t(2) * width * height);
}

class HostileFiles : public drawtest::DrawTest {
protected:
    std::string Box(const char* context, const std::string& message) const {
        return std::string(context) + " : " + message;
    }
    // Runs the call with standard error captured; returns what it wrote.
    static std::string Stderr(const std::function<void()>& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }
    // The error line for a file of the program folder.
    std::string Line(const std::string& name, const std::string& reason) const {
        return "ox: " + dir + "/" + name + ": " + reason + "\n";
    }
};

// ---- files that are not files ------------------------------------------------

// Every loader meets a FIFO (and a link to /dev/zero) where its file should
// be: it returns its usual failure at once, shows its usual box (or none where
// the call reports nothing), and names the file and its kind on stderr.
TEST_F(HostileFiles, FifosAndDevicesAreRefusedAtOnce) {
    struct Case {
        const char* file;  // in the program folder
        std::function<int()> load;
        int failure;              // the call's failure value
        std::string box;          // "" when the call shows none
    };
    const std::vector<Case> cases = {
        {"bmp/fifo.bmp", [] { return oxDraw::LoadObject("bmp\\fifo.bmp", 2); }, 0,
         Box("oxDraw::LoadObject", t::kCannotReadBmp)},
        {"bmp/fifo.bmp", [] { return oxDraw::SwapObject("bmp\\fifo.bmp", 4, 2); }, 0,
         Box("oxDraw::SwapObject", t::kCannotReadBmp)},
        {"fifo.pak", [] { oxDraw::SetPack("fifo.pak"); return oxDraw::LoadPack("a.bmp", 2); }, 0,
         Box("oxDraw::LoadPack", t::kNoPackName)},
        {"fifo.wav", [] { return oxSound::LoadObject("fifo.wav", 1); }, -1,
         Box("oxSound::LoadObject", "WAVE\x83\x8A\x83\x5C\x81\x5B\x83\x58\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1")},
        {"fifo.spk", [] { oxSound::SetPack("fifo.spk"); return oxSound::LoadPack("A.WAV", 1); }, -1,
         Box("oxSound::LoadPack", soundtest::kNoPack)},
        {"fifo.spk", [] { oxSound::SetPack("fifo.spk"); return oxSound::LoadStream("A.WAV", 0); }, -1,
         Box("oxSound::LoadStream", soundtest::kNoPack)},
        {"fifo.mid", [] { return oxMidi::Play("fifo.mid", 0) == 0 ? 0 : -1; }, -1, ""},
        {"fifo.txt", [] { return oxSystem::LoadValue("fifo.txt"); }, 0, ""},
    };
    for (const char* kind : {"FIFO", "device"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " as a " + kind);
            const std::string path = dir + "/" + c.file;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::filesystem::remove(path);
            if (std::string(kind) == "FIFO") ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            else std::filesystem::create_symlink("/dev/zero", path);
            hl::ClearBoxes();
            Allocations a;
            int got = 0;
            std::string err;
            {
                Watchdog w;
                err = Stderr([&] { got = c.load(); });
            }
            EXPECT_EQ(got, c.failure);
            EXPECT_EQ(hl::Boxes().empty() ? "" : hl::Boxes().back().textSjis, c.box);
            EXPECT_NE(err.find(Line(c.file, std::string("not a regular file (a ") + kind + ")")), std::string::npos)
                << err;
            EXPECT_LT(a.Largest(), kMiB) << "/dev/zero was read";
            std::filesystem::remove(path);
        }
    }
}

// The data-folder file as a FIFO: no folder is taken, at once, and it is told.
TEST_F(HostileFiles, ADataFolderFileThatIsAFifoIsRefused) {
    const std::string system = oxtest::TempDir();
    setenv("OX_SYSTEM_DIR", system.c_str(), 1);
    ASSERT_EQ(mkfifo((system + "/folder.txt").c_str(), 0600), 0);
    std::string err;
    {
        Watchdog w;
        err = Stderr([] { oxSystem::SetDataFolder("folder.txt"); });
    }
    EXPECT_STREQ(oxSystem::GetPath(1), oxSystem::GetPath(0));
    EXPECT_NE(err.find(system + "/folder.txt: not a regular file (a FIFO)"), std::string::npos) << err;
}

// ---- pictures that claim all memory ------------------------------------------

// A 64-byte picture whose sides no surface can take is refused before any
// room is made for it; one that fits is decoded straight onto its surface,
// with no second copy of it on the way.
TEST_F(HostileFiles, PictureSizesAreCheckedBeforeAnythingIsAllocated) {
    struct Case {
        int32_t width, height;
        const char* reason;
    };
    for (const Case& c : {Case{64 << 20, 1, "too large (67108864 x 1 pixels; at most 16384 on a side)"},
                          Case{1, 64 << 20, "too large (1 x 67108864 pixels; at most 16384 on a side)"},
                          Case{16384, 16384, "too large (16384 x 16384 pixels; at most 64 Mpixels)"}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        drawtest::WriteBytes(dir + "/huge.bmp", RlePicture(c.width, c.height));
        hl::ClearBoxes();
        Allocations a;
        int n = 1;
        const std::string err = Stderr([&] { n = oxDraw::LoadObject("huge.bmp", 2); });
        EXPECT_EQ(n, 0);
        EXPECT_EQ(LastBox(), Box("oxDraw::LoadObject", t::kCannotReadBmp));
        EXPECT_NE(err.find(Line("huge.bmp", c.reason)), std::string::npos) << err;
        EXPECT_LT(a.Largest(), kMiB);
    }
}

TEST_F(HostileFiles, ALargeRlePictureCostsItsSurfaceAlone) {
    drawtest::WriteBytes(dir + "/big.bmp", RlePicture(8192, 8192));
    Allocations a;
    const int n = oxDraw::LoadObject("big.bmp", 2);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(hl::Boxes().empty());
    const size_t surface = size_t{8192} * 8192 * 2;  // 128 MiB at 16 bits
    std::printf("  8192 x 8192 RLE picture: peak %zu bytes allocated for a %zu-byte surface\n", a.Peak(), surface);
    EXPECT_LT(a.Peak(), surface + 4 * kMiB) << "the picture was held twice on the way";
    EXPECT_EQ(oxDraw::DRAW.objects[n].width, 8192);
    EXPECT_EQ(platform::ReadRaw(Object(n), 8191, 8191), drawtest::Raw565(0xFF0000));
    oxDraw::ReleaseObject(n);
}

// ---- sizes claimed by sounds ----------------------------------------------------

// A "data" chunk of 4 GiB in a file that really is that long (sparse) is
// refused from its header: nothing near its size is allocated or read.
TEST_F(HostileFiles, AWaveOfFourGigabytesIsRefusedBeforeItIsRead) {
    SparseWave(dir + "/huge.wav", 0xFFFFFF00u);
    OutOfMemoryAbove guard(512 * kMiB);  // the old reader would take it all
    Allocations a;
    int obj = 0;
    std::string err;
    {
        Watchdog w;
        err = Stderr([&] { obj = oxSound::LoadObject("huge.wav", 1); });
    }
    EXPECT_EQ(obj, -1);
    EXPECT_NE(err.find(Line("huge.wav", "too large (a \"data\" chunk of 4294967040 bytes; at most 268435455)")),
              std::string::npos)
        << err;
    EXPECT_LT(a.Largest(), kMiB);
}

// ---- memory that runs out ---------------------------------------------------------

// Each loader, given a valid file whose room cannot be had, fails as it fails
// for an unreadable file: its box, its value, and "out of memory" on stderr.
TEST_F(HostileFiles, RunningOutOfMemoryIsAFailedLoad) {
    drawtest::WriteBytes(dir + "/big.bmp", RlePicture(4096, 4096));  // a 32 MiB surface
    SparseWave(dir + "/big.wav", 32 * kMiB);
    SparseSoundPack(dir + "/big.spk", "BIG.WAV", 32 * kMiB);
    SparseImagePack(dir + "/big.pak", "BIG.BMP", 4096, 4096);
    std::string song = miditest::MakeSong({{0, 480, 60}});
    song.resize(12 * kMiB, '\0');  // the reader takes it whole before the check
    ASSERT_TRUE(miditest::WriteFile(dir + "/big.mid", song));
    struct Case {
        const char* what;
        std::function<int()> load;
        int failure;
        std::string box;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"picture", [] { return oxDraw::LoadObject("big.bmp", 2); }, 0, Box("oxDraw::LoadObject", t::kCannotReadBmp),
         Line("big.bmp", "out of memory (a surface of 4096 x 4096 pixels cannot be made)")},
        {"swapped picture", [] { return oxDraw::SwapObject("big.bmp", 4, 2); }, 0,
         Box("oxDraw::SwapObject", t::kCannotReadBmp),
         Line("big.bmp", "out of memory (a surface of 4096 x 4096 pixels cannot be made)")},
        {"image pack", [] { oxDraw::SetPack("big.pak"); return oxDraw::LoadPack("big.bmp", 2); }, 0,
         Box("oxDraw::CreateObject", t::kCannotCreateSprite),
         Line("big.pak", "entry BIG.BMP: out of memory (a surface of 4096 x 4096 pixels cannot be made)")},
        {"WAVE", [] { return oxSound::LoadObject("big.wav", 1); }, -1,
         Box("oxSound::LoadObject", "WAVE\x83\x8A\x83\x5C\x81\x5B\x83\x58\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"),
         Line("big.wav", "out of memory (33554432 bytes of samples)")},
        {"sound pack", [] { oxSound::SetPack("big.spk"); return oxSound::LoadPack("big.wav", 1); }, -1,
         Box("oxSound::LoadPack", soundtest::kNoWaveFile), Line("big.spk", "entry BIG.WAV: out of memory")},
        {"song", [] { return oxMidi::Play("big.mid", 0) == 0 ? 0 : -1; }, -1, "",
         Line("big.mid", "out of memory (12582912 bytes)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hl::ClearBoxes();
        int got = 0;
        std::string err;
        {
            OutOfMemoryAbove guard(8 * kMiB);
            err = Stderr([&] { got = c.load(); });
        }
        EXPECT_EQ(got, c.failure);
        EXPECT_EQ(hl::Boxes().empty() ? "" : hl::Boxes().front().textSjis, c.box);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
    }
    oxMidi::Stop();
}

}  // namespace

namespace {

// ---- the error line -------------------------------------------------------------

// Every loader's failure names the file and the reason the reader found, in
// one line on stderr ("ox: <path>: <reason>"), beside its usual box.
TEST_F(HostileFiles, EveryFailedLoadSaysWhichFileAndWhy) {
    Bytes picture = drawtest::Bmp24(4, 4, drawtest::Pattern);
    ASSERT_EQ(picture.size(), 102u);
    picture.resize(60);
    drawtest::WriteBytes(dir + "/cut.bmp", picture);
    drawtest::WriteBytes(dir + "/png.bmp", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    drawtest::WriteBytes(dir + "/three.wav", soundtest::WaveImage(3, 22050, 16, Bytes(600, 0)));
    Bytes wave = soundtest::WaveImage(1, 22050, 16, Bytes(1000, 0));
    wave.resize(500);
    drawtest::WriteBytes(dir + "/cut.wav", wave);
    drawtest::WriteBytes(dir + "/text.wav", {'h', 'e', 'l', 'l', 'o'});
    drawtest::WriteBytes(dir + "/short.spk", {1, 2, 3});
    SparseSoundPack(dir + "/one.spk", "ONE.WAV", 64);
    SparseImagePack(dir + "/wide.pak", "WIDE.BMP", 20000, 1);
    drawtest::WriteBytes(dir + "/text.mid", {'h', 'e', 'l', 'l', 'o'});
    drawtest::WriteBytes(dir + "/word.txt", {'a', 'b', 'c'});
    struct Case {
        const char* what;
        std::function<void()> load;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"missing picture", [] { oxDraw::LoadObject("none.bmp", 2); }, Line("none.bmp", "missing")},
        {"cut PNG picture", [] { oxDraw::LoadObject("png.bmp", 2); }, Line("png.bmp", "truncated PNG (end of stream)")},
        {"truncated picture", [] { oxDraw::SwapObject("cut.bmp", 4, 2); },
         Line("cut.bmp", "truncated at byte 60 (the pixel data needs 102 bytes)")},
        {"no image pack", [] { oxDraw::SetPack(nullptr); oxDraw::LoadPack("a.bmp", 2); },
         "ox: no image pack is set (oxDraw::SetPack)\n"},
        {"missing image pack", [] { oxDraw::SetPack("none.pak"); oxDraw::LoadPack("a.bmp", 2); },
         Line("none.pak", "missing")},
        {"damaged image pack", [] { oxDraw::SetPack("short.spk"); oxDraw::LoadPack("a.bmp", 2); },
         Line("short.spk", "damaged image pack (entry 0 at byte 0: the header is cut short (3 bytes left of 4))")},
        {"image too wide", [] { oxDraw::SetPack("wide.pak"); oxDraw::LoadPack("wide.bmp", 2); },
         Line("wide.pak", "entry WIDE.BMP: too large (20000 x 1 pixels; at most 16384 on a side)")},
        {"missing WAVE", [] { oxSound::LoadObject("none.wav", 1); }, Line("none.wav", "missing")},
        {"text as WAVE", [] { oxSound::LoadObject("text.wav", 1); }, Line("text.wav", "not a WAVE file")},
        {"truncated WAVE", [] { oxSound::LoadObject("cut.wav", 1); },
         Line("cut.wav", "truncated at byte 500 (the \"data\" chunk at byte 36 claims 1000 bytes)")},
        {"three channels", [] { oxSound::LoadObject("three.wav", 1); },
         Line("three.wav", "unsupported WAVE form (format tag 0x0001, 3 channels, 16 bits, 22050 Hz)")},
        {"damaged sound pack", [] { oxSound::SetPack("short.spk"); oxSound::LoadPack("a.wav", 1); },
         Line("short.spk", "damaged sound pack (entry 0 at byte 0: 3 bytes after the last entry, too few for a data size)")},
        {"no such entry", [] { oxSound::SetPack("one.spk"); oxSound::LoadStream("two.wav", 0); },
         Line("one.spk", "no entry TWO.WAV")},
        {"missing song", [] { oxMidi::Play("none.mid", 0); }, Line("none.mid", "missing")},
        {"text as song", [] { oxMidi::Play("text.mid", 0); },
         Line("text.mid", "not a standard MIDI file the player can read")},
        {"value without a number", [] { oxSystem::LoadValue("word.txt"); }, Line("word.txt", "holds no number")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = Stderr(c.load);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n') - (err.find("[") != std::string::npos), 1) << err;
    }
    // A value file that is not there yet is a first run, not a fault.
    EXPECT_EQ(Stderr([] { oxSystem::LoadValue("none.txt"); }), "");
}

}  // namespace
