// Image packs: choosing the current pack, loading one named entry into a new
// or given object, and building a pack from a folder of BMP files.
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_messages.h"
#include "engine/draw/pack_format.h"
#include "engine/draw/pack_messages.h"
#include "engine/system/system.h"
#include "platform/dc.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/surface.h"
#include "platform/system.h"

namespace oxDraw {

namespace {

using detail::kPathSize;
using detail::Memory;
using detail::ProgramFile;
constexpr int kBlitAttempts = 10;

// The current image pack: program folder + pack file name; "" until SetPack.
char PACK_PATH[kPathSize];

// Steps 1-3 of a load: opens the current pack, then checks the wanted name
// (and, for a swap, the object number) and searches the pack for the entry,
// seeking past the pixels of the others. The stream is left at the entry's
// pixels; nullptr after the error box. An entry that is cut short or names
// no NUL ends the search, so what is found is whole.
FILE* FindEntry(const char* context, const char* name, bool numberOk, pack::Entry* e) {
    // 1. The pack first: with none set, that is what the game must hear,
    // whatever the name.
    std::string why;
    FILE* f = PACK_PATH[0] ? platform::OpenForReading(PACK_PATH, nullptr, &why) : nullptr;
    if (!f) {
        if (PACK_PATH[0]) platform::ReportFileProblem(PACK_PATH, why);
        else platform::ReportFileProblem("", "no image pack is set (oxDraw::SetPack)");
        oxSystem::Error(context, text::kNoPackName);
        return nullptr;
    }
    // A wanted name must fit the object record; an empty one marks a free
    // entry, so an object loaded under it would be lost.
    const char* refused = nullptr;
    if (std::strlen(name) > pack::kMaxWantedName) refused = text::kNameTooLong;
    else if (name[0] == 0 || !numberOk) refused = text::kCannotReadBmp;
    if (refused) {
        std::fclose(f);
        platform::ReportFileProblem(
            PACK_PATH, refused == text::kNameTooLong
                           ? "the name " + std::string(name) + " is longer than " + std::to_string(pack::kMaxWantedName) +
                                 " bytes"
                           : std::string(name[0] == 0 ? "an entry cannot be asked for by an empty name"
                                                      : "the object number is outside 0-511"));
        oxSystem::Error(context, refused);
        return nullptr;
    }
    const std::string upperName = platform::sjis::Upper(name);
    const int64_t size = pack::StreamSize(f);
    // 2. One read of each header at its offset: the pixels in between are
    // never read.
    uint8_t head[pack::kHeaderSpan];
    uint64_t at = 0;
    why = "no entry " + upperName;
    for (int index = 0; size >= 0; ++index) {
        ssize_t got = pread(fileno(f), head, sizeof head, static_cast<off_t>(at));
        if (got < 0) {
            why = "cannot be read at byte " + std::to_string(at);
            break;
        }
        std::string damage;
        const pack::Read r = pack::ParseEntry(head, static_cast<size_t>(got), at, static_cast<uint64_t>(size), e, &damage);
        if (r == pack::Read::Damaged)
            why = "damaged image pack (entry " + std::to_string(index) + " at byte " + std::to_string(e->offset) + ": " +
                  damage + ")";
        if (r != pack::Read::Entry) break;
        if (e->name == upperName) {
            if (fseeko(f, static_cast<off_t>(e->pixelOffset), SEEK_SET) == 0) return f;
            why = "cannot be read at byte " + std::to_string(e->pixelOffset);
            break;
        }
        at = e->End();
    }
    // 3. Not found.
    std::fclose(f);
    platform::ReportFileProblem(PACK_PATH, why);
    oxSystem::Error(context, text::kCannotReadBmp);
    return nullptr;
}

// The error line of an entry whose surfaces cannot be made (the box is
// CreateObject's, or "the sprite cannot be created").
void ReportNoSurface(const pack::Entry& e) {
    const std::string size = std::to_string(e.width) + " x " + std::to_string(e.height) + " pixels";
    if (e.width > platform::kMaxSurfaceSide || e.height > platform::kMaxSurfaceSide)
        platform::ReportFileProblem(PACK_PATH, "entry " + e.name + ": too large (" + size + "; at most " +
                                                   std::to_string(platform::kMaxSurfaceSide) + " on a side)");
    else
        platform::ReportFileProblem(PACK_PATH, "entry " + e.name + ": out of memory (a surface of " + size +
                                                   " cannot be made)");
}

// Steps 5-6: the entry's pixels, converted to the screen format, into the
// locked surface (which is at least W x H). False when the lock fails or the
// file cannot be read.
bool ExpandPixels(FILE* f, const pack::Entry& e, platform::Surface* s) {
    void* bits = nullptr;
    int pitch = 0;
    if (platform::Lock(s, &bits, &pitch) != DD_OK) return false;
    // Per channel, what each 5-bit value becomes on this screen.
    uint32_t channel[3][32];
    for (uint32_t v = 0; v < 32; ++v) {
        channel[0][v] = pack::ToScreen(static_cast<uint16_t>(v << 10), DRAW.pf);
        channel[1][v] = pack::ToScreen(static_cast<uint16_t>(v << 5), DRAW.pf);
        channel[2][v] = pack::ToScreen(static_cast<uint16_t>(v), DRAW.pf);
    }
    const int bytes = s->format.bitsPerPixel / 8;
    std::vector<uint8_t> row;
    bool ok = true;
    try {
        row.resize(2u * e.width);
    } catch (const std::bad_alloc&) {
        platform::ReportFileProblem(PACK_PATH, "entry " + e.name + ": out of memory");
        ok = false;
    }
    for (int y = 0; y < e.height && ok; ++y) {
        if (std::fread(row.data(), 1, row.size(), f) != row.size()) {
            platform::ReportFileProblem(PACK_PATH, "entry " + e.name + ": cannot be read at row " + std::to_string(y));
            ok = false;
            break;
        }
        uint8_t* line = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < e.width; ++x) {
            uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
            uint32_t raw = channel[0][p >> 10 & 31] | channel[1][p >> 5 & 31] | channel[2][p & 31];
            if (bytes == 2) reinterpret_cast<uint16_t*>(line)[x] = static_cast<uint16_t>(raw);
            else if (bytes == 4) reinterpret_cast<uint32_t*>(line)[x] = raw;
            else for (int i = 0; i < bytes; ++i) line[x * bytes + i] = static_cast<uint8_t>(raw >> (8 * i));
        }
    }
    platform::Unlock(s);
    return ok;
}

// Step 7: the temporary surface onto the whole target, retried after losses.
bool CopyToTarget(platform::Surface* temp, const pack::Entry& e, DrawObject& target) {
    platform::Rect src{0, 0, e.width, e.height};
    platform::Rect dst{0, 0, target.width, target.height};
    for (int attempt = 0; attempt < kBlitAttempts; ++attempt) {
        int32_t rc = platform::Blt(target.surface, &dst, temp, &src, false);
        if (rc == DD_OK) return true;
        if (rc == DDERR_SURFACELOST) RestoreAll();
    }
    return false;
}

// Steps 5-8 once both objects exist: fills the target from the file, keys it
// and records it as a pack object. Returns the target's number, 0 when the
// lock failed (silent) or the copy failed (after the error box).
int Expand(const char* context, FILE* f, const pack::Entry& e, int temp, int number) {
    DrawObject& target = DRAW.objects[number];
    bool filled = ExpandPixels(f, e, DRAW.objects[temp].surface);
    std::fclose(f);
    if (!filled) {
        ReleaseObject(temp);
        return 0;
    }
    if (!CopyToTarget(DRAW.objects[temp].surface, e, target)) {
        ReleaseObject(temp);
        return oxSystem::Error(context, text::kCannotExpand);
    }
    ReleaseObject(temp);
    detail::KeyFromDefaults(target);
    platform::sjis::CopyBounded(target.name, sizeof target.name, e.name.c_str());
    target.source = 1;
    target.memory = 2;
    target.width = e.width;
    target.height = e.height;
    return number;
}

// The name after its last backslash (or slash); a 0x5C that is the second
// byte of a two-byte character is no separator.
std::string LastPart(const std::string& name) {
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (platform::sjis::IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) ++i;
        else if (name[i] == '\\' || name[i] == '/') start = i + 1;
    }
    return name.substr(start);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Appends one entry: the picture opened as imageName, stored as name. 1, or 0
// when the picture cannot be loaded (after its error box).
int AppendEntry(const char* packName, const char* imageName, std::string name) {
    // 1. The image, in system memory, read back through its device context.
    int n = LoadObject(imageName, 1);
    if (n == 0) return 0;
    DrawObject& o = DRAW.objects[n];
    platform::Dc* dc = platform::GetDC(o.surface);
    if (!dc) {
        ReleaseObject(n);
        return 0;
    }
    if (name.size() > pack::kMaxEntryName) name.resize(pack::kMaxEntryName);  // unreachable past LoadObject's 30
    std::vector<uint8_t> entry;
    try {
        entry.reserve(5 + name.size() + 2u * o.width * o.height);  // no later push reallocates
    } catch (const std::bad_alloc&) {
        platform::ReleaseDC(o.surface, dc);
        ReleaseObject(n);
        platform::ReportFileProblem(ProgramFile(imageName), "out of memory (its pack entry cannot be made)");
        return 0;
    }
    Put16(entry, o.width);
    Put16(entry, o.height);
    entry.insert(entry.end(), name.begin(), name.end());
    entry.push_back(0);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            uint32_t c = platform::GetPixel(dc, x, y);
            Put16(entry, pack::FromRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
        }
    platform::ReleaseDC(o.surface, dc);
    ReleaseObject(n);
    // 2. Appended in one write; a pack that cannot be opened gets nothing.
    std::string path = ProgramFile(packName);
    FILE* f = path.empty() ? nullptr : platform::OpenFile(path, "ab");
    if (f) {
        std::fwrite(entry.data(), 1, entry.size(), f);
        std::fclose(f);
    }
    return 1;
}

}  // namespace

