// Finding and loading faces. fontconfig always answers with some face, so the
// family it returns is checked against the name asked for before the name
// counts as installed; a missing name is substituted by character set, as
// Windows does.
#include "platform/dc/font_face.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <strings.h>
#include <unordered_map>

#include "platform/dc/font_cache.h"

// fontconfig 2.14 loses a few small blocks while it parses its configuration
// files, once per process; the leak checker is told so rather than failing
// every program that draws text.
#if defined(__SANITIZE_ADDRESS__)
#define OX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OX_LEAK_CHECKED 1
#endif
#endif
#ifdef OX_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace platform::font {
namespace {

struct FaceState {
    FcConfig* config = nullptr;          // fontconfig's current configuration
    std::map<std::string, Face*> byName;                // "charset:name" -> resolved face
    std::unordered_map<char32_t, Face*> fallback;       // code point -> face having it (or null)
    std::vector<FamilyInfo> families;                   // the installed families, sorted
    bool familiesListed = false;
};
FaceState FACES;

bool Ready() {
    if (!FACES.config) {
        if (!FcInit()) return false;
        FACES.config = FcConfigGetCurrent();
    }
    return true;
}

// Runs a fontconfig match of pattern; fills the face and whether one of its
// family names equals wanted (ignoring case; empty wanted matches nothing).
Face* Match(FcPattern* pattern, const std::string& wanted, bool* familyMatches) {
    FcConfigSubstitute(FACES.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(FACES.config, pattern, &result);
    if (familyMatches) *familyMatches = false;
    if (!found) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    Face* face = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        face = LoadFace(reinterpret_cast<const char*>(file), index);
    }
    if (familyMatches && !wanted.empty()) {
        FcChar8* family = nullptr;
        for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
            if (strcasecmp(reinterpret_cast<const char*>(family), wanted.c_str()) == 0) {
                *familyMatches = true;
                break;
            }
        }
    }
    FcPatternDestroy(found);
    return face;
}

Face* MatchFamily(const std::string& family, bool* familyMatches) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Face* face = Match(pattern, family, familyMatches);
    FcPatternDestroy(pattern);
    return face;
}

// The face that stands in for a missing name: the Japanese Gothic for the
// Japanese character set, fontconfig's sans-serif otherwise.
Face* Substitute(uint8_t charSet) {
    bool exact = false;
    if (charSet == 128) {
        if (Face* f = MatchFamily("IPAGothic", &exact); f && exact) return f;
    }
    return MatchFamily("sans-serif", nullptr);
}

}  // namespace

Face* FaceForName(const std::string& utf8Name, uint8_t charSet) {
    if (!Ready()) return nullptr;
    std::string key = std::to_string(charSet) + ":" + utf8Name;
    auto it = FACES.byName.find(key);
    if (it != FACES.byName.end()) return it->second;
    std::string family = FamilyOfName(utf8Name);
    Face* face = nullptr;
    if (!family.empty()) {
        bool exact = false;
        face = MatchFamily(family, &exact);
        if (!exact) face = nullptr;
    }
    if (!face) face = Substitute(charSet);
    FACES.byName.emplace(key, face);
    return face;
}

Face* FallbackFaceFor(char32_t c) {
    if (!Ready()) return nullptr;
    auto it = FACES.fallback.find(c);
    if (it != FACES.fallback.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Face* face = Match(pattern, "", nullptr);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    if (face && FT_Get_Char_Index(face->ft, c) == 0) face = nullptr;
    FACES.fallback.emplace(c, face);
    return face;
}

const std::vector<FamilyInfo>& InstalledFamilies() {
    if (FACES.familiesListed || !Ready()) return FACES.families;
    FACES.familiesListed = true;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(FACES.config, pattern, objects);
    std::map<std::string, bool> seen;  // sorted: a stable order from run to run
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            FcCharSet* chars = nullptr;
            bool japanese = FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch &&
                            FcCharSetHasChar(chars, 0x3042);
            bool& entry = seen[reinterpret_cast<const char*>(family)];
            entry = entry || japanese;
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (auto& [name, japanese] : seen) FACES.families.push_back({name, japanese});
    return FACES.families;
}

}  // namespace platform::font
