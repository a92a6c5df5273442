// Clipping and the source checks of the object-effect frame.
#include "engine/effects/effect_frame.h"

#include <algorithm>
#include <cstdio>

namespace oxDraw {

EffectArea ClipEffect(int x, int y, int sx1, int sy1, int sx2, int sy2, int sourceW, int sourceH, int backW,
                      int backH, const ClipRect& clip) {
    // 64-bit arithmetic: any int arguments clip without overflow.
    int64_t dx = x, dy = y, left = sx1, top = sy1, right = sx2, bottom = sy2;

    // Keep the source inside the object; a source edge moved inward moves the
    // destination by the same amount.
    if (left < 0) {
        dx -= left;
        left = 0;
    }
    if (top < 0) {
        dy -= top;
        top = 0;
    }
    right = std::min<int64_t>(right, sourceW);
    bottom = std::min<int64_t>(bottom, sourceH);

    // The clip rectangle may be larger than the back buffer; draw only on it.
    const ClipRect bounds = EffectBounds(clip, backW, backH);
    const int64_t clipLeft = bounds.left, clipTop = bounds.top, clipRight = bounds.right, clipBottom = bounds.bottom;

    int64_t w = right - left, h = bottom - top;
    if (dx + w > clipRight) w = clipRight - dx;
    if (dy + h > clipBottom) h = clipBottom - dy;
    if (dx < clipLeft) {
        w -= clipLeft - dx;
        left += clipLeft - dx;
        dx = clipLeft;
    }
    if (dy < clipTop) {
        h -= clipTop - dy;
        top += clipTop - dy;
        dy = clipTop;
    }
    if (w < 0 || h < 0) return EffectArea{0, 0, 0, 0, -1, -1};
    return EffectArea{static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(left),
                      static_cast<int>(top),  static_cast<int>(w),  static_cast<int>(h)};
}

ClipRect EffectBounds(const ClipRect& clip, int backW, int backH) {
    return ClipRect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, backW),
                    std::min(clip.bottom, backH)};
}

namespace {

bool depthNoted = false;  // the line below has been printed

// The effects refuse other depths without a word to the game (they return
// 0); a programmer who sees nothing drawn is told why once.
void NoteDepth(int bits) {
    if (depthNoted) return;
    depthNoted = true;
    std::fprintf(stderr,
                 "ox: the pixel effects need a 16-bit screen and draw nothing on this %d-bit one "
                 "(set OX_DEPTH=16 or 15 for a 16-bit desktop, or ask for 16 bits full screen)\n",
                 bits);
}

}  // namespace

platform::Surface* EffectBackBuffer() {
    platform::Surface* back = DRAW.back;
    if (!back) return nullptr;
    if (back->format.bitsPerPixel != 16) {
        NoteDepth(back->format.bitsPerPixel);
        return nullptr;
    }
    return EFFECTS.built16 ? back : nullptr;
}

void ForgetDepthNoteForTest() { depthNoted = false; }

platform::Surface* EffectSource(int number) {
    if (number < 0 || number >= kObjectCount || !EffectBackBuffer()) return nullptr;
    platform::Surface* source = DRAW.objects[number].surface;
    if (!source || source->format.bitsPerPixel != 16) return nullptr;
    return source;
}

}  // namespace oxDraw
