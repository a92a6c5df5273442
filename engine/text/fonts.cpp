// The font description's life, the installed-font list, and the smooth pass
// on the second text work surface.
#include <cstring>

#include "engine/draw/draw_state.h"
#include "engine/text/text_internal.h"
#include "engine/text/text_state.h"
#include "platform/sjis.h"

namespace oxText {

// Can run again: the open pass is closed and the old description deleted before a new one is made,
// and the list is refilled from zero.
void Init() {
    ClosePass();
    delete TEXT.font;
    TEXT.font = new platform::LogFont{};
    for (FontEntry& e : TEXT.list) e = FontEntry{};
    TEXT.listCount = 0;
    platform::Dc* dc = platform::GetDC(oxDraw::DRAW.back);
    platform::EnumFonts(dc, [](const platform::FontFace& face) {
        // Checked before the write, so a call after the list is full cannot write past its end.
        if (TEXT.listCount >= kFontListSize) return false;
        FontEntry& e = TEXT.list[TEXT.listCount++];
        platform::sjis::CopyBounded(e.name, sizeof e.name, face.faceName);
        e.charSet = face.charSet;
        return TEXT.listCount < kFontListSize;
    });
    if (dc) platform::ReleaseDC(oxDraw::DRAW.back, dc);
    TEXT.showNow = 1;
}

// The null pointer makes later font setters and text drawing return early.
void Release() {
    ClosePass();
    delete TEXT.font;
    TEXT.font = nullptr;
}

// Needs an exact byte match; a null or unlisted name gives Shift-JIS.
uint8_t CharSetOf(const char* faceName) {
    if (!faceName) faceName = "";
    for (int i = 0; i < TEXT.listCount; ++i) {
        if (std::strcmp(TEXT.list[i].name, faceName) == 0) return TEXT.list[i].charSet;
    }
    return platform::SHIFTJIS_CHARSET;
}

int FontCount() { return TEXT.listCount; }

// Bounded by the array size, not the count: slots past the count hold the blank entries set by
// Init.
const FontEntry& FontAt(int i) {
    static const FontEntry empty{};
    return i >= 0 && i < kFontListSize ? TEXT.list[i] : empty;
}

namespace {

// Doubled because SmoothLine halves the line: size 24 is drawn 48 high and ends up 24. Callers
// check the font pointer and set the face first.
void DescribeSmooth(int size, uint8_t charSet) {
    platform::LogFont& d = *TEXT.font;
    TEXT.height = size * 2;
    d.lfHeight = size * 2;
    d.lfWeight = platform::FW_NORMAL;
    d.lfWidth = 0;
    d.lfEscapement = 0;
    d.lfItalic = 0;
    d.lfUnderline = 0;
    d.lfCharSet = charSet;
}

}  // namespace

void SetSmoothFont(int face, int size) {
    if (!TEXT.font) return;
    ChooseFace(face);
    DescribeSmooth(size, platform::SHIFTJIS_CHARSET);
    OpenPass(oxDraw::DRAW.objects[3].surface);
}

void SetSmoothNamedFont(const char* faceName, int size) {
    if (!TEXT.font) return;
    const char* name = faceName ? faceName : "";
    platform::sjis::CopyBounded(TEXT.font->lfFaceName, sizeof TEXT.font->lfFaceName, name);
    DescribeSmooth(size, CharSetOf(name));
    OpenPass(oxDraw::DRAW.objects[3].surface);
}

// DrawSmooth returns with its pass on object 3 still open; this ends it.
void ReleaseSmoothFont() { ClosePass(); }

}  // namespace oxText
