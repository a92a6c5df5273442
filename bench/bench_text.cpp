// Text on the 800 x 600 back buffer (headless): one debug line as the game
// prints it, the game's whole overlay of 56 lines, and a word-wrapped
// paragraph. Each Printf is a whole pass: a font made, the context taken,
// drawn, given back; the glyph cache is what keeps that cheap. When SDL_ttf
// is installed, the same line through it, in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "ox.h"
#include "tests/support/harness.h"

#ifdef OX_HAVE_SDL_TTF
#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

#include "platform/dc/font_cache.h"
#include "platform/dc/font_face.h"
#endif

namespace {

bool Started() {
    static bool ok = [] {
        setenv("OX_PLATFORM", "headless", 1);
        return oxtest::StartEngine(800, 600, 1) == 1;
    }();
    return ok;
}

void BM_PrintfOneLine(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    int i = 0;
    for (auto _ : state) {
        oxText::Printf(10, 10, "fl= %d", i++ & 1023);
    }
}
BENCHMARK(BM_PrintfOneLine);

#ifdef OX_HAVE_SDL_TTF
// The line of BM_PrintfOneLine as a game on SDL_ttf draws it: formatted,
// rendered solid (one bit a pixel, as the engine's glyphs are) in the face
// and em size the engine's Print resolves to (the Gothic face, 12 px cell),
// blitted onto an 800 x 600 5-6-5 surface and freed. The font is opened
// once, as the engine keeps its instance.
void BM_SdlTtfSolidOneLine(benchmark::State& state) {
    platform::LogFont d{};
    d.lfHeight = 12;
    d.lfCharSet = platform::SHIFTJIS_CHARSET;
    std::snprintf(d.lfFaceName, sizeof d.lfFaceName, "%s", "\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E"); /* 標準ゴシック */
    platform::font::Instance* inst = platform::font::InstanceFor(d);
    if (!inst || TTF_Init() != 0) return state.SkipWithError("no Gothic face or no SDL_ttf");
    // SDL_ttf sizes in whole points at a resolution; FreeType rounds
    // points x resolution / 72 to 26.6 pixels, so find the pair that lands
    // on the engine's em exactly.
    const long em64 = std::lround(inst->emPixels * 64);
    int points = 0, dpi = 0;
    for (int p = 1; p <= 200 && !points; ++p) {
        for (int r = 1; r <= 1000; ++r) {
            if (std::lround(p * 64.0 * r / 72.0) == em64) {
                points = p, dpi = r;
                break;
            }
        }
    }
    TTF_Font* font = points ? TTF_OpenFontDPI(inst->primary->file.c_str(), points, unsigned(dpi), unsigned(dpi)) : nullptr;
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 16, SDL_PIXELFORMAT_RGB565);
    if (!font || !screen) {
        if (font) TTF_CloseFont(font);
        SDL_FreeSurface(screen);
        TTF_Quit();
        return state.SkipWithError("SDL_ttf could not open the face");
    }
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    const SDL_Color white{255, 255, 255, 255};
    int i = 0;
    for (auto _ : state) {
        char text[256];
        std::snprintf(text, sizeof text, "fl= %d", i++ & 1023);
        SDL_Surface* line = TTF_RenderText_Solid(font, text, white);
        SDL_Rect at{10, 10, 0, 0};
        if (line) SDL_BlitSurface(line, nullptr, screen, &at);
        SDL_FreeSurface(line);
    }
    state.counters["em_26_6"] = double(em64);
    TTF_CloseFont(font);
    SDL_FreeSurface(screen);
    TTF_Quit();
}
BENCHMARK(BM_SdlTtfSolidOneLine);
#endif

void BM_Overlay56Lines(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    int i = 0;
    for (auto _ : state) {
        for (int line = 0; line < 56; ++line) oxText::Printf(10 + (line / 28) * 200, 10 + (line % 28) * 20, "x= %d", i + line);
        ++i;
    }
    state.SetItemsProcessed(state.iterations() * 56);
}
BENCHMARK(BM_Overlay56Lines)->Unit(benchmark::kMicrosecond);

void BM_DrawBoxParagraph(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no engine");
    const char* para =
        "The falling blocks land on the bottom row one after another; the arrow keys move, turn and "
        "speed up the falling block, and the overlay prints its state every frame. "
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xE0\x90\xDC\x82\xE8\x95\xD4\x82\xB5\x82\xDC\x82\xB7\x81\x42"; /* 日本語の文章も折り返します。 */
    oxText::SetFont(1, 16, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x800000, 0);
    int h = 0;
    for (auto _ : state) {
        h = oxText::DrawBox(100, 100, 500, 500, para, 0);
        benchmark::DoNotOptimize(h);
    }
    oxText::ReleaseFont();
    state.counters["height"] = h;
}
BENCHMARK(BM_DrawBoxParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