void SetPack(const char* name) {
    std::string path = name ? ProgramFile(name) : std::string();
    // A path that does not fit is no pack at all: loads then say so.
    platform::sjis::CopyBounded(PACK_PATH, sizeof PACK_PATH, path.c_str());
}

// Running out of memory on the way (for the names) is a failed load like any
// other: the objects' surfaces and rows are had as return values before.
int LoadPack(const char* name, int memory) try {
    constexpr char kContext[] = "oxDraw::LoadPack";
    pack::Entry e;
    FILE* f = FindEntry(kContext, name, true, &e);
    if (!f) return 0;
    // 4. The target, then a temporary surface in the format the device chooses.
    int number = CreateObject(e.width, e.height, memory);
    if (!number) {
        std::fclose(f);
        ReportNoSurface(e);
        return 0;
    }
    int temp = CreateObject(e.width, e.height, 2);
    if (!temp) {
        std::fclose(f);
        ReportNoSurface(e);
        ReleaseObject(number);  // a failed load hands out no half-made object
        return 0;
    }
    int result = Expand(kContext, f, e, temp, number);
    if (result == 0) ReleaseObject(number);
    return result;
} catch (const std::bad_alloc&) {
    platform::ReportFileProblem(PACK_PATH, "out of memory");
    return oxSystem::Error("oxDraw::LoadPack", text::kCannotReadBmp);
}

