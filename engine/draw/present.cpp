// Presenting the frame: the fade and the scroller are laid over the back
// buffer, then the back buffer goes to the window.
#include <cmath>
#include <cstdint>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "platform/platform.h"

using ox::SHELL;

namespace oxDraw {

namespace {

constexpr int kFadeFrames = 10;
constexpr int kTileWidth = 64, kTileHeight = 48;

void DrawFade() {
    const int sx = kTileWidth * (DRAW.transitionStep - 1);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            Put(i * kTileWidth, j * kTileHeight, DRAW.fadeObject, sx, 0, sx + kTileWidth, kTileHeight);
    DRAW.transitionStep += DRAW.transitionDir;
    if ((DRAW.transitionDir == -1 && DRAW.transitionStep < 1) ||
        (DRAW.transitionDir == 1 && DRAW.transitionStep > kFadeFrames)) {
        DRAW.transitionStep = 0;
        DRAW.transitionDir = 0;
    }
}

void DrawScroller() {
    const float delta = SHELL.frame.delta;
    // Background tiles, drifting up and to the left at 10 px a second.
    const int ox = static_cast<int>(std::trunc(DRAW.backOffsetX));
    const int oy = static_cast<int>(std::trunc(DRAW.backOffsetY));
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            Put(i * kTileWidth + ox, j * kTileHeight + oy, DRAW.scrollerBack, 0, 0, kTileWidth, kTileHeight);
    DRAW.backOffsetX -= delta * 10;
    DRAW.backOffsetY -= delta * 10;
    // One tile back is the usual step; a frame of more than a few seconds
    // (a long load) drifts further, and the tiling must still cover the screen.
    if (DRAW.backOffsetX <= -kTileWidth) DRAW.backOffsetX = std::fmod(DRAW.backOffsetX, float{kTileWidth});
    if (DRAW.backOffsetY <= -kTileHeight) DRAW.backOffsetY = std::fmod(DRAW.backOffsetY, float{kTileHeight});

    // The foreground fills the clip rectangle from the scroll position on.
    // Sizes in 64 bits: the clip rectangle may span the whole int range.
    const ClipRect& c = DRAW.clip;
    const int top = static_cast<int>(std::trunc(DRAW.scrollPos));
    const int64_t clipW = int64_t{c.right} - c.left, clipH = int64_t{c.bottom} - c.top;
    Put(c.left, c.top, DRAW.scrollerFore, 0, top, detail::Saturate(clipW), detail::Saturate(top + clipH));

    // Keys move the picture for the next frame.
    switch (SHELL.input.scrollerKey) {
        case VK_UP: DRAW.scrollPos -= delta * 100; break;
        case VK_LEFT: DRAW.scrollPos -= delta * 300; break;
        case VK_DOWN: DRAW.scrollPos += delta * 100; break;
        case VK_RIGHT: DRAW.scrollPos += delta * 300; break;
        default: break;
    }
    if (DRAW.scrollPos < 0) DRAW.scrollPos = 0;
    const float limit = static_cast<float>(DRAW.scrollerHeight - clipH);
    if (DRAW.scrollPos > limit) DRAW.scrollPos = limit;
}

}  // namespace

void Flip() {
    if (DRAW.transitionStep != 0) DrawFade();
    if (DRAW.scrollerMode) DrawScroller();
    if (DRAW.vsync) platform::WaitForVerticalBlank();
    if (!DRAW.primary || !DRAW.back) return;
    // The clipper keeps the picture inside the window's client area.
    int32_t rc = platform::Blt(DRAW.primary, &DRAW.presentDest, DRAW.back, &DRAW.presentSource, false);
    if (rc == DDERR_SURFACELOST) RestoreAll();
}

int SetVSync(int flag) {
    DRAW.vsync = flag;
    return flag;
}

int SetFade(const char* fileName) {
    SetDefaultKey(0);
    DRAW.fadeObject = LoadObject(fileName, 2);
    return DRAW.fadeObject;
}

void FadeIn() {
    DRAW.transitionStep = kFadeFrames;
    DRAW.transitionDir = -1;
}

void FadeOut() {
    DRAW.transitionStep = 1;
    DRAW.transitionDir = 1;
}

void SetScroller(const char* foreground, const char* background, int height) {
    SetDefaultKey(0);
    // A picture whose first load failed has number 0, the internal work
    // buffer: it is loaded afresh rather than swapped into that entry.
    auto load = [](int& number, const char* name) {
        if (number == 0) number = LoadObject(name, 2);
        else SwapObject(name, number, 2);
    };
    load(DRAW.scrollerFore, foreground);
    load(DRAW.scrollerBack, background);
    DRAW.scrollPos = 0;
    DRAW.scrollerHeight = height;
}

void ToggleScroller() {
    if (DRAW.scrollerMode) DRAW.scrollerMode = 0;
    else if (DRAW.scrollerHeight != 0) DRAW.scrollerMode = 1;
}

}  // namespace oxDraw
