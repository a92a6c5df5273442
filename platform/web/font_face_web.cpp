// Finding faces in the web build: no fontconfig, a fixed table of the faces
// packed into the page's files instead. Names resolve as on the desktop: the
// two built-in names to the IPA faces, a family in the table to itself,
// anything else to the Japanese Gothic for the Japanese character set and to
// the sans-serif face otherwise.
#include <strings.h>

#include <map>

#include "platform/dc/font_cache.h"
#include "platform/dc/font_face.h"

namespace platform::font {
namespace {

struct TableEntry {
    const char* family;  // the family name the desktop's fontconfig gives it
    const char* file;    // in the page's file system
    const char* host;    // where Debian puts it (the suites under node see the host's files)
    bool japanese;       // covers U+3042
};
// In the order a code point missing from the primary face is looked for.
constexpr TableEntry kTable[] = {
    {"DejaVu Sans", "/ox/fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {"IPAGothic", "/ox/fonts/ipag.ttf", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", true},
    {"IPAMincho", "/ox/fonts/ipam.ttf", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", true},
};
constexpr int kSansSerif = 0, kGothic = 1;

struct FaceState {
    std::map<std::string, Face*> byName;         // "charset:name" -> resolved face
    std::map<char32_t, Face*> fallback;          // code point -> face having it (or null)
    std::vector<FamilyInfo> families;            // the table's families, sorted
};
FaceState FACES;

Face* TableFace(int i) {
    if (Face* f = LoadFace(kTable[i].file, 0)) return f;
    return LoadFace(kTable[i].host, 0);
}

}  // namespace

Face* FaceForName(const std::string& utf8Name, uint8_t charSet) {
    std::string key = std::to_string(charSet) + ":" + utf8Name;
    auto it = FACES.byName.find(key);
    if (it != FACES.byName.end()) return it->second;
    std::string family = FamilyOfName(utf8Name);
    Face* face = nullptr;
    for (int i = 0; i < int(std::size(kTable)) && !face; ++i)
        if (!family.empty() && strcasecmp(family.c_str(), kTable[i].family) == 0) face = TableFace(i);
    if (!face && charSet == 128) face = TableFace(kGothic);
    if (!face) face = TableFace(kSansSerif);
    FACES.byName.emplace(key, face);
    return face;
}

Face* FallbackFaceFor(char32_t c) {
    auto it = FACES.fallback.find(c);
    if (it != FACES.fallback.end()) return it->second;
    Face* found = nullptr;
    for (int i = 0; i < int(std::size(kTable)) && !found; ++i) {
        Face* f = TableFace(i);
        if (f && FT_Get_Char_Index(f->ft, c) != 0) found = f;
    }
    FACES.fallback.emplace(c, found);
    return found;
}

const std::vector<FamilyInfo>& InstalledFamilies() {
    if (FACES.families.empty()) {
        std::map<std::string, bool> sorted;
        for (int i = 0; i < int(std::size(kTable)); ++i)
            if (TableFace(i)) sorted[kTable[i].family] = kTable[i].japanese;
        for (auto& [name, japanese] : sorted) FACES.families.push_back({name, japanese});
    }
    return FACES.families;
}

}  // namespace platform::font
