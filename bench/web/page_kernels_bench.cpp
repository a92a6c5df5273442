// The page's CPU work under node, scalar beside SIMD in one process:
//   - one whole frame of the falling-block game on the headless backend, the
//     frame bench/bench_blocks.cpp times natively (BM_GameFrame), at the
//     scalar level and at the page's own (LimitSimdForTest);
//   - each row kernel family's scalar row and its SSE2 body over an 800 x 600
//     screen, and which of the two the page's dispatch runs.
// Rounds alternate the forms so that a busy machine slows both alike; each
// figure is the median of the rounds.
//   node page_kernels_bench.js [rounds]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/game_frame.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/filter_kernels.h"
#include "engine/effects/rotate_kernels.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/audio/audio_backend.h"
#include "platform/cpu.h"
#include "platform/dc/font_cache.h"
#include "platform/dc/raster.h"
#include "platform/surface.h"
#include "platform/pixels/blit_kernels.h"
#include "tests/support/effect_rows.h"

namespace {

namespace cpu = platform::cpu;
using namespace oxDraw;

constexpr size_t kWidth = 800, kHeight = 600;

// The clock's starting point is arbitrary, so a value means something only when subtracted from
// another.
double NowUs() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes its own copy because sorting reorders it. An even count gives the upper of the two middle
// values: four times give index 2. An empty vector has no element to return, so callers need at
// least one round.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median time of one call of each form, the forms taking turns round by round.
std::vector<double> TimeForms(const std::vector<std::function<void()>>& forms, int rounds, int calls) {
    // took[k] gathers one average per round for form k, and the result keeps the order of the
    // forms.
    std::vector<std::vector<double>> took(forms.size());
    // One untimed call of each form fills caches and does any first-use work, which would
    // otherwise fall on the first round.
    for (const auto& f : forms) f();  // warm
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < forms.size(); ++k) {
            const double t0 = NowUs();
            for (int i = 0; i < calls; ++i) forms[k]();
            // Stored per call: 3 calls taking 900 us together are recorded as 300.
            took[k].push_back((NowUs() - t0) / calls);
        }
    std::vector<double> out;
    for (auto& t : took) out.push_back(Median(t));
    return out;
}

// A screen of source and destination pixels, about 30% of the source 0.
struct Screen {
    // s is the source and d the destination that kernels write; keep is the untouched copy d is
    // restored from.
    std::vector<uint16_t> s, d, keep;
    Screen() {
        std::mt19937 rng(29);
        effecttest::Rows rows(rng, kWidth * kHeight);
        s = rows.s, d = rows.d, keep = rows.d;
    }
    // Row y of the source and (fresh each call) of the destination.
    template <class Row>
    void Rows(Row row) {
        // Restoring d lets kernels that read the destination start from the same pixels on each
        // call. The copy of 960,000 bytes is inside the timed call, so times taken through Rows
        // include it, equally for the three forms.
        std::copy(keep.begin(), keep.end(), d.begin());
        for (size_t y = 0; y < kHeight; ++y) row(s.data() + y * kWidth, d.data() + y * kWidth, kWidth);
    }
};

// One line of the report: three ways to do the same work, each a closure that takes no arguments
// and covers the whole job, so TimeForms can run them in turn.
struct Kernel {
    const char* name;
    std::function<void()> scalar, sse2, page;  // page: the form the dispatch gives at the page's level
};

// rowsOf keeps references to its arguments, so this mask and the flag below need storage that
// outlives the table. A literal passed there would be gone before the first row ran. The mask
// covers the top five and bottom five bits, red and blue in 5-6-5.
constexpr uint16_t kMask = 0xF81F;
constexpr bool kReversed = true;

