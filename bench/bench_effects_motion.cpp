// Stretching, the row effects, rotation and the tunnel on an 800 x 600 5-6-5
// screen, side by side with SDL's scaled blit of the same areas and memcpy of
// the same bytes. Pictures hold about 30% transparent pixels in irregular runs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/rotate_kernels.h"
#include "engine/effects/tunnel.h"
#include "platform/cpu.h"
#include "tests/support/harness.h"

namespace {

// Measures the geometric and row-wise drawing calls of oxDraw against SDL's scaled blit and
// memcpy. Scene starts the engine once and fills two objects and the back buffer with pictures
// from Picture; the engine benchmarks then pass a lambda to Run, which calls it in the timing
// loop. Because the engine state is shared, a benchmark that changes a global setting puts it back
// before it returns. The references use buffers of their own, and the pixel counts given to Run
// turn times into comparable rates.
constexpr int W = 800, H = 600;

// Fills the picture with runs of 1 to 40 pixels, each run being clear with a chance of 30 in 100.
// The runs ignore row ends, so the edges fall differently in each row. The same size and seed give
// the same picture again.
std::vector<uint16_t> Picture(int w, int h, unsigned seed) {
    std::vector<uint16_t> p(static_cast<size_t>(w) * h);
    std::mt19937 rng(seed);
    // Opaque pixels start at 1, because 0 is the transparent value and must come only from clear
    // runs.
    std::uniform_int_distribution<int> pixel(1, 0xFFFF), run(1, 40), coin(0, 99);
    // The inner loop advances i. A run has at least one pixel, so the outer loop always ends, and
    // the size test cuts the last run short.
    for (size_t i = 0; i < p.size();) {
        const bool clear = coin(rng) < 30;
        for (int k = run(rng); k > 0 && i < p.size(); --k, ++i) p[i] = clear ? 0 : static_cast<uint16_t>(pixel(rng));
    }
    return p;
}

// Copies row by row because the surface's pitch may be larger than w, while the source is packed.
// The pitch counts elements of s->pixels here, not bytes; w * 2 is the row length in bytes. The
// surface must hold at least w x h 16-bit pixels.
void CopyInto(platform::Surface* s, const std::vector<uint16_t>& pixels, int w, int h) {
    for (int y = 0; y < h; ++y) std::memcpy(s->pixels + y * s->pitch, pixels.data() + static_cast<size_t>(y) * w, w * 2);
}

// A 0 means the object does not exist; Run refuses to start if either one is 0.
struct Objects {
    int full = 0;    // 800 x 600 picture
    int sprite = 0;  // 256 x 256 sprite
};

// The engine on the headless backend with an 800 x 600 screen and the pictures as objects.
const Objects& Scene() {
    // A function-local static, so the engine starts on first use and all later benchmarks share
    // the same objects. A failed start is remembered as well, and each later Run then skips.
    static const Objects objects = [] {
        Objects o;
        oxtest::ResetHeadless();
        // Leaves both numbers at 0, which is how Run learns of the failure.
        if (oxtest::StartEngine(W, H, 1) != 1) return o;
        o.full = oxDraw::CreateObject(W, H, 0);
        o.sprite = oxDraw::CreateObject(256, 256, 0);
        // Seeds 1, 2 and 3 keep the picture, the sprite and the background different from each
        // other.
        if (o.full) CopyInto(oxDraw::DRAW.objects[o.full].surface, Picture(W, H, 1), W, H);
        if (o.sprite) CopyInto(oxDraw::DRAW.objects[o.sprite].surface, Picture(256, 256, 2), 256, 256);
        CopyInto(oxDraw::DRAW.back, Picture(W, H, 3), W, H);
        // The timing loops never begin a new frame, so the frame time is set by hand to a fixed
        // value.
        ox::SHELL.frame.delta = 1.0f / 60;
        return o;
    }();
    return objects;
}

// Times effect(o) alone, since the scene is fetched before the loop. The pixels argument does not
// limit the drawing; it only scales the items-per-second figure, so it has to match the area the
// effect is meant to cover.
template <class Fn>
void Run(benchmark::State& state, int64_t pixels, Fn effect) {
    const Objects& o = Scene();
    // Both objects are required, even for an effect that uses only one of them.
    if (!o.full || !o.sprite) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) {
        effect(o);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

// ---- rotation and zoom ----

void BM_DrawRotate(benchmark::State& state) {
    // The target runs from 200 to 600 and from 100 to 500, hence 400 x 400 = 160,000 items,
    // counted whether or not the turned sprite reaches each pixel.
    Run(state, 400 * 400, [](const Objects& o) { oxDraw::DrawRotate(200, 100, 600, 500, 37, o.sprite, 0, 0, 256, 256); });
}
// The same drawings with narrower kernels: SSE2, and the scalar rule.
template <class Fn>
void RunLimited(benchmark::State& state, int64_t pixels, Fn effect) {
    // The benchmark's Arg is cast straight to the enum without a check, so the registrations below
    // may only use values that Simd defines.
    platform::cpu::LimitSimdForTest(static_cast<platform::cpu::Simd>(state.range(0)));
    Run(state, pixels, effect);
    // Lifts the limit again, or the benchmarks after this one would also run on the narrow
    // kernels.
    platform::cpu::LimitSimdForTest(platform::cpu::kWidest);
}
// Draws exactly what BM_DrawRotate draws, so that benchmark gives the figure for the widest
// kernel.
void BM_DrawRotateKernels(benchmark::State& state) {
    RunLimited(state, 400 * 400,
               [](const Objects& o) { oxDraw::DrawRotate(200, 100, 600, 500, 37, o.sprite, 0, 0, 256, 256); });
}
void BM_DrawRotateZoomKernels(benchmark::State& state) {
    RunLimited(state, 400 * 400,
               [](const Objects& o) { oxDraw::DrawRotateZoom(200, 100, 600, 500, 37, 1.7f, o.sprite, 0, 0, 256, 256); });
}
void BM_DrawRotateFloorKernels(benchmark::State& state) {
    RunLimited(state, W * H, [](const Objects& o) {
        oxDraw::DrawRotateFloor(0, 0, W, H, 37, 0.5f, 0.004f, 0.5f, 0.004f, 0.9f, 0.8f, 1.0f, o.sprite, 0, 0, 256, 256);
    });
}
void BM_DrawRotateTile(benchmark::State& state) {
    Run(state, 400 * 400,
        [](const Objects& o) { oxDraw::DrawRotateTile(200, 100, 600, 500, 37, o.sprite, 0, 0, 256, 256); });
}
void BM_DrawRotateZoom(benchmark::State& state) {
    Run(state, 400 * 400,
        [](const Objects& o) { oxDraw::DrawRotateZoom(200, 100, 600, 500, 37, 1.7f, o.sprite, 0, 0, 256, 256); });
}
void BM_DrawRotateZoomTile(benchmark::State& state) {
    Run(state, 400 * 400,
        [](const Objects& o) { oxDraw::DrawRotateZoomTile(200, 100, 600, 500, 37, 1.7f, o.sprite, 0, 0, 256, 256); });
}
void BM_DrawRotateFloor(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) {
        oxDraw::DrawRotateFloor(0, 0, W, H, 37, 0.5f, 0.004f, 0.5f, 0.004f, 0.9f, 0.8f, 1.0f, o.sprite, 0, 0, 256, 256);
    });
}

