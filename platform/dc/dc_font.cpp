// Font handles: a handle names a shared, cached instance. A handle deleted
// while a context still has it selected lives on until it is deselected.
#include <memory>

#include "platform/dc/dc_state.h"
#include "platform/dc/font_cache.h"
#include "platform/sjis.h"

namespace platform {

class Font {
public:
    font::Instance* instance = nullptr;  // shared with equal descriptions
    int selections = 0;                  // contexts that have it selected
    bool deleted = false;                // DeleteFont was called
};

namespace {
struct EnumState {
    std::function<void(const FontEnumProc&)> replacement;  // test hook; empty: the system's list
};
EnumState ENUMS;

// A handle freed, kept for the next CreateFontIndirect: a game makes a font
// for every text pass, and this saves the allocation.
std::unique_ptr<Font> SPARE_FONT;

void Free(Font* font) {
    if (SPARE_FONT) delete font;
    else SPARE_FONT.reset(font);
}
}  // namespace

font::Instance* InstanceOf(const Font* font) { return font ? font->instance : nullptr; }

// The stock font: the default face for the Japanese character set.
font::Instance* StockInstance() {
    static font::Instance* stock = [] {
        LogFont d{};
        d.lfCharSet = SHIFTJIS_CHARSET;
        return font::InstanceFor(d);
    }();
    return stock;
}

Font* CreateFontIndirect(const LogFont& description) {
    font::Instance* inst = font::InstanceFor(description);
    if (!inst) return nullptr;
    Font* f = SPARE_FONT ? SPARE_FONT.release() : new Font;
    *f = Font{};
    f->instance = inst;
    return f;
}

void DeleteFont(Font* font) {
    if (!font || font->deleted) return;
    font->deleted = true;
    if (font->selections == 0) Free(font);
}

void FontSelected(Font* font) { ++font->selections; }

void FontDeselected(Font* font) {
    if (--font->selections == 0 && font->deleted) Free(font);
}

const char* FontFamily(const Font* font) { return font && font->instance ? font->instance->family.c_str() : ""; }

bool GetTextMetrics(Dc* dc, TextMetrics* m) {
    if (!dc || !m) return false;
    font::Instance* inst = dc->font ? dc->font->instance : StockInstance();
    if (!inst) return false;
    m->height = inst->height;
    m->ascent = inst->ascent;
    m->descent = inst->descent;
    m->aveCharWidth = inst->aveCharWidth;
    m->maxCharWidth = inst->maxCharWidth;
    return true;
}

bool EnumFonts(Dc* dc, const FontEnumProc& proc) {
    if (!dc || !proc) return false;
    bool result = true;
    bool stopped = false;
    auto guarded = [&](const FontFace& face) {
        if (stopped) return false;
        result = proc(face);
        stopped = !result;
        return result;
    };
    if (ENUMS.replacement) {
        ENUMS.replacement(guarded);
        return result;
    }
    for (const font::FamilyInfo& family : font::InstalledFamilies()) {
        FontFace face{};
        sjis::CopyBounded(face.faceName, sizeof face.faceName, sjis::FromUtf8(family.name).c_str());
        face.charSet = family.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        if (!guarded(face)) break;
    }
    return result;
}

void SetFontEnumeratorForTest(std::function<void(const FontEnumProc&)> enumerator) {
    ENUMS.replacement = std::move(enumerator);
}

}  // namespace platform