// Times the whole game at two levels. Both forms advance the same game and clock, so they time
// successive stretches of play, not the same frames twice.
void GameFrames(int rounds) {
    benchgame::Start();
    uint32_t t = 1000;
    // The level is captured by value, since the parameter is gone once the closure is returned; t
    // is captured by reference so that the forms share one clock. A call runs 100 frames and moves
    // the clock on by 1600 ms.
    auto frames = [&](cpu::Simd level) {
        return [&t, level] {
            cpu::LimitSimdForTest(level);
            for (int i = 0; i < 100; ++i) benchgame::Frame(&t);
        };
    };
    // One call per round is enough, as a form already holds 100 frames; the printout divides by
    // 100 to get one frame.
    const std::vector<double> us = TimeForms({frames(cpu::Simd::Scalar), frames(cpu::Available())}, rounds, 1);
    // Puts the limit back to Avx2, the same value the helpers in Kernels restore, so that the last
    // form's level does not carry over into what follows.
    cpu::LimitSimdForTest(cpu::Simd::Avx2);
    std::printf("game frame (headless, as BM_GameFrame): scalar %.1f us, %s %.1f us (%.2fx)\n", us[0] / 100,
                cpu::NameOf(cpu::Available()), us[1] / 100, us[0] / us[1]);
    oxtest::StopEngine();
}

