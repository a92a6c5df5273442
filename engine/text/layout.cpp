// Laid-out text: a Shift-JIS text wrapped in a box into object 2, line-end
// punctuation hanging past the right limit, each character decorated and
// recorded as a rectangle; shown at once or revealed like a typewriter.
#include <algorithm>
#include <cstring>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/text/text_state.h"
#include "platform/sjis.h"

namespace oxText {

namespace {

// The characters that may hang past the right limit, in Shift-JIS.
const char* const kLineEnd[15] = {
    "\x81\x41", /* 、 */ "\x81\x42", /* 。 */ "\x81\x43", /* ， */ "\x81\x44", /* ． */
    "\x81\x45", /* ・ */ "\x81\x63", /* … */ "\x81\x64", /* ‥ */ "\x81\x68", /* ” */
    "\x81\x66", /* ’ */ "\x81\x69", /* （ */ "\x81\x76", /* 」 */ ",",       ".",
    "\x81\x40", /* full-width space */ " ",
};

constexpr uint32_t kNearBlack = 0x101010;

bool IsNearBlack(uint32_t c) { return (c & 0xFF) < 16 && ((c >> 8) & 0xFF) < 16 && ((c >> 16) & 0xFF) < 16; }

void PutBox(const platform::Rect& r) { oxDraw::Put(r.left, r.top, 2, r.left, r.top, r.right, r.bottom); }

}  // namespace

int CharLength(const char* text) {
    if (text[0] == '\0') return 0;
    // A lead byte at the very end has no second byte to take.
    return platform::sjis::IsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
}

bool IsLineEndPunctuation(const char* text, int length) {
    for (const char* p : kLineEnd)
        if (static_cast<int>(std::strlen(p)) == length && std::memcmp(p, text, length) == 0) return true;
    return false;
}

void LiftNearBlack() {
    if (IsNearBlack(TEXT.textColor)) TEXT.textColor = kNearBlack;
    if (IsNearBlack(TEXT.backColor)) TEXT.backColor = kNearBlack;
}

void DrawDecorated(int cx, int cy, const char* ch, int length, int style, int offset) {
    platform::Dc* dc = TEXT.dc;
    const int right = (style & kThickenRight) ? 1 : 0;
    const int down = (style & kThickenDown) ? 1 : 0;
    if (style & kShadow) {
        platform::SetTextColor(dc, TEXT.backColor);
        platform::TextOut(dc, cx + offset + right, cy + offset + down, ch, length);
    }
    platform::SetTextColor(dc, TEXT.textColor);
    platform::TextOut(dc, cx, cy, ch, length);
    if (right) {
        platform::TextOut(dc, cx + 1, cy, ch, length);
        if (down) platform::TextOut(dc, cx + 1, cy + 1, ch, length);
    }
    if (down) platform::TextOut(dc, cx, cy + 1, ch, length);
}

void ResetReveal() {
    TEXT.revealed = 0;
    TEXT.revealTimer = 0.0f;
    TEXT.showNow = 1;
}

void DrawLayout(int x, int y, int right, int bottom, const char* text, int style) {
    if (!TEXT.font) return;
    if (!text) text = "";
    ClosePass();
    oxDraw::ClearObject(2);
    OpenPass(oxDraw::DRAW.objects[2].surface);
    platform::SetBkMode(TEXT.dc, platform::TRANSPARENT);

    int penX = x, penY = y;
    int lineHeight = TEXT.height + (style & 0xFF);
    LiftNearBlack();
    platform::Rect* rects = TEXT.chars;
    rects[0] = platform::Rect{x, y, x, y};
    int n = 1;

    for (int i = 0; text[i] != '\0';) {
        const int length = CharLength(text + i);
        const bool lineFeed = text[i] == '\n';
        int w = 0, h = 0;
        if (!lineFeed) {
            platform::Size size{0, 0};
            platform::GetTextExtentPoint32(TEXT.dc, text + i, length, &size);
            w = size.cx + ((style & kShadow) ? 1 : 0) + ((style & kThickenRight) ? 1 : 0);
            h = size.cy + ((style & kShadow) ? 1 : 0) + ((style & kThickenDown) ? 1 : 0);
        }
        // The list is full: the layout ends with the characters it holds.
        if (n >= kCharRectCount) break;
        rects[n++] = platform::Rect{penX, penY, penX + w, penY + h};
        penX += w;
        lineHeight = std::max(lineHeight, h);

        if (penX > right || lineFeed) {
            --n;
            const bool hangs = penX > right && IsLineEndPunctuation(text + i, length);
            const bool takenBack = !hangs && !lineFeed;
            // A character too wide for the box, taken back from the start of
            // a line of no height, would be taken back for ever.
            const bool stuck = takenBack && penX - w == x && lineHeight <= 0;
            if (hangs) DrawDecorated(penX - w, penY, text + i, length, style, 1);
            if (!takenBack) i += length;  // otherwise it starts the next line
            penX = x;
            penY += lineHeight;
            if (stuck || penY + lineHeight >= bottom) break;
            continue;
        }
        DrawDecorated(penX - w, penY, text + i, length, style, 1);
        rects[0].right = std::max(rects[0].right, penX + w);
        rects[0].bottom = std::max(rects[0].bottom, penY + h);
        i += length;
    }
    TEXT.charCount = n;

    ClosePass();
    if (TEXT.showNow == 1) PutBox(rects[0]);
    OpenPass(oxDraw::DRAW.back);
    ResetReveal();
}

void PrepareLayout(int x, int y, int right, int bottom, const char* text, int style) {
    TEXT.showNow = 0;
    DrawLayout(x, y, right, bottom, text, style);
}

int Reveal(float interval) {
    const int n = TEXT.charCount;
    if (interval == 0.0f || TEXT.revealed > n) {
        PutBox(TEXT.chars[0]);
        TEXT.revealed = n + 1;
    } else {
        for (int k = 1; k < TEXT.revealed; ++k) PutBox(TEXT.chars[k]);
    }
    if (TEXT.revealed > n) return 1;
    TEXT.revealTimer += ox::SHELL.frame.delta;
    if (TEXT.revealTimer >= interval) {
        if (TEXT.revealed <= n) ++TEXT.revealed;
        TEXT.revealTimer = 0.0f;
    }
    return 0;
}

}  // namespace oxText
