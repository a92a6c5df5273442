// Gradient translucency: the opacity mix and the cross-fade whose weights
// (level indices) fall step by step across the drawn rectangle. The weights
// take at most 33 values, so a row is drawn as runs of one weight each by the
// translucent kernels.
#include <algorithm>
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/colour_kernels.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effect_params.h"
#include "engine/effects/effects.h"
#include "engine/effects/translucent_kernels.h"
#include "platform/cpu.h"

namespace oxDraw {

namespace {

using namespace translucent;

// From a weight of at most 1.0 the 32nd step of 1/32 reaches 0 (each step is
// exact in single precision), so there are at most 33 stages.
constexpr int kMaxStages = 33;

// Where the stages fall along the positions (columns or rows).
struct Steps {
    int64_t start;  // positions up to start + every keep stage 0
    int64_t every;  // positions per step, at least 1
    int last;       // the last stage, kept from then on

    // Stage at position p: one step at start + every, start + 2 x every, ...
    int At(int64_t p) const {
        if (p <= start) return 0;
        return static_cast<int>(std::min<int64_t>((p - start) / every, last));
    }
    // First position after p with another stage (or INT64_MAX).
    int64_t NextChange(int64_t p) const {
        const int k = At(p);
        return k == last ? INT64_MAX : start + (k + 1) * every;
    }
};

Steps MakeSteps(uint16_t start, int step, int stages) { return Steps{start, std::max(step, 1), stages - 1}; }

// Per-column weights of a horizontal gradient, the same on every row.
constexpr int kMaxColumns = 16384;  // no surface is wider
struct GradientColumns {
    uint32_t A[3][kMaxColumns], B[3][kMaxColumns];  // integer opacity sums (AlphaInt)
    uint16_t sourceLoss[3][kMaxColumns];            // level index L placed
    uint16_t destLoss[3][kMaxColumns];              // 31 - L placed
};
GradientColumns COLUMNS;

// Draws a row of w pixels as runs of one stage each; run(s, d, n, stage).
template <class Run>
void StagedRow(const uint16_t* s, uint16_t* d, int w, const Steps& steps, Run&& run) {
    for (int64_t p = 0; p < w;) {
        const int64_t end = std::min<int64_t>(steps.NextChange(p), w);
        run(s + p, d + p, static_cast<size_t>(end - p), steps.At(p));
        p = end;
    }
}

template <class Run>
int GradientEffect(int x, int y, int vertical, const Steps& steps, int number, int sx1, int sy1, int sx2, int sy2,
                   Run&& run) {
    return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const uint16_t* s, uint16_t* d, int w, int r) {
        if (vertical)
            run(s, d, static_cast<size_t>(w), steps.At(r));
        else
            StagedRow(s, d, w, steps, run);
    });
}

}  // namespace

