// Font instances and their glyphs. A game creates a font for every text pass,
// so an instance is made once per description and its glyphs are rendered
// once, on first use, into runs of set pixels.
#include "platform/dc/font_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/dc/font_face.h"
#include "platform/sjis.h"

namespace platform::font {
namespace {

// What tells two descriptions' renderings apart: the fields that change
// the rendering and the name up to its NUL. Built in place, as this is asked
// for every text pass.
struct Key {
    // An array, not a struct: padding bytes would hold whatever the stack
    // held, and equal descriptions would stop sharing one instance.
    char bytes[7 * sizeof(int32_t) + sizeof LogFont::lfFaceName];
    size_t size;

    explicit Key(const LogFont& d) {
        const int32_t k[7] = {d.lfHeight,          d.lfWidth,          d.lfEscapement, d.lfWeight >= 600,
                              d.lfItalic != 0, d.lfUnderline != 0, d.lfCharSet};
        std::memcpy(bytes, k, sizeof k);
        const size_t name = strnlen(d.lfFaceName, sizeof d.lfFaceName);
        std::memcpy(bytes + sizeof k, d.lfFaceName, name);
        size = sizeof k + name;
    }
    std::string_view View() const { return std::string_view(bytes, size); }
};

struct CacheState {
    std::unordered_map<std::string, std::unique_ptr<Instance>> instances;  // by description key
    std::string lastKey;     // the key last looked up, and its instance (instances live for the run)
    Instance* last = nullptr;
    std::vector<char32_t> doubleByte;  // Shift-JIS pair (lead << 8 | trail) -> code point, 0 not yet decoded
};
CacheState CACHE;

// Renders c from face at the instance's size and transform into runs.
bool Render(Instance& inst, Face* face, FT_UInt index, Glyph* out) {
    FT_Face ft = face->ft;
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(inst.emPixels * 64)), 72, 72) != 0) return false;
    double angle = inst.escapement / 10.0 * M_PI / 180.0;
    bool transformed = inst.italic || inst.escapement % 3600 != 0;
    if (transformed) {
        // Rotation after a shear of about 12 degrees for the italic.
        double shear = inst.italic ? 0.2126 : 0.0;
        double c = std::cos(angle), s = std::sin(angle);
        FT_Matrix m;
        m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
        m.xy = static_cast<FT_Fixed>(std::lround((c * shear - s) * 65536));
        m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
        m.yy = static_cast<FT_Fixed>(std::lround((s * shear + c) * 65536));
        FT_Set_Transform(ft, &m, nullptr);
    } else {
        FT_Set_Transform(ft, nullptr, nullptr);
    }
    FT_Error err = FT_Load_Glyph(ft, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
    FT_Set_Transform(ft, nullptr, nullptr);
    if (err != 0) return false;
    FT_GlyphSlot slot = ft->glyph;
    long extra = 0;
    if (inst.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Synthetic bold widens strokes by about a 24th of the em, at least a pixel.
        extra = std::max<long>(64, std::lround(inst.emPixels * 64 / 24) & ~63L);
        FT_Outline_EmboldenXY(&slot->outline, extra, 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out->runs.clear();
    for (unsigned r = 0; r < bm.rows; ++r) {
        const uint8_t* row = bm.buffer + static_cast<long>(r) * bm.pitch;
        int y = -slot->bitmap_top + static_cast<int>(r);
        int start = -1;
        for (unsigned c = 0; c <= bm.width; ++c) {
            bool on = c < bm.width && (row[c >> 3] & (0x80 >> (c & 7)));
            if (on && start < 0) start = static_cast<int>(c);
            if (!on && start >= 0) {
                out->runs.push_back({y, slot->bitmap_left + start, slot->bitmap_left + static_cast<int>(c)});
                start = -1;
            }
        }
    }
    Finish(out);
    // Advances come back rounded to pixels by the hinting; y is flipped to
    // grow downward like the surface.
    out->advanceX = static_cast<int>(slot->advance.x + std::lround(extra * std::cos(angle)));
    out->advanceY = static_cast<int>(-slot->advance.y - std::lround(extra * std::sin(angle)));
    if (!transformed) out->advanceX = (out->advanceX + 32) & ~63;
    return true;
}

}  // namespace

void Finish(Glyph* g) {
    g->top = g->bottom = g->left = g->right = 0;
    g->rows.clear();
    if (g->runs.empty()) return;
    g->top = g->runs.front().y;
    g->bottom = g->runs.back().y + 1;
    g->left = g->runs.front().x0;
    g->right = g->runs.front().x1;
    for (const Run& run : g->runs) {
        g->left = std::min(g->left, run.x0);
        g->right = std::max(g->right, run.x1);
    }
    if (int64_t{g->right} - g->left > 64) return;
    g->rows.assign(size_t(int64_t{g->bottom} - g->top), 0);
    for (const Run& run : g->runs) {
        for (int32_t x = run.x0; x < run.x1; ++x) g->rows[size_t(run.y - g->top)] |= uint64_t{1} << (x - g->left);
    }
}

const Glyph& Instance::Load(char32_t c) {
    Glyph* slot;
    if (c < 256) {
        slot = &ascii[c];
        if (asciiDone[c]) return *slot;
        asciiDone[c] = true;
    } else {
        auto it = others.find(c);
        if (it != others.end()) return it->second;
        slot = &others[c];
    }
    Face* face = primary;
    FT_UInt index = FT_Get_Char_Index(face->ft, c);
    if (index == 0 && c >= 0x20) {
        if (Face* other = FallbackFaceFor(c)) {
            face = other;
            index = FT_Get_Char_Index(face->ft, c);
        }
    }
    // Control characters draw nothing and take no room.
    if (c < 0x20) return *slot;
    if (!Render(*this, face, index, slot)) *slot = Glyph{};
    return *slot;
}

Instance* InstanceFor(const LogFont& d) {
    const Key k(d);
    // A game makes the same font pass after pass: that one is kept at hand.
    if (CACHE.last && k.View() == CACHE.lastKey) return CACHE.last;
    std::string key(k.View());
    auto it = CACHE.instances.find(key);
    if (it != CACHE.instances.end()) {
        CACHE.lastKey = key;
        CACHE.last = it->second.get();
        return CACHE.last;
    }
    std::string name = sjis::ToUtf8(std::string(d.lfFaceName, strnlen(d.lfFaceName, sizeof d.lfFaceName)));
    Face* face = FaceForName(name, d.lfCharSet);
    if (!face) return nullptr;
    auto inst = std::make_unique<Instance>();
    inst->primary = face;
    inst->family = face->family;
    double cell = face->winAscent + face->winDescent;
    // A cell taller than the largest surface (16384 px) is drawn at that
    // height: the metrics then stay far inside int, and no glyph is
    // rendered larger than anything it could be drawn on.
    constexpr int kMaxCell = 16384;
    int h = std::clamp(d.lfHeight, -kMaxCell, kMaxCell);
    if (h == 0) h = 16;  // the default cell height
    if (h > 0) {
        // A cell height: the em is what makes win ascent + descent that tall.
        inst->emPixels = static_cast<double>(h) * face->unitsPerEm / cell;
        inst->ascent = static_cast<int>(std::lround(face->winAscent * static_cast<double>(h) / cell));
        inst->descent = h - inst->ascent;
    } else {
        inst->emPixels = -static_cast<double>(h);
        double scale = inst->emPixels / face->unitsPerEm;
        inst->ascent = static_cast<int>(std::lround(face->winAscent * scale));
        inst->descent = static_cast<int>(std::lround(face->winDescent * scale));
    }
    inst->height = inst->ascent + inst->descent;
    double scale = inst->emPixels / face->unitsPerEm;
    inst->bold = d.lfWeight >= 600;
    inst->italic = d.lfItalic != 0;
    inst->underline = d.lfUnderline != 0;
    inst->escapement = d.lfEscapement;
    inst->aveCharWidth = std::max(1, static_cast<int>(std::lround(face->avgCharWidth * scale)));
    inst->maxCharWidth = std::max(1, static_cast<int>(std::lround(face->ft->max_advance_width * scale))) + (inst->bold ? 1 : 0);
    inst->underlineOffset = static_cast<int>(std::lround(-face->ft->underline_position * scale));
    inst->underlineThickness = std::max(1, static_cast<int>(std::lround(face->ft->underline_thickness * scale)));
    if (inst->underlineOffset < 1) inst->underlineOffset = 1;
    if (inst->underlineOffset >= inst->descent && inst->descent > 1) inst->underlineOffset = inst->descent - 1;
    Instance* raw = inst.get();
    CACHE.lastKey = key;
    CACHE.last = raw;
    CACHE.instances.emplace(std::move(key), std::move(inst));
    return raw;
}

void Decode(const char* text, int length, std::u32string* out) {
    out->clear();
    if (CACHE.doubleByte.empty()) CACHE.doubleByte.assign(65536, 0);
    for (int i = 0; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out->push_back(b);  // no lead byte is below 0x80: the common case first
        } else if (sjis::IsLeadByte(b) && i + 1 < length && text[i + 1] != '\0') {
            unsigned code = (b << 8) | static_cast<unsigned char>(text[i + 1]);
            char32_t& cp = CACHE.doubleByte[code];
            if (cp == 0) {
                std::u32string one = sjis::ToUtf32(std::string(text + i, 2));
                cp = one.size() == 1 ? one[0] : U'\uFFFD';
            }
            out->push_back(cp);
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            out->push_back(0xFF61 + (b - 0xA1));  // half-width katakana
        } else {
            out->push_back(U'\uFFFD');
        }
    }
}

}  // namespace platform::font