// ---- tunnel ----

void BM_MakeTunnel(benchmark::State& state) {
    // Here the building of the tunnel is the timed work, repeated in every iteration; no object is
    // needed for it.
    Run(state, 640 * 480, [](const Objects&) { oxDraw::MakeTunnel(256, 256, 640, 480, -1, -1, -1, 0, 0, 0); });
}
void BM_DrawTunnel(benchmark::State& state) {
    // Called outside the timing loop, so the figure covers drawing only. The 256 x 256 matches the
    // size of o.sprite.
    oxDraw::MakeTunnel(256, 256, 640, 480, -1, -1, -1, 0, 0, 0);
    int frame = 0;
    Run(state, 640 * 480, [&](const Objects& o) {
        // Moves the picture on with every draw: the offsets are 1 and 3, then 2 and 6, so no two
        // draws in a row are the same.
        ++frame;
        oxDraw::DrawTunnel(0, 0, frame, 3 * frame, o.sprite);
    });
}

// ---- stretching ----

void BM_PutStretch(benchmark::State& state) {
    // The Arg, 1 or 0, goes into a global switch, so one function gives a figure for each setting.
    oxDraw::DRAW.hardwareStretch = static_cast<int>(state.range(0));
    Run(state, 400 * 400, [](const Objects& o) { oxDraw::PutStretch(200, 100, o.sprite, 0, 0, 256, 256, 400, 400); });
    // Goes back to 1 for the benchmarks that follow, whatever the Arg was.
    oxDraw::DRAW.hardwareStretch = 1;
}
void BM_CopyStretch(benchmark::State& state) {
    oxDraw::DRAW.hardwareStretch = static_cast<int>(state.range(0));
    Run(state, 400 * 400, [](const Objects& o) { oxDraw::CopyStretch(200, 100, o.sprite, 0, 0, 256, 256, 400, 400); });
    oxDraw::DRAW.hardwareStretch = 1;
}
// Shrinks 800 x 600 to 400 x 300, so each target pixel stands for 2 x 2 source pixels.
// BM_SdlScaled800To400Keyed covers the same sizes.
void BM_PutStretchDown(benchmark::State& state) {
    oxDraw::DRAW.hardwareStretch = static_cast<int>(state.range(0));
    Run(state, 400 * 300, [](const Objects& o) { oxDraw::PutStretch(100, 100, o.full, 0, 0, W, H, 400, 300); });
    oxDraw::DRAW.hardwareStretch = 1;
}

