// The drawing module's frame operations on an 800 x 600 5-6-5 screen
// (headless), side by side with SDL's software blitter on the same pixels and
// with memcpy/memset of the same bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "platform/surface.h"
#include "tests/support/harness.h"

namespace {

// Times oxDraw's frame operations, then SDL blits of the same pixels, then memcpy and memset of
// one frame's bytes. The first call to TheScene starts the engine and builds every picture, and
// later calls return that same scene, so the drawing benchmarks share one back surface and one SDL
// screen. Each of them fetches the scene before its loop, which keeps the set-up out of the
// timing. Full-screen copies and fills report bytes per second; the sprite and one-pixel loops
// report the time of 100 draws.
constexpr int kW = 800, kH = 600;
constexpr int kSpriteW = 64, kSpriteH = 48, kSprites = 100;

// Pixels with about 30% transparent (0) pixels in runs of irregular length.
std::vector<uint16_t> KeyedPixels(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> px(static_cast<size_t>(w) * h);
    size_t i = 0;
    while (i < px.size()) {
        // Opaque runs are 1 to 45 pixels long, 23 on average, and clear runs 1 to 19, 10 on
        // average, so 10 of every 33 pixels are clear, about 30%.
        size_t opaque = 1 + rng() % 45, clear = 1 + rng() % 19;
        // Setting the lowest bit keeps an opaque pixel from ever being 0, the transparent value.
        for (size_t k = 0; k < opaque && i < px.size(); ++k) px[i++] = static_cast<uint16_t>(rng() | 1);
        for (size_t k = 0; k < clear && i < px.size(); ++k) px[i++] = 0;
    }
    return px;
}

// The ints are object numbers that index DRAW.objects. The vectors keep the source pixels, from
// which the engine's and SDL's copies are both made. The SDL pointers are plain, so copying a
// Scene shares the surfaces.
struct Scene {
    int picture = 0, sprite = 0, opaque = 0;
    std::vector<uint16_t> picturePixels, spritePixels;
    SDL_Surface *sdlScreen = nullptr, *sdlPicture = nullptr, *sdlPictureRle = nullptr, *sdlSprite = nullptr,
                *sdlSpriteRle = nullptr, *sdlOpaque = nullptr;
};

// Writes straight into an object's surface, row by row because of the pitch. The source is read
// with the surface's own width and height, so `px` must hold at least width * height pixels.
void Fill(platform::Surface* s, const std::vector<uint16_t>& px) {
    for (int y = 0; y < s->height; ++y)
        std::memcpy(s->pixels + static_cast<size_t>(y) * s->pitch, px.data() + static_cast<size_t>(y) * s->width,
                    static_cast<size_t>(s->width) * 2);
}

// Builds an SDL surface with the given pixels, which the caller then owns. The key is 0, matching
// the clear pixels of KeyedPixels; `px` must hold w * h of them.
SDL_Surface* SdlCopy(const std::vector<uint16_t>& px, int w, int h, bool key, bool rle) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    px.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 2);
    if (key) SDL_SetColorKey(s, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(s, rle ? 1 : 0);
    return s;
}

Scene& TheScene() {
    // A function-local static: the lambda runs on the first call only, whichever benchmark makes
    // it, so a filtered run that starts in the middle of the list still gets a full scene.
    static Scene scene = [] {
        Scene s;
        oxtest::StartEngine(kW, kH, 1);
        // Without this, Flip could wait for the vertical blank and its benchmark would measure
        // that wait.
        oxDraw::SetVSync(0);
        s.picturePixels = KeyedPixels(kW, kH, 1);
        s.spritePixels = KeyedPixels(kSpriteW, kSpriteH, 2);
        s.picture = oxDraw::CreateObject(kW, kH, 2);
        s.sprite = oxDraw::CreateObject(kSpriteW, kSpriteH, 2);
        s.opaque = oxDraw::CreateObject(kW, kH, 2);
        // The objects have to exist before this, since their surfaces are looked up by the numbers
        // CreateObject returned.
        Fill(oxDraw::DRAW.objects[s.picture].surface, s.picturePixels);
        Fill(oxDraw::DRAW.objects[s.sprite].surface, s.spritePixels);
        std::vector<uint16_t> opaque = s.picturePixels;
        // Turns each 0 into 1 and leaves the other pixels as they are, for they are odd already.
        // The picture has no transparent pixel left but is otherwise unchanged.
        for (auto& p : opaque) p |= 1;
        Fill(oxDraw::DRAW.objects[s.opaque].surface, opaque);
        s.sdlScreen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
        // Each keyed picture exists twice, plain and RLE, because the encoding is a property of
        // the surface and not of the blit.
        s.sdlPicture = SdlCopy(s.picturePixels, kW, kH, true, false);
        s.sdlPictureRle = SdlCopy(s.picturePixels, kW, kH, true, true);
        s.sdlSprite = SdlCopy(s.spritePixels, kSpriteW, kSpriteH, true, false);
        s.sdlSpriteRle = SdlCopy(s.spritePixels, kSpriteW, kSpriteH, true, true);
        s.sdlOpaque = SdlCopy(opaque, kW, kH, false, false);
        return s;
    }();
    return scene;
}

