// Loaded FreeType faces and how a face name becomes one (fontconfig).
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <cstdint>
#include <string>

namespace platform::font {

struct Face {
    FT_Face ft = nullptr;
    std::string file;
    int index = 0;
    std::string family;   // UTF-8, as fontconfig names it first
    int unitsPerEm = 0;
    int winAscent = 0;    // font units: the cell above the baseline
    int winDescent = 0;   // font units: the cell below the baseline
    int avgCharWidth = 0; // font units
};

// The face a face name (UTF-8) resolves to: the two built-in names map to the
// IPA faces, an installed family to itself, anything else to the substitute
// for the character set. nullptr only when no face can be loaded at all.
Face* FaceForName(const std::string& utf8Name, uint8_t charSet);
// The family a face name stands for: the IPA faces for the two built-in
// names, the name itself otherwise.
std::string FamilyOfName(const std::string& utf8Name);
// The face at `index` in a font file, opened once; nullptr when FreeType
// cannot open it.
Face* LoadFace(const std::string& file, int index);
// The same for a font read through `stream` (which must outlive the face),
// cached under the name `file`; nullptr when FreeType cannot open it.
Face* LoadFaceFromStream(const std::string& file, int index, FT_Stream stream);
// A face that has code point c, or nullptr (looked up once per code point).
Face* FallbackFaceFor(char32_t c);

}  // namespace platform::font