// ---- row effects and the blits they are made of ----

void BM_Put(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::Put(0, 0, o.full, 0, 0, W, H); });
}
void BM_Copy(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::Copy(0, 0, o.full, 0, 0, W, H); });
}
// One Put per row: the blits the row effects are built from.
void BM_PutRows(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) {
        // The bottom edge r + 1 is exclusive, so each call moves one row. The pixels are those of
        // BM_Put, and the difference between the two is the cost of making 600 calls.
        for (int r = 0; r < H; ++r) oxDraw::Put(0, r, o.full, 0, r, W, r + 1);
    });
}
void BM_CopyRows(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) {
        for (int r = 0; r < H; ++r) oxDraw::Copy(0, r, o.full, 0, r, W, r + 1);
    });
}
// The Puts a full-screen band of a 64-wide tile is made of: 14 per row.
void BM_PutBandRows(benchmark::State& state) {
    // With W = 800, k runs from 0 to 12 + 1 and x from -10 to 822. The first copy hangs over the
    // left edge and the last starts beyond the right one. r % 64 repeats the tile's rows down the
    // screen.
    Run(state, W * H, [](const Objects& o) {
        for (int r = 0; r < H; ++r)
            for (int k = 0; k <= W / 64 + 1; ++k) oxDraw::Put(k * 64 - 10, r, o.full, 0, r % 64, 64, r % 64 + 1);
    });
}
// The Puts the tiles are made of: 11 x 14 tiles of 64 x 64.
void BM_PutTileBlits(benchmark::State& state) {
    // x runs from -20 to 812 and y from -30 to 610, so tiles overlap or miss the screen's edges.
    // The item count is the screen's 480,000 pixels, not the 630,784 of all 154 tiles.
    Run(state, W * H, [](const Objects& o) {
        for (int j = 0; j <= H / 64 + 1; ++j)
            for (int i = 0; i <= W / 64 + 1; ++i) oxDraw::Put(i * 64 - 20, j * 64 - 30, o.full, 0, 0, 64, 64);
    });
}
// Compare with BM_PutRows, which moves the same rows without the wave.
void BM_PutWave(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::PutWave(0, 0, 20, 2, 90.0f, o.full, 0, 0, W, H, 0); });
}
void BM_PutWaveScroll(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::PutWaveScroll(0, 0, 20, 2, 90.0f, 30.0f, o.full, 0, 0, W, H); });
}
// BM_PutBandRows is the matching figure for the bare Puts.
void BM_PutWaveBand(benchmark::State& state) {
    // Rows of a 64-wide tile repeated across the screen: 14 copies per row.
    Run(state, W * H, [](const Objects& o) { oxDraw::PutWaveBand(0, H, 20, 2, 90.0f, 30.0f, o.full, 0, 0, 64, 64); });
}
// BM_PutTileBlits gives the cost of the plain tile blits for comparison.
void BM_PutTiles(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::PutTiles(30.0f, 20.0f, o.full, 0, 0, 64, 64); });
}
void BM_CopyRoll(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::CopyRoll(0, 0, 1, 40.0f, o.full, 0, 0, W, H); });
}
void BM_PutRowMosaic(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::PutRowMosaic(0, 0, 4, o.full, 0, 0, W, H); });
}
void BM_PutRowSkip(benchmark::State& state) {
    // Only half the screen's pixels are counted, 240,000, to go with the row step of 2.
    Run(state, W * H / 2, [](const Objects& o) { oxDraw::PutRowSkip(0, 0, 2, o.full, 0, 0, W, H); });
}
void BM_PutJitter(benchmark::State& state) {
    Run(state, W * H, [](const Objects& o) { oxDraw::PutJitter(0, 0, 3, o.full, 0, 0, W, H); });
}

