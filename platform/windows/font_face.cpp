// Finding faces on Windows: no fontconfig; the font folders are read once
// into a table of families. The faces shipped beside the game come first, so
// the built-in names and the substitutes draw as on the other builds: the two
// built-in names to the IPA faces, an installed family to itself, anything
// else to the Japanese Gothic for the Japanese character set and to the
// sans-serif face otherwise (the Windows faces when the shipped ones are gone).
#include <map>
#include <strings.h>

#include "platform/dc/font_cache.h"
#include "platform/dc/font_face.h"
#include "platform/windows/font_files.h"

namespace platform::font {
namespace {

struct Where {
    std::string file;
    int index = 0;
    bool japanese = false;  // covers U+3042
};

struct FaceState {
    bool indexed = false;
    std::map<std::string, Where> byFamily;  // lower-case family -> its first face
    std::map<std::string, std::string> names;  // lower-case family -> as the face names it
    std::map<std::string, Face*> byName;    // "charset:name" -> resolved face
    std::map<char32_t, Face*> fallback;     // code point -> face having it (or null)
    std::vector<FamilyInfo> families;       // sorted
};
FaceState FACES;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Reads each font file's faces once, with a library of its own: the faces
// are opened for drawing only when a name resolves to them.
void Index() {
    if (FACES.indexed) return;
    FACES.indexed = true;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    for (const std::string& file : windows::FontFiles()) {
        FT_Long count = 1;
        for (FT_Long i = 0; i < count; ++i) {
            FT_Face ft = nullptr;
            if (FT_New_Face(lib, file.c_str(), i, &ft) != 0) break;
            count = ft->num_faces;
            if (ft->family_name && FT_IS_SCALABLE(ft)) {
                const std::string key = Lower(ft->family_name);
                if (!FACES.byFamily.count(key)) {
                    FACES.byFamily[key] = Where{file, static_cast<int>(i), FT_Get_Char_Index(ft, 0x3042) != 0};
                    FACES.names[key] = ft->family_name;
                }
            }
            FT_Done_Face(ft);
        }
    }
    FT_Done_FreeType(lib);
}

Face* FamilyFace(const std::string& family) {
    Index();
    auto it = FACES.byFamily.find(Lower(family));
    return it == FACES.byFamily.end() ? nullptr : LoadFace(it->second.file, it->second.index);
}

// The first of the families that is installed.
Face* FirstOf(std::initializer_list<const char*> families) {
    for (const char* f : families)
        if (Face* face = FamilyFace(f)) return face;
    return nullptr;
}

constexpr std::initializer_list<const char*> kGothic = {"IPAGothic", "MS Gothic", "Yu Gothic", "Meiryo"};
constexpr std::initializer_list<const char*> kSans = {"DejaVu Sans", "Segoe UI", "Arial", "Tahoma"};

}  // namespace

Face* FaceForName(const std::string& utf8Name, uint8_t charSet) {
    auto [known, fresh] = FACES.byName.try_emplace(std::to_string(charSet) + ":" + utf8Name, nullptr);
    if (!fresh) return known->second;
    const std::string family = FamilyOfName(utf8Name);
    Face* face = family.empty() ? nullptr : FamilyFace(family);
    if (!face && charSet == 128) face = FirstOf(kGothic);
    if (!face) face = FirstOf(kSans);
    if (!face) face = FirstOf(kGothic);
    return known->second = face;
}

Face* FallbackFaceFor(char32_t c) {
    auto [known, fresh] = FACES.fallback.try_emplace(c, nullptr);
    if (!fresh) return known->second;
    // Latin faces first, then the Japanese ones, in the order of the substitutes.
    for (const char* family : {"DejaVu Sans", "IPAGothic", "IPAMincho", "Segoe UI", "Arial", "MS Gothic",
                               "Yu Gothic", "Meiryo", "MS Mincho", "Segoe UI Symbol"}) {
        Face* f = FamilyFace(family);
        if (f && FT_Get_Char_Index(f->ft, c) != 0) {
            known->second = f;
            break;
        }
    }
    return known->second;
}

const std::vector<FamilyInfo>& InstalledFamilies() {
    Index();
    if (FACES.families.empty())
        for (auto& [key, where] : FACES.byFamily) FACES.families.push_back({FACES.names[key], where.japanese});
    return FACES.families;
}

}  // namespace platform::font