int DrawAlphaGradient(int x, int y, float aR, float aG, float aB, int vertical, uint16_t start, int step, int number,
                      int sx1, int sy1, int sx2, int sy2) {
    const float opacity[3] = {aR, aG, aB};
    AlphaMix mix[kMaxStages];
    int stages = 0;
    for (int ch = 0; ch < 3; ++ch) {
        mix[0].w[ch] = 1.0f - ClampUnit(opacity[ch]);  // rounded to single precision when stored
        mix[0].shift[ch] = DRAW.pf.shift[ch];
        mix[0].max[ch] = DRAW.pf.max[ch];
    }
    for (;;) {
        AlphaMix& m = mix[stages++];
        bool opaque = true;
        for (int ch = 0; ch < 3; ++ch) {
            m.a[ch] = 1.0f - m.w[ch];
            opaque = opaque && m.w[ch] == 0.0f;
        }
        if (opaque || stages == kMaxStages) break;
        AlphaMix& next = mix[stages];
        next = m;
        for (int ch = 0; ch < 3; ++ch) {
            next.w[ch] = m.w[ch] - 0.03125f;
            if (next.w[ch] < 0.0f) next.w[ch] = 0.0f;
        }
    }
    // Stages whose weights are whole multiples of 2^-26 take the integer sum.
    AlphaInt rule[kMaxStages];
    bool whole[kMaxStages];
    const bool avx2 = platform::cpu::Has(platform::cpu::Simd::Avx2);
    const AlphaIntRowFn intRow = AlphaIntRow();
    bool allWhole = true;
    for (int k = 0; k < stages; ++k) allWhole = (whole[k] = MakeAlphaInt(mix[k], false, &rule[k])) && allWhole;
    const Steps steps = MakeSteps(start, step, stages);
    if (!vertical && allWhole && avx2) {
        // Every column its own weights, so that short runs stay in vectors.
        AlphaLanes lanes;
        lanes.step = 1;
        for (int ch = 0; ch < 3; ++ch) {
            lanes.A[ch] = COLUMNS.A[ch], lanes.B[ch] = COLUMNS.B[ch];
            lanes.shift[ch] = rule[0].shift[ch], lanes.max[ch] = rule[0].max[ch];
        }
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const uint16_t* s, uint16_t* d, int w, int r) {
            if (r == 0)
                for (int p = 0; p < w; ++p)
                    for (int ch = 0; ch < 3; ++ch) {
                        COLUMNS.A[ch][p] = rule[steps.At(p)].A[ch];
                        COLUMNS.B[ch][p] = rule[steps.At(p)].B[ch];
                    }
            AlphaRowLanesAvx2(s, d, static_cast<size_t>(w), lanes);
        });
    }
    return GradientEffect(x, y, vertical, steps, number, sx1, sy1, sx2, sy2,
                          [&](const uint16_t* s, uint16_t* d, size_t n, int k) {
                              if (whole[k])
                                  intRow(s, d, n, rule[k]);
                              else if (avx2)
                                  AlphaRowAvx2(s, d, n, mix[k]);
                              else
                                  AlphaRowDirect(s, d, n, mix[k]);
                          });
}

int DrawBlendGradient(int x, int y, int levelR, int levelG, int levelB, int vertical, uint16_t start, int step,
                      int number, int sx1, int sy1, int sx2, int sy2) {
    const int first[3] = {31 - ClampLevel(levelR), 31 - ClampLevel(levelG), 31 - ClampLevel(levelB)};
    int levelIndex[kMaxStages][3];
    const int stages = 1 + std::max({first[0], first[1], first[2]});
    for (int k = 0; k < stages; ++k)
        for (int ch = 0; ch < 3; ++ch) levelIndex[k][ch] = std::max(first[ch] - k, 0);
    const Steps steps = MakeSteps(start, step, stages);

    FadeSetup setup[kMaxStages];
    bool inPlace = true;
    for (int k = 0; k < stages; ++k) inPlace = inPlace && MakeFadeSetup(DRAW.pf.mask, levelIndex[k], &setup[k]);
    if (!inPlace)
        return GradientEffect(x, y, vertical, steps, number, sx1, sy1, sx2, sy2,
                              [&](const uint16_t* s, uint16_t* d, size_t n, int k) {
                                  FadeRowTable(s, d, n, levelIndex[k]);
                              });
    colour::Layout5 layout;
    if (!vertical && colour::MakeLayout5(DRAW.pf.mask, &layout)) {
        // Every column its own level indices, so that short runs stay in vectors.
        colour::FadeLanes lanes{layout, {}, {}};
        for (int ch = 0; ch < 3; ++ch) lanes.sourceLoss[ch] = COLUMNS.sourceLoss[ch], lanes.destLoss[ch] = COLUMNS.destLoss[ch];
        const auto kernel = colour::Use().fadeLanes;
        return ObjectEffect(x, y, number, sx1, sy1, sx2, sy2, [&](const uint16_t* s, uint16_t* d, int w, int r) {
            if (r == 0)
                for (int p = 0; p < w; ++p)
                    for (int ch = 0; ch < 3; ++ch) {
                        const uint32_t level = static_cast<uint32_t>(levelIndex[steps.At(p)][ch]);
                        COLUMNS.sourceLoss[ch][p] = static_cast<uint16_t>(level << layout.shift5[ch]);
                        COLUMNS.destLoss[ch][p] = static_cast<uint16_t>((31 - level) << layout.shift5[ch]);
                    }
            kernel(s, d, static_cast<size_t>(w), lanes);
        });
    }
    const FadeRowFn kernel = FadeRow();
    return GradientEffect(x, y, vertical, steps, number, sx1, sy1, sx2, sy2,
                          [&](const uint16_t* s, uint16_t* d, size_t n, int k) { kernel(s, d, n, setup[k]); });
}

}  // namespace oxDraw