// Sprite positions spread over the screen, some overlapping.
SDL_Rect SpriteAt(int i) { return SDL_Rect{(i % 10) * 73 + 7, (i / 10) * 53 + 11, kSpriteW, kSpriteH}; }

// 960,000 bytes. The 64-bit type matters once this is multiplied by the iterations: 32 bits would
// overflow after about 2,200 of them.
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 2;

// ---- the engine ----

void BM_DrawPutPicture(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) oxDraw::Put(0, 0, s.picture, 0, 0, kW, kH);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_DrawPutPicture)->Unit(benchmark::kMicrosecond);

void BM_DrawPutSprites(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            // Positions run from (7, 11) to (664, 488), so even the last sprite ends at (728,
            // 536), inside the screen, and none is cut.
            SDL_Rect r = SpriteAt(i);
            oxDraw::Put(r.x, r.y, s.sprite, 0, 0, kSpriteW, kSpriteH);
        }
}
BENCHMARK(BM_DrawPutSprites)->Unit(benchmark::kMicrosecond);

// The same sprites straight to the blitter: what Put adds per call (object
// look-up, clipping) is the difference from BM_DrawPutSprites.
void BM_DrawPutSpritesBlitterOnly(benchmark::State& state) {
    Scene& s = TheScene();
    // Both surfaces are fetched before the loop, so the object look-up is not part of the time.
    platform::Surface* back = oxDraw::DRAW.back;
    platform::Surface* sprite = oxDraw::DRAW.objects[s.sprite].surface;
    const platform::Rect r{0, 0, kSpriteW, kSpriteH};
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            SDL_Rect d = SpriteAt(i);
            benchmark::DoNotOptimize(platform::BltFast(back, d.x, d.y, sprite, &r, true));
        }
}
BENCHMARK(BM_DrawPutSpritesBlitterOnly)->Unit(benchmark::kMicrosecond);

// 100 keyed Puts of one pixel: the fixed cost of a call, engine and blitter.
void BM_DrawPutOnePixel(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            SDL_Rect r = SpriteAt(i);
            // The last four numbers are two corners, the second exclusive: 5,5 to 6,6 is the
            // single pixel at (5, 5).
            oxDraw::Put(r.x, r.y, s.sprite, 5, 5, 6, 6);
        }
}
BENCHMARK(BM_DrawPutOnePixel)->Unit(benchmark::kMicrosecond);

void BM_DrawPutOnePixelBlitterOnly(benchmark::State& state) {
    Scene& s = TheScene();
    platform::Surface* back = oxDraw::DRAW.back;
    platform::Surface* sprite = oxDraw::DRAW.objects[s.sprite].surface;
    // The same pixel as in BM_DrawPutOnePixel, so the difference between the two is what Put
    // itself costs.
    const platform::Rect r{5, 5, 6, 6};
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            SDL_Rect d = SpriteAt(i);
            benchmark::DoNotOptimize(platform::BltFast(back, d.x, d.y, sprite, &r, true));
        }
}
BENCHMARK(BM_DrawPutOnePixelBlitterOnly)->Unit(benchmark::kMicrosecond);

