// Finding faces in the web build: no fontconfig, a fixed table of the faces
// the page brings instead. Names resolve as on the desktop: the two built-in
// names to the IPA faces, a family in the table to itself, anything else to
// the Japanese Gothic for the Japanese character set and to the sans-serif
// face otherwise.
//
// The page does not download the faces before it starts (an IPA face is
// several megabytes): FreeType reads a face the page lists through a stream
// of its parts, and a read of a part still on its way waits for it, yielding
// to the page. So the first text drawn costs only the parts it reads (the
// tables and a few glyphs), and every text is drawn from the face's own
// bytes, as on the desktop, whenever its parts come. The page fetches the
// rest of every face once its first frame is shown (page_files.js).
#include <emscripten.h>
#include <strings.h>

#include <map>
#include <memory>

#include "platform/dc/font_cache.h"
#include "platform/dc/font_face.h"
#include "platform/platform.h"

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

constexpr uint32_t kPartWaitMs = 2;  // between looks for a part on its way

struct FaceState {
    std::map<std::string, Face*> byName;         // "charset:name" -> resolved face
    std::map<char32_t, Face*> fallback;          // code point -> face having it (or null)
    std::vector<FamilyInfo> families;            // the table's families, sorted
    std::map<std::string, std::unique_ptr<FT_StreamRec>> streams;  // page path -> its stream
};
FaceState FACES;

// The page's files fetched after it starts (page_files.js); none under node.
EM_JS(int, PageListsFile, (const char* path), {
    return Module.oxFileListed && Module.oxFileListed(UTF8ToString(path)) ? 1 : 0;
});
EM_JS(double, PageFileSize, (const char* path), { return Module.oxFileSize(UTF8ToString(path)); });
// 1 when the bytes are copied, 0 while their parts are on their way, -1 never.
EM_JS(int, PageFileRead, (const char* path, double offset, int count, unsigned char* dest), {
    return Module.oxFileRead(UTF8ToString(path), offset, count, dest);
});

// FreeType's read of the stream's file (descriptor: its page path): waits
// for parts on their way; a count of 0 is a seek, which always succeeds
// within the file.
unsigned long ReadPageFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const char* path = static_cast<const char*>(stream->descriptor.pointer);
    for (;;) {
        const int got = PageFileRead(path, double(offset), int(count), buffer);
        if (got > 0) return count;
        if (got < 0) return 0;
        SleepMs(kPartWaitMs);
    }
}

// The face of a file the page fetches in parts, read through its stream.
Face* PageFace(const char* path) {
    auto& stream = FACES.streams[path];
    if (!stream) {
        const double size = PageFileSize(path);
        if (size <= 0) return nullptr;
        stream = std::make_unique<FT_StreamRec>();
        stream->size = static_cast<unsigned long>(size);
        stream->descriptor.pointer = const_cast<char*>(path);  // the table's own text
        stream->read = ReadPageFile;
    }
    return LoadFaceFromStream(path, 0, stream.get());
}

Face* TableFace(int i) {
    if (PageListsFile(kTable[i].file)) return PageFace(kTable[i].file);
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
            // A face the page fetches later is listed without reading it.
            if (PageListsFile(kTable[i].file) || TableFace(i)) sorted[kTable[i].family] = kTable[i].japanese;
        for (auto& [name, japanese] : sorted) FACES.families.push_back({name, japanese});
    }
    return FACES.families;
}

}  // namespace platform::font