// ---- references ----

void RunMemcpy(benchmark::State& state, int w, int h) {
    // Filling both vectors touches their memory before the loop, so first-use page faults are not
    // timed.
    std::vector<uint16_t> a(static_cast<size_t>(w) * h, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
// The three sizes match the areas above: 400 x 400 for rotation and stretching, 640 x 480 for the
// tunnel, and the full screen.
void BM_Memcpy400x400(benchmark::State& state) { RunMemcpy(state, 400, 400); }
void BM_Memcpy640x480(benchmark::State& state) { RunMemcpy(state, 640, 480); }
void BM_Memcpy800x600(benchmark::State& state) { RunMemcpy(state, W, H); }

// SDL's scaled blit of an sw x sh picture onto a dw x dh area of an 800 x 600
// surface, keyed with 0 or opaque.
void RunSdlScaled(benchmark::State& state, int sw, int sh, int dw, int dh, bool key) {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    if (!src || !dst) {
        state.SkipWithError("SDL surfaces");
        return;
    }
    // With 256 x 256 and seed 2 these are the very pixels of o.sprite in Scene.
    const std::vector<uint16_t> p = Picture(sw, sh, 2);
    // SDL's pitch is in bytes, hence the cast to uint8_t before the row offset is added, unlike in
    // CopyInto.
    for (int y = 0; y < sh; ++y)
        std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, p.data() + static_cast<size_t>(y) * sw, sw * 2);
    // Key 0 fits the clear runs that Picture writes as 0. Without it they are copied like other
    // pixels.
    if (key) SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_Rect to{0, 0, dw, dh};
    for (auto _ : state) {
        // SDL_BlitScaled writes the clipped rectangle back through its last argument, so each call
        // gets a fresh copy.
        SDL_Rect r = to;
        benchmark::DoNotOptimize(SDL_BlitScaled(src, nullptr, dst, &r));
    }
    state.SetItemsProcessed(state.iterations() * dw * dh);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
void BM_SdlScaled256To400(benchmark::State& state) { RunSdlScaled(state, 256, 256, 400, 400, false); }
void BM_SdlScaled256To400Keyed(benchmark::State& state) { RunSdlScaled(state, 256, 256, 400, 400, true); }
void BM_SdlScaled800To400Keyed(benchmark::State& state) { RunSdlScaled(state, W, H, 400, 300, true); }
void BM_SdlScaled256To640x480(benchmark::State& state) { RunSdlScaled(state, 256, 256, 640, 480, false); }
void BM_SdlScaled256To800x600(benchmark::State& state) { RunSdlScaled(state, 256, 256, W, H, false); }
// Source and target have the same size, so this is the scaled call at 1:1, a keyed reference for
// the full-screen effects.
void BM_SdlScaled800x600(benchmark::State& state) { RunSdlScaled(state, W, H, W, H, true); }

}  // namespace

// The order of registration is the order of the report, so the references stand next to the
// effects they are compared with.
BENCHMARK(BM_DrawRotate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRotateTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRotateZoom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRotateZoomTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRotateFloor)->Unit(benchmark::kMicrosecond);
// Arguments: 1 SSE2, 0 the scalar rule.
BENCHMARK(BM_DrawRotateKernels)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
// Each Arg makes a separate entry, with the value added to its name after a slash.
BENCHMARK(BM_DrawRotateZoomKernels)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRotateFloorKernels)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlScaled256To400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlScaled256To800x600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy400x400)->Unit(benchmark::kMicrosecond);
// Reported in milliseconds, unlike the rest, so it must not be read against its neighbours without
// converting.
BENCHMARK(BM_MakeTunnel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTunnel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlScaled256To640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutStretch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyStretch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlScaled256To400Keyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutStretchDown)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlScaled800To400Keyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Put)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutBandRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutTileBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutWaveScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutWaveBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutTiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRoll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutRowMosaic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutRowSkip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutJitter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlScaled800x600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy800x600)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
