// Filters that change the back buffer in place: blur, fire, noise, the
// circular mosaic, the magnifiers and inversion.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "engine/effects/effects.h"
#include "engine/effects/filter_kernels.h"
#include "engine/effects/filter_state.h"
#include "platform/dc.h"
#include "platform/surface.h"

namespace oxDraw {

namespace {

using filters::Area;

// The rectangle (x, y, w, h) cut to a surfaceW x surfaceH surface, so that
// nothing outside it is read or written; w or h 0 when nothing is left.
Area CutTo(int x, int y, int w, int h, int surfaceW, int surfaceH) {
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + std::max(w, 0), surfaceW);
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + std::max(h, 0), surfaceH);
    if (x1 <= x0 || y1 <= y0) return Area{0, 0, 0, 0};
    return Area{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

int Blur(const int lower[3], int x, int y, int w, int h) {
    filters::Spread sp;
    const bool fast = filters::MakeSpread(DRAW.pf, &sp);
    return BackBufferEffect([&](const LockedPixels& p) {
        const Area a = CutTo(x, y, w, h, p.width, p.height);
        if (fast) filters::BlurFast(p, a, lower, sp);
        else filters::BlurReference(p, a, lower);
    });
}

int Fire(int which, const int lower[3], int x, int y, int w, int h) {
    filters::Spread sp;
    const bool fast = filters::MakeSpread(DRAW.pf, &sp);
    return BackBufferEffect([&](const LockedPixels& p) {
        // The row below the rectangle is read: it too stays on the surface.
        const Area a = CutTo(x, y, w, h, p.width, p.height - 1);
        int* counter = &FILTERS.fireCounter[which];
        int* position = &FILTERS.fireRandom[which];
        if (fast) filters::FireFast(p, a, lower, sp, counter, position);
        else filters::FireReference(p, a, lower, counter, position);
    });
}

int NoiseEffect(int which, const int add[3], int shift, int x, int y, int w, int h) {
    // Shifts of 5 and more all fill a channel (31); below 0 is no shift.
    shift = std::clamp(shift, 0, 5);
    filters::Spread sp;
    const bool fast = filters::MakeSpread(DRAW.pf, &sp);
    return BackBufferEffect([&](const LockedPixels& p) {
        const Area a = CutTo(x, y, w, h, p.width, p.height);
        int* position = &FILTERS.noiseRandom[which];
        if (fast) filters::NoiseFast(p, a, shift, add, sp, position);
        else filters::NoiseReference(p, a, shift, add, position);
    });
}

// Enlarges the back-buffer rectangle by factor into object 0 (each pixel a
// factor x factor block, or only its top-left dots x dots corner when
// sparse) and copies the enlargement back at its corner.
int Magnify(int factor, int dots, int x, int y, int w, int h) {
    platform::Surface* back = EffectBackBuffer();
    platform::Surface* work = detail::ObjectSurface(0);
    if (!back || !work || work->format.bitsPerPixel != 16) return 0;
    // Only what lies on the back buffer is enlarged, and only as much as
    // object 0 can hold.
    Area a = CutTo(x, y, w, h, back->width, back->height);
    a.w = std::min(a.w, work->width / factor);
    a.h = std::min(a.h, work->height / factor);

    const int locked = LockedPair(work, [&](const LockedPixels& big, const LockedPixels& from) {
        for (int r = 0; r < a.h; ++r) {
            const uint16_t* s = from.At(a.x, a.y + r);
            uint16_t* d = big.At(0, factor * r);
            for (int c = 0; c < a.w; ++c)
                for (int e = 0; e < dots; ++e) d[factor * c + e] = s[c];
            if (dots == factor) {
                for (int k = 1; k < factor; ++k)
                    std::memcpy(big.At(0, factor * r + k), d, sizeof(uint16_t) * factor * a.w);
            } else {
                for (int k = 1; k < dots; ++k) {
                    uint16_t* line = big.At(0, factor * r + k);
                    for (int c = 0; c < a.w; ++c)
                        for (int e = 0; e < dots; ++e) line[factor * c + e] = s[c];
                }
            }
        }
    });
    if (!locked) return 0;
    if (a.w > 0 && a.h > 0) Copy(a.x, a.y, 0, 0, 0, factor * a.w, factor * a.h);
    return 1;
}

}  // namespace

int BlurFilter(int x, int y, int w, int h) {
    const int lower[3] = {0, 0, 0};
    return Blur(lower, x, y, w, h);
}

int BlurFilterRGB(int red, int green, int blue, int x, int y, int w, int h) {
    const int lower[3] = {red, green, blue};
    return Blur(lower, x, y, w, h);
}

int FireFilter(int x, int y, int w, int h) {
    const int lower[3] = {0, 0, 0};
    return Fire(0, lower, x, y, w, h);
}

int FireFilterRGB(int red, int green, int blue, int x, int y, int w, int h) {
    const int lower[3] = {red, green, blue};
    return Fire(1, lower, x, y, w, h);
}

int Noise(int shift, int x, int y, int w, int h) {
    const int add[3] = {1, 1, 1};
    return NoiseEffect(0, add, shift, x, y, w, h);
}

int NoiseRGB(int red, int green, int blue, int shift, int x, int y, int w, int h) {
    const int add[3] = {red, green, blue};
    return NoiseEffect(1, add, shift, x, y, w, h);
}

int CircleMosaic(int x, int y, int radius, int size) {
    if (size <= 0) size = 1;  // a block below one pixel would never advance
    return BackBufferEffect([&](const LockedPixels& p) {
        // The screen's area of the back buffer (they are the same size).
        const int screenW = std::min(DRAW.screenWidth, p.width), screenH = std::min(DRAW.screenHeight, p.height);
        filters::MosaicFast(p, screenW, screenH, x, y, radius, size);
    });
}

int Magnify2(int x, int y, int w, int h, int sparse) { return Magnify(2, sparse ? 1 : 2, x, y, w, h); }

int Magnify4(int x, int y, int w, int h, int sparse) { return Magnify(4, sparse ? 2 : 4, x, y, w, h); }

int Invert(int left, int top, int right, int bottom) {
    if (!DRAW.back) return E_FAIL;
    platform::Dc* dc = platform::GetDC(DRAW.back);
    if (!dc) return DDERR_SURFACEBUSY;
    platform::InvertRect(dc, platform::Rect{left, top, right, bottom});
    return platform::ReleaseDC(DRAW.back, dc);
}

}  // namespace oxDraw