// Builds the kernels' parameters, then small adapters that turn a row function into a whole-screen
// closure, then the table of three forms per kernel, and times it. The closures hold references to
// locals of this function, so they must not be kept after it returns.
void Kernels(int rounds) {
    // Has to come first: the setups below read masks, shifts and maxima from DRAW.pf.
    effecttest::UseLayout(effecttest::k565);
    colour::Layout5 l;
    colour::MakeLayout5(DRAW.pf.mask, &l);
    const int amount[3] = {9, 17, 4};
    colour::AddSetup add;
    colour::MakeLossSetup(l, amount, &add);
    colour::BrightSetup bright;
    colour::MakeLossSetup(l, amount, &bright);
    colour::ShadeMix shadeMix{};
    translucent::AlphaMix alphaMix{};
    for (int ch = 0; ch < 3; ++ch) {
        // Both mixes use 0.4 for the three channels, and the alpha mix weights the other side by
        // the remaining 0.6.
        shadeMix.factor[ch] = alphaMix.a[ch] = 0.4f;
        alphaMix.w[ch] = 1.0f - alphaMix.a[ch];
        shadeMix.shift[ch] = alphaMix.shift[ch] = DRAW.pf.shift[ch];
        shadeMix.max[ch] = alphaMix.max[ch] = DRAW.pf.max[ch];
    }
    colour::ShadeSetup shade;
    // The setup makers report whether they could express the values; the answers are collected and
    // tested together before anything is timed.
    const bool shadeFound = colour::MakeShadeSetup(shadeMix, &shade);
    translucent::AlphaPair pair;
    const bool pairFound = translucent::MakeAlphaPair(alphaMix, &pair);
    translucent::AlphaMix eighths = alphaMix;
    // Three eighths and five eighths add up to 1 and are exact in binary, which 0.4 and 0.6 are
    // not; the integer form gets these in place of alphaMix's weights.
    for (int ch = 0; ch < 3; ++ch) eighths.a[ch] = 0.375f, eighths.w[ch] = 0.625f;
    translucent::AlphaInt alphaInt;
    const bool intFound = translucent::MakeAlphaInt(eighths, false, &alphaInt);
    const int fadeLevels[3] = {11, 20, 5};
    translucent::FadeSetup fade;
    const bool fadeFound = translucent::MakeFadeSetup(DRAW.pf.mask, fadeLevels, &fade);
    const int flags[3] = {1, 0, 1};
    const filters::RowSetup noise = filters::MakeRowSetup(DRAW.pf, flags, 2, true);
    if (!shadeFound || !pairFound || !intFound || !fadeFound) {
        std::printf("a kernel's setup was refused; its figures would mean nothing\n");
        std::exit(1);
    }
    const uint16_t half = static_cast<uint16_t>(DRAW.pf.halfMask);

    Screen sc;
    // A row kernel over the screen: fn(s, d, n, args...) for every row.
    auto rowsOf = [&sc](auto fn, const auto&... args) {
        // fn is copied into the closure but args are held by reference, so whatever is passed must
        // live as long as the table.
        return [&sc, fn, &args...] { sc.Rows([&](const uint16_t* s, uint16_t* d, size_t n) { fn(s, d, n, args...); }); };
    };
    // The smoothing and the 2 x 2 blur read the rows above and below.
    auto smoothOf = [&sc, &l](auto fn) {
        return [&sc, &l, fn] {
            // Rows 1 to 598, so that the row above and the row below both exist.
            for (size_t y = 1; y + 1 < kHeight; ++y) {
                const size_t at = y * kWidth;
                const colour::SmoothRows rows{sc.s.data() + at, sc.s.data() + at - kWidth, sc.s.data() + at + kWidth,
                                              sc.d.data() + at, sc.d.data() + at - kWidth, sc.d.data() + at + kWidth};
                fn(rows, kWidth, l);
            }
        };
    };
    auto blur2Of = [&sc, &l](auto fn) {
        return [&sc, &l, fn] {
            // Stops at row 598, because the row below is read as well.
            for (size_t y = 0; y + 1 < kHeight; ++y) {
                const uint16_t* a = sc.s.data() + y * kWidth;
                fn(a, a + kWidth, a, sc.d.data() + y * kWidth, kWidth, l);
            }
        };
    };
    // The running blur's column sums and windows (a 9 x 9 window).
    std::vector<uint16_t> cols(3 * kWidth), prefixRows(3 * (kWidth + 1));
    // Three planes of 800 sums in one buffer, one per channel.
    uint16_t* const col[3] = {cols.data(), cols.data() + kWidth, cols.data() + 2 * kWidth};
    // A running sum needs one entry more than its columns, 801 here, so that the sum of columns i
    // to j - 1 is entry j less entry i.
    uint16_t* const prefixOut[3] = {prefixRows.data(), prefixRows.data() + kWidth + 1,
                                    prefixRows.data() + 2 * (kWidth + 1)};
    // Read-only views of the same memory: the column sums written through col are what the prefix
    // kernel reads, and its output is what the window kernel reads.
    const uint16_t* const colIn[3] = {col[0], col[1], col[2]};
    const uint16_t* const prefix[3] = {prefixOut[0], prefixOut[1], prefixOut[2]};
    colour::BlurDivide divide;
    // 81 is the number of pixels in a 9 x 9 window.
    if (!colour::MakeBlurDivide(81, &divide)) std::exit(1);
    auto columnsOf = [&sc, &col, &l](colour::ColumnSumsFn fn) {
        return [&sc, &col, &l, fn] {
            // Row y enters the window as row y - 9 leaves it, so the loop starts at row 9, paired
            // with row 0.
            for (size_t y = 9; y < kHeight; ++y)
                fn(sc.s.data() + y * kWidth, sc.s.data() + (y - 9) * kWidth, col, kWidth, l);
        };
    };
    auto prefixOf = [&colIn, &prefixOut](auto fn) {
        return [&colIn, &prefixOut, fn] {
            // The column sums stay the same for the 600 passes; the figure is the cost of one pass
            // per screen row.
            for (size_t y = 0; y < kHeight; ++y) fn(colIn, prefixOut, kWidth);
        };
    };
    auto windowsOf = [&sc, &prefix, &divide, &l](auto fn) {
        return [&sc, &prefix, &divide, &l, fn] {
            // A window 9 wide fits at 800 - 9 + 1 = 792 places in a row, hence kWidth - 8.
            for (size_t y = 0; y < kHeight; ++y)
                fn(prefix, sc.s.data() + y * kWidth, sc.d.data() + y * kWidth, kWidth - 8, 9, divide, l);
        };
    };
    // The cross-fade with a level of its own for every column.
    std::vector<uint16_t> loss(6 * kWidth);
    // The pointers start out null and are filled in below; l has to be in place first because its
    // shifts position the levels.
    colour::FadeLanes lanes{l, {}, {}};
    for (int ch = 0; ch < 3; ++ch) {
        uint16_t* sLoss = loss.data() + ch * kWidth;
        uint16_t* dLoss = loss.data() + (3 + ch) * kWidth;
        for (size_t x = 0; x < kWidth; ++x) {
            // The level climbs from 0 at the left to 30 at column 799; column 400 gives 12400 /
            // 800 = 15.
            const uint16_t L = static_cast<uint16_t>(x * 31 / kWidth);
            sLoss[x] = static_cast<uint16_t>(L << l.shift5[ch]);
            // The two losses add up to 31 in a column: at column 400 the source loses 15 and the
            // destination 16, each shifted to its channel's place.
            dLoss[x] = static_cast<uint16_t>((31 - L) << l.shift5[ch]);
        }
        lanes.sourceLoss[ch] = sLoss, lanes.destLoss[ch] = dLoss;
    }
    std::vector<uint8_t> rnd(kWidth * kHeight);
    for (auto& b : rnd) b = static_cast<uint8_t>(std::rand());
    // Works in place on the destination without restoring it, so a call starts from what the
    // previous one left. The random bytes are one per pixel.
    auto noiseOf = [&sc, &rnd, &noise](filters::NoiseRowFn fn) {
        return [&sc, &rnd, &noise, fn] {
            for (size_t y = 0; y < kHeight; ++y) fn(sc.d.data() + y * kWidth, rnd.data() + y * kWidth, kWidth, noise);
        };
    };
    // The fire reads one pixel either side of the rows below.
    std::vector<uint8_t> averaged(kWidth);
    // About three columns in four are marked 1, the rest 0, so both cases turn up in irregular
    // order.
    for (auto& a : averaged) a = static_cast<uint8_t>(std::rand() % 4 != 0);
    const filters::RowSetup fire = filters::MakeRowSetup(DRAW.pf, flags, 0, false);
    auto fireOf = [&sc, &averaged, &fire](filters::FireRowFn fn) {
        return [&sc, &averaged, &fire, fn] {
            // The last y is 596, which reads source rows 597 and 598. Reading one pixel beyond
            // either end of those rows lands in a neighbouring row, still inside the buffer.
            for (size_t y = 1; y + 3 < kHeight; ++y)
                fn(sc.d.data() + y * kWidth, sc.s.data() + (y + 1) * kWidth, sc.s.data() + (y + 2) * kWidth,
                   averaged.data(), kWidth, fire);
        };
    };
    std::vector<uint16_t> lights(3 * kWidth);
    // Light values run from 0 to 47, in one plane of 800 per channel.
    for (auto& v : lights) v = static_cast<uint16_t>(std::rand() % 48);
    const uint16_t* const light[3] = {lights.data(), lights.data() + kWidth, lights.data() + 2 * kWidth};
    auto glowOf = [&sc, &light, &fire](filters::GlowRowFn fn) {
        return [&sc, &light, &fire, fn] {
            // The row number is passed modulo 16, so row 17 gets the same value as row 1.
            for (size_t y = 0; y < kHeight; ++y) fn(sc.d.data() + y * kWidth, light, kWidth, static_cast<int>(y % 16), fire);
        };
    };
    filters::Spread spread;
    if (!filters::MakeSpread(DRAW.pf, &spread)) std::exit(1);
    std::vector<uint32_t> sums(kWidth);
    auto blurSumOf = [&sc, &sums, &spread](filters::BlurSumRowFn fn) {
        return [&sc, &sums, &spread, fn] {
            for (size_t y = 1; y + 1 < kHeight; ++y) {
                const uint16_t* row = sc.s.data() + y * kWidth;
                // Passes the right-hand neighbours, the row above and the row below. The last
                // pixel has no right-hand neighbour, so the count is 799 and the read ends at
                // column 799.
                fn(row + 1, row - kWidth, row + kWidth, sums.data(), kWidth - 1, spread);
            }
        };
    };
    // The keyed copy and fill over the screen as the blitter calls them.
    auto keyOf = [&sc](platform::blit::KeyRect16Fn fn) {
        // The key is 0, the value of about 30% of the source. The whole screen goes in one call,
        // with pitches in bytes: 800 pixels make 1600.
        return [&sc, fn] {
            fn(reinterpret_cast<uint8_t*>(sc.d.data()), kWidth * 2, reinterpret_cast<const uint8_t*>(sc.s.data()),
               kWidth * 2, kWidth, kHeight, 0);
        };
    };
    std::vector<uint32_t> wide(kWidth * kHeight), wideKeep(kWidth * kHeight);
    // Pixels that are 0 in the 16-bit source become the 32-bit key, so the holes fall in the same
    // places. Others repeat their value in both halves: 0x1234 becomes 0x12341234.
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = sc.s[i] == 0 ? 0x00FF00FFu : sc.s[i] * 0x10001u;
    // Despite its name, wideKeep is the destination here, and wide is the source.
    auto key32Of = [&wide, &wideKeep](platform::blit::KeyRect32Fn fn) {
        return [&wide, &wideKeep, fn] {
            fn(reinterpret_cast<uint8_t*>(wideKeep.data()), kWidth * 4, reinterpret_cast<const uint8_t*>(wide.data()),
               kWidth * 4, kWidth, kHeight, 0x00FF00FF);
        };
    };
    auto fillOf = [&sc](platform::blit::Fill16Fn fn) {
        return [&sc, fn] {
            for (size_t y = 0; y < kHeight; ++y) fn(sc.d.data() + y * kWidth, kWidth, 0x1234);
        };
    };
    // A 37-degree turn at zoom 1.5 of a 256 x 256 source, tiled.
    std::vector<int32_t> index(kWidth);
    // Times the making of source indices for a row; no pixels are fetched or written.
    auto turnOf = [&index](void (*fn)(rotate::Mapping, const rotate::RotateRow&, int32_t*, int)) {
        return [&index, fn] {
            for (size_t y = 0; y < kHeight; ++y) {
                // The start lies 400 columns, half the width, back along (287, 216), and moves by
                // (216, -287) per row, at right angles to it. The cast matters: y is unsigned, and
                // without it the negative start values would wrap round.
                const rotate::RotateRow r{256, 256, 256, 128, 128, -400 * 287 + static_cast<int64_t>(y) * 216,
                                          -400 * 216 - static_cast<int64_t>(y) * 287, 287, 216, 1.5, 1.5};
                fn(rotate::Mapping::ZoomTile, r, index.data(), static_cast<int>(kWidth));
            }
        };
    };
    // A second of 16-bit stereo at 1.3 times the output's rate, 32 voices.
    namespace audio = platform::audio::detail;
    audio::Voice voice{};
    // Format 1 is PCM: two channels at 44100 frames a second, 4 bytes a frame and so 176400 bytes
    // a second, 16 bits a sample.
    voice.format = {1, 2, 44100, 44100 * 4, 4, 16, 0};
    voice.frames = 44100;
    voice.data.resize(voice.frames * 4);
    for (auto& b : voice.data) b = static_cast<uint8_t>(std::rand());
    voice.playing = voice.looping = true;
    // 57330 is 1.3 x 44100. Against an output of 48000 a second, an output frame covers about 1.19
    // source frames, so one second of output needs more than the 44100 frames held and the voice
    // has to loop.
    voice.volume = -600, voice.pan = 300, voice.frequency = 57330;
    std::vector<float> acc(2 * 48000);
    auto mixOf = [&voice, &acc](void (*fn)(audio::Voice&, float*, int, int)) {
        return [&voice, &acc, fn] {
            // One voice is mixed 32 times over, so the passes share a single set of samples.
            for (int v = 0; v < 32; ++v) fn(voice, acc.data(), 48000, 48000);
        };
    };
    // 400 glyphs of 12 x 16 px, every other column set, into a 16-bit screen.
    platform::font::Glyph glyph;
    // Sixteen rows, numbered -14 to 1, of six runs one pixel wide: 96 runs, the end column being
    // one past the pixel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; x += 2) glyph.runs.push_back({y - 14, x, x + 1});
    platform::font::Finish(&glyph);
    // Released at the end of the function, after the timing, because the glyph closures draw on
    // it.
    platform::Surface* screen = platform::CreateSurface(800, 600, platform::Format565(), platform::MemoryKind::System);
    const platform::raster::Box box = platform::raster::SurfaceBox(screen);
    auto glyphsAt = [&glyph, screen, box](cpu::Simd level) {
        return [&glyph, screen, box, level] {
            cpu::LimitSimdForTest(level);
            // Fifty glyphs a line on eight lines. The last one is drawn at x = 8 + 49 * 15 = 743
            // and y = 160, so the batch stays within the screen.
            for (int k = 0; k < 400; ++k)
                platform::raster::Glyph(screen, box, glyph, 8 + (k % 50) * 15, 20 + (k / 50) * 20, 0xF81F);
            cpu::LimitSimdForTest(cpu::Simd::Avx2);
        };
    };
    // Runs f under a level limit and then puts the limit back to Avx2. It serves kernels that are
    // timed through their dispatching function, such as MixVoice, where the SSE2 form is had by
    // limiting the level.
    auto at = [](cpu::Simd level, std::function<void()> f) {
        return [level, f] {
            cpu::LimitSimdForTest(level);
            f();
            cpu::LimitSimdForTest(cpu::Simd::Avx2);
        };
    };
    const cpu::Simd scalar = cpu::Simd::Scalar;

    // Each kernel: its scalar row, its SSE2 body, and what the page's dispatch runs.
    const colour::Kernels& use = colour::Use();
    // Entries such as use.add and HalfRow() choose their function while the table is built, so
    // limits set later during timing do not change them. The order matters for the blur:
    // ColumnSums, PrefixSums3 and BlurWindows each read what the one before left in the shared
    // buffers.
    const std::vector<Kernel> kernels = {
        {"AddRow", rowsOf(colour::AddRowScalar, add), rowsOf(colour::sse2::AddRow, add), rowsOf(use.add, add)},
        {"SubtractRow", rowsOf(colour::SubtractRowScalar, l), rowsOf(colour::sse2::SubtractRow, l),
         rowsOf(use.subtract, l)},
        {"BrightRow", rowsOf(colour::BrightRowScalar, bright), rowsOf(colour::sse2::BrightRow, bright),
         rowsOf(use.bright, bright)},
        {"GreyRow", rowsOf(colour::GreyRowScalar, l), rowsOf(colour::sse2::GreyRow, l), rowsOf(use.grey, l)},
        {"ChannelsRow", rowsOf(colour::ChannelsRowScalar, kMask), rowsOf(colour::sse2::ChannelsRow, kMask),
         rowsOf(use.channels, kMask)},
        {"FadeRowLanes", rowsOf(colour::FadeRowLanesScalar, lanes), rowsOf(colour::sse2::FadeRowLanes, lanes),
         rowsOf(use.fadeLanes, lanes)},
        {"ShadeRow", rowsOf(colour::ShadeRowScalar, shade), rowsOf(colour::sse2::ShadeRow, shade),
         rowsOf(use.shade, shade)},
        {"MirrorRow", rowsOf(colour::MirrorRowScalar, kReversed), rowsOf(colour::sse2::MirrorRow, kReversed),
         rowsOf(use.mirror, kReversed)},
        {"SmoothRow", smoothOf(colour::SmoothRowScalar), smoothOf(colour::sse2::SmoothRow), smoothOf(use.smooth)},
        {"Blur2Row", blur2Of(colour::Blur2RowScalar), blur2Of(colour::sse2::Blur2Row), blur2Of(use.blur2)},
        {"ColumnSums", columnsOf(colour::ColumnSumsScalar), columnsOf(colour::sse2::ColumnSums),
         columnsOf(use.columnSums)},
        {"PrefixSums3", prefixOf(colour::PrefixSums3Scalar), prefixOf(colour::PrefixSums3Sse2),
         prefixOf(use.prefixSums3)},
        {"BlurWindows", windowsOf(colour::BlurWindowsScalar), windowsOf(colour::sse2::BlurWindows),
         windowsOf(use.blurWindows)},
        {"HalfRow", rowsOf(translucent::HalfRowScalar, half), rowsOf(translucent::sse2::HalfRow, half),
         rowsOf(translucent::HalfRow(), half)},
        {"FadeRow", rowsOf(translucent::FadeRowScalar, fade), rowsOf(translucent::sse2::FadeRow, fade),
         rowsOf(translucent::FadeRow(), fade)},
        {"AlphaRowPair", rowsOf(translucent::AlphaRowPairScalar, pair), rowsOf(translucent::sse2::AlphaRowPair, pair),
         rowsOf(translucent::AlphaPairRow(), pair)},
        {"AlphaRowInt", rowsOf(translucent::AlphaRowInt, alphaInt), rowsOf(translucent::AlphaRowIntSse2, alphaInt),
         rowsOf(translucent::AlphaIntRow(), alphaInt)},
        {"NoiseRow", noiseOf(filters::NoiseRowScalar), noiseOf(filters::sse2::NoiseRow), noiseOf(filters::NoiseRow())},
        {"FireRow", fireOf(filters::FireRowScalar), fireOf(filters::sse2::FireRow), fireOf(filters::FireRow())},
        {"GlowRow", glowOf(filters::GlowRowScalar), glowOf(filters::sse2::GlowRow), glowOf(filters::GlowRow())},
        {"BlurSumRow", blurSumOf(filters::BlurSumRowScalar), blurSumOf(filters::sse2::BlurSumRow),
         blurSumOf(filters::BlurSumRow())},
        {"KeyRect16", keyOf(platform::blit::KeyRect16Scalar), keyOf(platform::blit::sse2::KeyRect16),
         keyOf(platform::blit::KeyRect16())},
        {"KeyRect32", key32Of(platform::blit::KeyRect32Scalar), key32Of(platform::blit::sse2::KeyRect32),
         key32Of(platform::blit::KeyRect32())},
        {"Fill16", fillOf(platform::blit::Fill16Scalar), fillOf(platform::blit::sse2::Fill16),
         fillOf(platform::blit::Fill16())},
        {"IndexRow (zoom, tile)", turnOf(rotate::IndexRowScalar), turnOf(rotate::IndexRowSse2),
         turnOf(rotate::IndexRow)},
        {"MixVoice, 32 voices", mixOf(audio::MixVoiceReference), at(cpu::Simd::Sse2, mixOf(audio::MixVoice)),
         mixOf(audio::MixVoice)},
        {"Glyph, 400", glyphsAt(scalar), glyphsAt(cpu::Simd::Sse2), glyphsAt(cpu::Available())},
    };
    std::printf("%-22s %10s %10s %8s %10s\n", "kernel, 800 x 600", "scalar us", "sse2 us", "speed-up", "page us");
    for (const Kernel& k : kernels) {
        // Three calls make one sample, and the median is taken over the rounds.
        const std::vector<double> us = TimeForms({k.scalar, k.sse2, k.page}, rounds, 3);
        // The form the page runs is inferred from the times: whichever of the two is nearer. With
        // scalar 400, sse2 100 and page 120 the gaps are 280 and 20, so it prints sse2; a tie
        // prints scalar. Where the two forms take nearly the same time, noise can decide the word.
        std::printf("%-22s %10.1f %10.1f %7.2fx %10.1f  page runs %s\n", k.name, us[0], us[1], us[0] / us[1], us[2],
                    std::abs(us[2] - us[1]) < std::abs(us[2] - us[0]) ? "sse2" : "scalar");
    }
    platform::ReleaseSurface(screen);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, as is a negative count,
    // because Median needs at least one sample.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::printf("level available: %s\n", cpu::NameOf(cpu::Available()));
    // Runs before Kernels, which sets up its own pixel layout after the engine has stopped and
    // relies on the limit being back at Avx2 when it picks the page's forms.
    GameFrames(rounds);
    Kernels(rounds);
    return 0;
}