int SwapPack(const char* name, int number, int memory) try {
    constexpr char kContext[] = "oxDraw::SwapPack";
    pack::Entry e;
    FILE* f = FindEntry(kContext, name, number >= 0 && number < kObjectCount, &e);
    if (!f) return 0;
    // The temporary object comes first, so that when it cannot be made the
    // given object still holds its old image; a free given entry is taken
    // meanwhile, so that the temporary object is not made in it.
    DrawObject& o = DRAW.objects[number];
    const bool wasFree = o.name[0] == 0;
    if (wasFree) std::strcpy(o.name, "*");
    int temp = CreateObject(e.width, e.height, 2);
    if (!temp) {
        if (wasFree) o.name[0] = 0;
        std::fclose(f);
        ReportNoSurface(e);
        return 0;
    }
    if (o.surface) platform::ReleaseSurface(o.surface);
    o.surface = platform::CreateSurface(e.width, e.height, DRAW.back->format, Memory(memory));
    o.width = e.width;
    o.height = e.height;
    if (!o.surface) {
        std::fclose(f);
        ReleaseObject(temp);
        ReportNoSurface(e);
        return oxSystem::Error(kContext, text::kCannotCreateSprite);
    }
    return Expand(kContext, f, e, temp, number);
} catch (const std::bad_alloc&) {
    platform::ReportFileProblem(PACK_PATH, "out of memory");
    return oxSystem::Error("oxDraw::SwapPack", text::kCannotReadBmp);
}

int Convert(const char* packName, const char* folder, int fresh) {
    if (oxSystem::GetDepth() <= 16) return oxSystem::Error("oxDraw::Convert", text::kNeedFullColour);
    if (fresh) {
        std::string path = ProgramFile(packName);
        if (!path.empty()) platform::RemoveFile(path);
    }
    const std::string sub = folder ? folder : "";
    const std::string base = oxSystem::GetPath(0);
    if (base.empty()) return 1;
    for (const std::string& file : platform::FindFiles(base + sub, kPictureExtensions)) {
        // Opened under the name the search found: on a disk that tells case
        // apart, Title.BMP and title.bmp are two pictures, stored under one
        // upper-case name.
        const std::string relative = sub.empty() ? file : sub + "\\" + file;
        if (!AppendEntry(packName, relative.c_str(), platform::sjis::Upper(file))) return 0;
    }
    return 1;
}

int WritePackEntry(const char* packName, const char* imageName) {
    return AppendEntry(packName, imageName, LastPart(imageName));
}

}  // namespace oxDraw
