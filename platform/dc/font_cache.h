// Rendered fonts: faces found through fontconfig, glyphs rendered once by
// FreeType (monochrome, as GDI draws by default) and kept per font instance.
// An instance is one resolved description (face, size, weight, italic,
// escapement); equal descriptions share one instance for the run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dc.h"

namespace platform::font {

// A run of set pixels in one glyph row: [x0, x1) at row y, relative to the
// pen origin on the baseline (y grows downward, negative above the baseline).
struct Run {
    int32_t y, x0, x1;  // glyphs of a very large font pass 32767 px
};

struct Glyph {
    std::vector<Run> runs;
    int advanceX = 0, advanceY = 0;  // 26.6 pixels, along the (rotated) baseline
    // The box the runs cover, relative to the pen origin: rows [top, bottom),
    // columns [left, right); all 0 when there are no runs.
    int32_t top = 0, bottom = 0, left = 0, right = 0;
    // The runs again as one mask a row of the box (bit k: column left + k),
    // for a glyph at most 64 px wide; empty otherwise.
    std::vector<uint64_t> rows;
};

// Fills in a glyph's box and row masks from its runs (in row order).
void Finish(Glyph* g);

struct Face;  // a loaded FreeType face (font_face.cpp)

class Instance {
public:
    // The glyph of code point c, from the primary face or a fallback face
    // that has it (the primary face's missing glyph when none has).
    const Glyph& GlyphFor(char32_t c) { return c < 256 && asciiDone[c] ? ascii[c] : Load(c); }

    std::string family;     // the primary face's family (UTF-8)
    int ascent = 0;         // px above the baseline: cell top to baseline
    int descent = 0;        // px below the baseline
    int height = 0;         // ascent + descent: the cell height
    int aveCharWidth = 0;   // px
    int maxCharWidth = 0;   // px
    int underlineOffset = 0;     // px below the baseline
    int underlineThickness = 1;  // px
    bool underline = false;
    int escapement = 0;     // tenths of a degree
    double emPixels = 0;    // the em size the glyphs are rendered at, px
    bool bold = false;      // synthetic emboldening
    bool italic = false;    // synthetic shear

    Face* primary = nullptr;
    Glyph ascii[256];          // glyphs of U+0000-U+00FF
    bool asciiDone[256] = {};
    std::unordered_map<char32_t, Glyph> others;

private:
    // GlyphFor past the glyphs of U+0000-U+00FF already rendered.
    const Glyph& Load(char32_t c);
};

// The instance for a description; nullptr when no face can be loaded.
Instance* InstanceFor(const LogFont& description);

// Shift-JIS to code points, one per character (a lead byte with its trail
// byte is one character; a lead byte at the end stands alone).
void Decode(const char* text, int length, std::u32string* out);

// Face names of installed families with their Japanese coverage, stable order
// (for the font enumeration).
struct FamilyInfo {
    std::string name;  // UTF-8
    bool japanese;     // covers U+3042
};
const std::vector<FamilyInfo>& InstalledFamilies();

}  // namespace platform::font
