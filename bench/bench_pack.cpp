// Image packs and screen capture: loading the last entry of a 100-entry pack
// of 64 x 64 pictures (the search seeks past the others) against loading the
// same picture from its own BMP file, and saving an 800 x 600 screenshot
// against ImageMagick writing the same picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/pack_format.h"
#include "engine/shapes/capture.h"
#include "tests/support/harness.h"

namespace {

// Writes synthetic pictures to disk as a pack, a BMP and raw pixels, then times the engine loading
// and saving them and an external program doing the comparable write. Every benchmark goes through
// Screen first, which keeps one engine alive and rebuilds it only when the desktop depth changes.
// The 16-bit cases are registered before the 32-bit ones, so a full run restarts the engine once.
// File preparation stays outside the timed loops.
constexpr int kEntries = 100, kSide = 64;
constexpr int kW = 800, kH = 600;

// Packs a colour as 0xRRGGBB, different for each picture number. For i = 7, x = 1, y = 2 red is 4
// + 7 = 11, green 8 and blue 1 ^ 2 ^ 7 = 4, giving 0x0B0804. The masks make the ramps wrap on
// pictures wider or taller than 64, so a channel can't spill into its neighbour.
uint32_t Colour(int i, int x, int y) {
    return static_cast<uint32_t>((x * 4 + i) & 0xFF) << 16 | static_cast<uint32_t>((y * 4) & 0xFF) << 8 |
           static_cast<uint32_t>((x ^ y ^ i) & 0xFF);
}

// Appends the low byte first by shifting, so the files come out little-endian on any host.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Aborts when the file can't be opened, since the benchmarks have nothing to measure without their
// input.
void Write(const std::string& path, const std::vector<uint8_t>& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// 24-bit bottom-up BMP of picture i.
std::vector<uint8_t> Bmp(int i) {
    std::vector<uint8_t> b{'B', 'M'};
    // A row is 64 * 3 = 192 bytes, already a multiple of 4, so the BMP needs no row padding.
    // Changing kSide to a value that breaks this would need padding here and in the loop below.
    const uint32_t image = kSide * 3 * kSide;
    Put32(b, 54 + image);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, kSide);
    Put32(b, kSide);
    Put16(b, 1);
    Put16(b, 24);
    // The fields so far take 30 bytes; these 24 zero bytes bring the header to the 54 given above
    // as the pixel offset. Zero means no compression and no palette.
    for (int k = 0; k < 6; ++k) Put32(b, 0);
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; ++x) {
            uint32_t c = Colour(i, x, y);
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
    return b;
}

std::string Name(int i) {
    char n[16];
    std::snprintf(n, sizeof n, "IMG%03d.BMP", i);
    return n;
}

// The engine at the given desktop depth, with the pack, the last picture's
// own file and a painted back buffer in its program folder.
void Screen(const char* depth) {
    static std::string current;
    // Benchmark functions run several times while the iteration count is settled, so a repeat call
    // at the same depth must return at once.
    if (current == depth) return;
    if (!current.empty()) oxtest::StopEngine();
    current = depth;
    // Set before StartEngine, so that the new engine starts with the depth already in its
    // environment.
    setenv("OX_DEPTH", depth, 1);
    oxtest::StartEngine(kW, kH, 1);
    const std::string dir = oxtest::ProgramDir();
    std::vector<uint8_t> pack;
    for (int i = 0; i < kEntries; ++i) {
        // An entry is two 16-bit sizes, the zero-terminated name and 16-bit pixels: 4 + 11 + 8192
        // = 8207 bytes. The last entry therefore starts at 99 * 8207 = 812493.
        Put16(pack, kSide);
        Put16(pack, kSide);
        for (char c : Name(i)) pack.push_back(static_cast<uint8_t>(c));
        pack.push_back(0);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint32_t c = Colour(i, x, y);
                Put16(pack, oxDraw::pack::FromRgb(c >> 16, c >> 8 & 0xFF, c & 0xFF));
            }
    }
    Write(dir + "/images.pak", pack);
    // Has the same name as the last pack entry, so LoadObject and LoadPack can be asked for the
    // same picture.
    Write(dir + "/" + Name(kEntries - 1), Bmp(kEntries - 1));
    oxDraw::SetPack("images.pak");
    platform::Surface* back = oxDraw::DRAW.back;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            platform::WriteRaw(back, x, y, platform::RawFromColorRef(back->format, Colour(7, x, y)));
}

void BM_LoadPackLastOf100(benchmark::State& state) {
    Screen("16");
    const std::string name = Name(kEntries - 1);
    for (auto _ : state) {
        int n = oxDraw::LoadPack(name.c_str(), 2);
        if (n == 0) state.SkipWithError("LoadPack failed");
        // Released in every pass so that loaded objects don't pile up; the release is part of the
        // measured time.
        oxDraw::ReleaseObject(n);
    }
}
BENCHMARK(BM_LoadPackLastOf100);

void BM_LoadPackFirstOf100(benchmark::State& state) {
    Screen("16");
    const std::string name = Name(0);
    for (auto _ : state) {
        int n = oxDraw::LoadPack(name.c_str(), 2);
        if (n == 0) state.SkipWithError("LoadPack failed");
        oxDraw::ReleaseObject(n);
    }
}
BENCHMARK(BM_LoadPackFirstOf100);

void BM_LoadObjectOwnBmp(benchmark::State& state) {
    Screen("16");
    const std::string name = Name(kEntries - 1);
    for (auto _ : state) {
        int n = oxDraw::LoadObject(name.c_str(), 2);
        if (n == 0) state.SkipWithError("LoadObject failed");
        oxDraw::ReleaseObject(n);
    }
}
BENCHMARK(BM_LoadObjectOwnBmp);

void SaveScreen(benchmark::State& state, const char* depth) {
    Screen(depth);
    for (auto _ : state)
        if (oxDraw::SaveScreen("shot.bmp", kW, kH) != 1) state.SkipWithError("SaveScreen failed");
    // Counts 1440058 bytes for each save, which turns the time into a throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * (58 + kW * kH * 3));
}
void BM_SaveScreen800x600_16bit(benchmark::State& state) { SaveScreen(state, "16"); }
void BM_SaveScreen800x600_32bit(benchmark::State& state) { SaveScreen(state, "32"); }
BENCHMARK(BM_SaveScreen800x600_16bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveScreen800x600_32bit)->Unit(benchmark::kMillisecond);

// ImageMagick writing the same picture as a 24-bit BMP, from its raw pixels;
// and the same run writing nothing, to show what its start-up and reading cost.
void Magick(benchmark::State& state, const char* output) {
    Screen("32");
    const std::string dir = oxtest::ProgramDir();
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = Colour(7, x, y);
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    Write(dir + "/shot.rgb", rgb);
    // Raw RGB data has no header, so its size and depth must be given on the command line. The
    // quotes keep a folder name with spaces in one argument.
    const std::string command = "convert -size 800x600 -depth 8 rgb:'" + dir + "/shot.rgb' " + output;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("convert failed");
}
void BM_ImageMagickWritesBmp(benchmark::State& state) {
    // The temporary string lives until the whole call ends, so the pointer stays valid throughout
    // Magick.
    Magick(state, ("BMP3:'" + oxtest::ProgramDir() + "/magick.bmp'").c_str());
}
void BM_ImageMagickWritesNothing(benchmark::State& state) { Magick(state, "null:"); }
// The work happens in a child process, which this process's CPU time leaves out, so wall-clock
// time is used.
BENCHMARK(BM_ImageMagickWritesBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickWritesNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
