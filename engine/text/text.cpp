// Text passes on the back buffer: fonts, colours, text at a point, boxes, and
// the one-call debug print.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/draw/draw_state.h"
#include "engine/text/text_state.h"
#include "platform/sjis.h"

namespace oxText {

// Draws text on the back buffer through one shared record, TEXT, which holds the font description,
// the open font and the drawing context. SetFont and SetNamedFont fill the description and call
// OpenPass; SetColor, Draw, DrawBox and MeasureBox then work on the held context until ReleaseFont
// calls ClosePass. Print makes a whole pass of its own, and so ends one already open. Printf
// formats into a bounded buffer and hands the result to Print.
TextState TEXT = [] {
    TextState t{};
    t.showNow = 1;
    t.fps.lowest = 999.9f;
    return t;
}();

namespace {

const char kMincho[] = "\x95\x57\x8F\x80\x96\xBE\x92\xA9";              /* 標準明朝 */
const char kGothic[] = "\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E";  /* 標準ゴシック */

// Fills the description for a pass of SetFont / SetNamedFont.
void Describe(int height, int angle, int weight, int italic, int underline, uint8_t charSet) {
    platform::LogFont& d = *TEXT.font;
    TEXT.height = height;
    d.lfHeight = height;
    d.lfWeight = weight == 0 ? platform::FW_NORMAL : weight == 1 ? platform::FW_BOLD : platform::FW_DONTCARE;
    // The description counts in tenths of a degree: an angle of 45 goes in as 450.
    d.lfEscapement = angle * 10;
    // Zero lets the font mapper pick the width that suits the height.
    d.lfWidth = 0;
    d.lfItalic = static_cast<uint8_t>(italic);
    d.lfUnderline = static_cast<uint8_t>(underline);
    d.lfCharSet = charSet;
}

}  // namespace

void ChooseFace(int face) {
    // sizeof counts the closing NUL, so a short name ends properly over a longer one left from
    // before.
    if (face == 0) std::memcpy(TEXT.font->lfFaceName, kMincho, sizeof kMincho);
    if (face == 1) std::memcpy(TEXT.font->lfFaceName, kGothic, sizeof kGothic);
}

void OpenPass(platform::Surface* surface) {
    // Choosing a font while a pass is open would lose its font and leave the
    // context out; the open pass is ended first.
    ClosePass();
    TEXT.handle = platform::CreateFontIndirect(*TEXT.font);
    TEXT.dc = platform::GetDC(surface);
    TEXT.surface = surface;
    TEXT.previous = platform::SelectFont(TEXT.dc, TEXT.handle);
    // Set even without a context, so that ClosePass still deletes the font.
    TEXT.passOpen = true;
}

void ClosePass() {
    if (!TEXT.passOpen) return;
    // The old font goes back first, since a font must not be deleted while selected into a
    // context. The exchange needs the context, so that is released last.
    platform::SelectFont(TEXT.dc, TEXT.previous);
    platform::DeleteFont(TEXT.handle);
    if (TEXT.dc) platform::ReleaseDC(TEXT.surface, TEXT.dc);
    TEXT.handle = nullptr;
    TEXT.previous = nullptr;
    TEXT.dc = nullptr;
    TEXT.surface = nullptr;
    TEXT.passOpen = false;
}

void SetFont(int face, int height, int angle, int weight, int italic, int underline) {
    if (!TEXT.font) return;
    ChooseFace(face);
    Describe(height, angle, weight, italic, underline, platform::SHIFTJIS_CHARSET);
    OpenPass(oxDraw::DRAW.back);
}

void SetNamedFont(const char* faceName, int height, int angle, int weight, int italic, int underline) {
    if (!TEXT.font) return;
    const char* name = faceName ? faceName : "";
    platform::sjis::CopyBounded(TEXT.font->lfFaceName, sizeof TEXT.font->lfFaceName, name);
    Describe(height, angle, weight, italic, underline, CharSetOf(name));
    OpenPass(oxDraw::DRAW.back);
}

void SetColor(uint32_t textColor, uint32_t backColor, int transparent) {
    platform::SetTextColor(TEXT.dc, textColor);
    platform::SetBkColor(TEXT.dc, backColor);
    // Kept for the laid-out text. OpenPass does not apply them to a new pass, so SetColor has to
    // follow the font choice.
    TEXT.textColor = textColor;
    TEXT.backColor = backColor;
    platform::SetBkMode(TEXT.dc, transparent ? platform::TRANSPARENT : platform::OPAQUE);
}

void Draw(int x, int y, const char* text) {
    if (!text) text = "";
    platform::TextOut(TEXT.dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void ReleaseFont() { ClosePass(); }

int DrawBox(int left, int top, int right, int bottom, const char* text, int align) {
    static const uint32_t kAlign[3] = {platform::DT_LEFT, platform::DT_CENTER, platform::DT_RIGHT};
    if (align < 0 || align > 2) return 0;
    if (!text) text = "";
    platform::Rect r{left, top, right, bottom};
    // -1 means the text ends at its NUL; DT_NOPREFIX draws an ampersand as itself.
    return platform::DrawText(TEXT.dc, text, -1, &r, kAlign[align] | platform::DT_WORDBREAK | platform::DT_NOPREFIX);
}

int MeasureBox(int left, int top, int right, int bottom, const char* text) {
    if (!text) text = "";
    TEXT.measured = platform::Rect{left, top, right, bottom};
    // DT_CALCRECT fits the rectangle to the text instead of drawing, so TEXT.measured ends up as
    // the fitted box.
    return platform::DrawText(TEXT.dc, text, -1, &TEXT.measured,
                              platform::DT_CALCRECT | platform::DT_WORDBREAK | platform::DT_NOPREFIX);
}

void Print(int x, int y, const char* text) {
    SetFont(1, 12, 0, 0, 0, 0);
    SetColor(0xFFFFFF, 0x800000, 0);
    Draw(x, y, text);
    ReleaseFont();
}

void Printf(int x, int y, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    text[0] = '\0';
    int n = format ? std::vsnprintf(text, sizeof text, format, args) : 0;  // null: an empty line
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the whole text needs: 300 means that 255 bytes and a NUL were
    // stored.
    if (n >= static_cast<int>(sizeof text)) {
        // Cut at 255 bytes; a two-byte character split by the cut goes whole.
        size_t i = 0, end = sizeof text - 1;
        // Walked from the start, because a second byte can have the value of a lead byte. With a
        // lead byte at 254, 254 + 2 passes 255, so the loop stops and the NUL goes at 254.
        while (i < end) {
            size_t step = platform::sjis::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
            if (i + step > end) break;
            i += step;
        }
        text[i] = '\0';
    }
    Print(x, y, text);
}

}  // namespace oxText