void BM_SdlKeyedOnePixelRle(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            // An SDL_Rect holds a width and a height, so the same pixel is written 5, 5, 1, 1 here
            // and not 5, 5, 6, 6.
            SDL_Rect src{5, 5, 1, 1}, d = SpriteAt(i);
            SDL_BlitSurface(s.sdlSpriteRle, &src, s.sdlScreen, &d);
        }
}
BENCHMARK(BM_SdlKeyedOnePixelRle)->Unit(benchmark::kMicrosecond);

void BM_DrawCopy(benchmark::State& state) {
    Scene& s = TheScene();
    // Uses the picture without zero pixels, the same data that BM_SdlOpaqueBlit copies.
    for (auto _ : state) oxDraw::Copy(0, 0, s.opaque, 0, 0, kW, kH);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_DrawCopy)->Unit(benchmark::kMicrosecond);

void BM_DrawClear(benchmark::State& state) {
    // Called only for its effect: when this benchmark runs alone, the engine has not been started
    // yet.
    TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(oxDraw::Clear());
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_DrawClear)->Unit(benchmark::kMicrosecond);

void BM_DrawBlendRect(benchmark::State& state) {
    TheScene();
    // 0xF800 is full red in 5-6-5.
    for (auto _ : state) benchmark::DoNotOptimize(oxDraw::BlendRect(0, 0, kW, kH, 0xF800));
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_DrawBlendRect)->Unit(benchmark::kMicrosecond);

void BM_DrawFlipHeadless(benchmark::State& state) {
    TheScene();
    for (auto _ : state) oxDraw::Flip();
}
BENCHMARK(BM_DrawFlipHeadless)->Unit(benchmark::kMicrosecond);

// ---- SDL's software blitter on the same pixels ----

void SdlBlit(benchmark::State& state, SDL_Surface* src) {
    Scene& s = TheScene();
    for (auto _ : state) {
        // Set afresh in each iteration, since SDL stores the clipped rectangle in it.
        SDL_Rect d{0, 0, kW, kH};
        benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, s.sdlScreen, &d));
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
// TheScene() is evaluated for the argument first, so the surface exists before SdlBlit starts.
void BM_SdlKeyedBlit(benchmark::State& state) { SdlBlit(state, TheScene().sdlPicture); }
BENCHMARK(BM_SdlKeyedBlit)->Unit(benchmark::kMicrosecond);
void BM_SdlKeyedBlitRle(benchmark::State& state) { SdlBlit(state, TheScene().sdlPictureRle); }
BENCHMARK(BM_SdlKeyedBlitRle)->Unit(benchmark::kMicrosecond);
void BM_SdlOpaqueBlit(benchmark::State& state) { SdlBlit(state, TheScene().sdlOpaque); }
BENCHMARK(BM_SdlOpaqueBlit)->Unit(benchmark::kMicrosecond);

// Draws the same 100 positions as BM_DrawPutSprites, so the times compare directly. The caller
// chooses the plain or the RLE sprite.
void SdlSprites(benchmark::State& state, SDL_Surface* src) {
    Scene& s = TheScene();
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i) {
            SDL_Rect d = SpriteAt(i);
            SDL_BlitSurface(src, nullptr, s.sdlScreen, &d);
        }
}
void BM_SdlKeyedSprites(benchmark::State& state) { SdlSprites(state, TheScene().sdlSprite); }
BENCHMARK(BM_SdlKeyedSprites)->Unit(benchmark::kMicrosecond);
void BM_SdlKeyedSpritesRle(benchmark::State& state) { SdlSprites(state, TheScene().sdlSpriteRle); }
BENCHMARK(BM_SdlKeyedSpritesRle)->Unit(benchmark::kMicrosecond);

void BM_SdlFillRect(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(SDL_FillRect(s.sdlScreen, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_SdlFillRect)->Unit(benchmark::kMicrosecond);

// ---- the memory floor ----

void BM_Memcpy(benchmark::State& state) {
    // Filling both arrays touches their memory before the loop, so first-use page faults are not
    // timed.
    std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State& state) {
    std::vector<uint8_t> a(kFrameBytes, 1);
    for (auto _ : state) {
        std::memset(a.data(), 0, a.size());
        // Nothing reads the array, so without this the compiler could remove the memset.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
