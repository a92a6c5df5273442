// Opening faces with FreeType, once per file and index, for every way of
// finding them (fontconfig on the desktop, a fixed table in the web build).
#include <map>
#include <memory>

#include "platform/dc/font_face.h"
#include FT_TRUETYPE_TABLES_H

namespace platform::font {
namespace {

struct LoadedFaces {
    FT_Library library = nullptr;  // created on first use
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;  // by file and index
};
LoadedFaces LOADED;

// The built-in names, as UTF-8.
const char kStandardGothic[] = "\xE6\xA8\x99\xE6\xBA\x96\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // 標準ゴシック
const char kStandardMincho[] = "\xE6\xA8\x99\xE6\xBA\x96\xE6\x98\x8E\xE6\x9C\x9D";  // 標準明朝

}  // namespace

std::string FamilyOfName(const std::string& utf8Name) {
    if (utf8Name == kStandardGothic) return "IPAGothic";
    if (utf8Name == kStandardMincho) return "IPAMincho";
    return utf8Name;
}

namespace {

// The face at `index` opened as `args` say, cached under `file`.
Face* Open(const std::string& file, int index, const FT_Open_Args& args) {
    if (!LOADED.library && FT_Init_FreeType(&LOADED.library) != 0) {
        LOADED.library = nullptr;
        return nullptr;
    }
    auto key = std::make_pair(file, index);
    auto it = LOADED.faces.find(key);
    if (it != LOADED.faces.end()) return it->second.get();
    FT_Face ft = nullptr;
    if (FT_Open_Face(LOADED.library, &args, index, &ft) != 0) return nullptr;
    auto face = std::make_unique<Face>();
    face->ft = ft;
    face->file = file;
    face->index = index;
    face->family = ft->family_name ? ft->family_name : "";
    face->unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    // The cell is sized by the OS/2 win metrics; fall back to the horizontal
    // header for a face without them.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        face->winAscent = os2->usWinAscent;
        face->winDescent = os2->usWinDescent;
        face->avgCharWidth = os2->xAvgCharWidth;
    } else {
        face->winAscent = ft->ascender;
        face->winDescent = -ft->descender;
        face->avgCharWidth = ft->max_advance_width / 2;
    }
    if (face->winAscent + face->winDescent <= 0) {
        face->winAscent = face->unitsPerEm * 4 / 5;
        face->winDescent = face->unitsPerEm / 5;
    }
    Face* raw = face.get();
    LOADED.faces.emplace(key, std::move(face));
    return raw;
}

}  // namespace

Face* LoadFace(const std::string& file, int index) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(file.c_str());
    return Open(file, index, args);
}

Face* LoadFaceFromStream(const std::string& file, int index, FT_Stream stream) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    return Open(file, index, args);
}

}  // namespace platform::font
