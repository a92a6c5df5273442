// oxpack's image packs: building with the engine's converter on a headless
// full-colour screen, listing and extracting with the engine's pack reader.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_internal.h"
#include "engine/draw/draw.h"
#include "engine/draw/pack_format.h"
#include "engine/shapes/capture.h"
#include "engine/shapes/capture_internal.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "platform/system.h"
#include "tools/oxpack.h"

namespace pack = oxDraw::pack;

namespace oxpack {

namespace {

// The whole entries from the start of the pack, and what stops the walk.
struct Walk {
    // In file order, so a position here is the entry's index when the walk began at offset 0.
    std::vector<pack::Entry> entries;
    uint64_t size = 0;
    bool damaged = false;
    // Set, like why, for the entry that could not be read; meaningful only when damaged is true.
    uint64_t damageOffset = 0;
    std::string why;
};

FILE* OpenPack(const std::string& path, int64_t* size) {
    FILE* f = platform::OpenHostForReading(path);  // a FIFO or a device is no pack
    if (!f) return nullptr;
    *size = pack::StreamSize(f);
    if (*size < 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// Returns false only when the pack cannot be opened or positioned. Damage still gives true, with
// the whole entries before it kept in w. The pack has no header or marks to search for, so from
// must be the exact start of an entry.
bool WalkPack(const std::string& path, Walk* w, uint64_t from = 0) {
    int64_t size = 0;
    FILE* f = OpenPack(path, &size);
    if (!f) return false;
    w->size = static_cast<uint64_t>(size);
    if (fseeko(f, static_cast<off_t>(from), SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    for (;;) {
        pack::Entry e;
        pack::Read r = pack::ReadEntry(f, w->size, &e, &w->why);
        if (r == pack::Read::End) break;
        if (r == pack::Read::Damaged) {
            w->damaged = true;
            w->damageOffset = e.offset;
            break;
        }
        w->entries.push_back(e);
        if (!pack::SkipPixels(f, e)) break;
    }
    std::fclose(f);
    return true;
}

std::string DamageText(const std::string& packPath, const Walk& w) {
    return packPath + ": damaged image pack: entry " + std::to_string(w.entries.size()) + " at byte offset " +
           std::to_string(w.damageOffset) + ": " + w.why;
}

int ReportDamage(const std::string& packPath, const Walk& w) { return Report(kFailed, DamageText(packPath, w)); }

// Damage is no failure here. If the last whole entry ends at 5000 in a file of 5200 bytes, covered
// is 5000, and Detect sees that this kind does not fill the pack.
bool Cover(const std::string& packPath, uint64_t* covered, uint64_t* entries, uint64_t* size) {
    Walk w;
    if (!WalkPack(packPath, &w)) return false;
    *size = w.size;
    *entries = w.entries.size();
    *covered = w.entries.empty() ? 0 : w.entries.back().End();
    return true;
}

int List(const std::string& packPath) {
    Walk w;
    if (!WalkPack(packPath, &w)) return Report(kFailed, packPath + ": cannot be opened");
    uint64_t pixels = 0;
    std::printf("%6s %10s  %-20s %13s %10s  %s\n", "index", "offset", "name", "size", "bytes", "format");
    for (size_t i = 0; i < w.entries.size(); ++i) {
        const pack::Entry& e = w.entries[i];
        std::string size = std::to_string(e.width) + " x " + std::to_string(e.height);
        std::printf("%6zu %10llu  %s %13s %10llu  15-bit RGB 5-5-5%s\n", i, static_cast<unsigned long long>(e.offset),
                    Column(Printable(e.name), 20).c_str(), size.c_str(),
                    static_cast<unsigned long long>(e.End() - e.offset),
                    UnaskableNote(e.name, pack::kMaxWantedName, false).c_str());
        pixels += static_cast<uint64_t>(e.width) * e.height;
    }
    std::printf("%zu image%s, %llu pixels, %llu bytes\n", w.entries.size(), w.entries.size() == 1 ? "" : "s",
                static_cast<unsigned long long>(pixels), static_cast<unsigned long long>(w.size));
    std::fflush(stdout);
    return w.damaged ? ReportDamage(packPath, w) : kOk;
}

// The entry's pixels as a 24-bit BMP file, channels widened as the engine
// widens them on a full-colour screen.
std::vector<uint8_t> EncodeBmp(const pack::Entry& e, const std::vector<uint8_t>& pixels) {
    const uint32_t rowSize = oxDraw::bmp::RowSize(e.width);
    // Zero-filled, so the padding at the end of each row needs no further step.
    std::vector<uint8_t> file(oxDraw::bmp::kHeaderBytes + static_cast<size_t>(rowSize) * e.height, 0);
    oxDraw::bmp::Headers(file.data(), e.width, e.height);
    for (int y = 0; y < e.height; ++y) {
        // BMP rows run from the bottom up while the pack's run from the top: in a picture 3 high,
        // row 0 goes to file row 2.
        uint8_t* row = file.data() + oxDraw::bmp::kHeaderBytes + static_cast<size_t>(e.height - 1 - y) * rowSize;
        for (int x = 0; x < e.width; ++x) {
            size_t at = 2 * (static_cast<size_t>(y) * e.width + x);
            // Two bytes per pixel, low byte first: 00 7C gives 0x7C00, which is red 31 with green
            // and blue 0. The BMP takes the channels as blue, green, red.
            uint32_t p = pixels[at] | pixels[at + 1] << 8;
            row[3 * x] = static_cast<uint8_t>(pack::Widen5(p & 31));
            row[3 * x + 1] = static_cast<uint8_t>(pack::Widen5(p >> 5 & 31));
            row[3 * x + 2] = static_cast<uint8_t>(pack::Widen5(p >> 10 & 31));
        }
    }
    return file;
}

int Extract(const std::string& packPath, const std::string& name, const std::string& out) {
    Walk w;
    if (!WalkPack(packPath, &w)) return Report(kFailed, packPath + ": cannot be opened");
    const std::string wanted = platform::sjis::Upper(platform::sjis::FromUtf8(name));
    const pack::Entry* found = nullptr;
    for (const pack::Entry& e : w.entries)
        if (e.name == wanted) {
            found = &e;
            break;
        }
    if (!found) return w.damaged ? ReportDamage(packPath, w) : Report(kFailed, packPath + ": no entry named " + name);
    if (found->width == 0 || found->height == 0)
        return Report(kFailed, packPath + ": entry " + Printable(found->name) + " has no pixels (" +
                                   std::to_string(found->width) + " x " + std::to_string(found->height) + ")");
    // The walk checked that the pixels lie inside the file.
    int64_t size = 0;
    FILE* f = OpenPack(packPath, &size);
    std::vector<uint8_t> pixels(found->PixelBytes());
    bool read = f && fseeko(f, static_cast<off_t>(found->pixelOffset), SEEK_SET) == 0 &&
                std::fread(pixels.data(), 1, pixels.size(), f) == pixels.size();
    if (f) std::fclose(f);
    if (!read) return Report(kFailed, packPath + ": cannot be read");
    std::vector<uint8_t> bmp = EncodeBmp(*found, pixels);
    FILE* o = CreateHostFile(out);
    if (!o) return Report(kFailed, out + ": cannot be created");
    bool written = std::fwrite(bmp.data(), 1, bmp.size(), o) == bmp.size();
    written = std::fclose(o) == 0 && written;
    if (!written) return Report(kFailed, out + ": cannot be written");
    return kOk;
}

// The engine on the headless backend with a 32-bit desktop: the converter
// reads pictures through a full-colour screen whatever this machine's is.
bool StartEngine() {
    // The last argument makes these replace values already in the user's environment. They are set
    // before platform::Init runs.
    setenv("OX_PLATFORM", "headless", 1);
    setenv("OX_DEPTH", "32", 1);
    if (!platform::Init()) return false;
    oxSystem::InitState();
    platform::SetWindowProc(WndProc);
    ox::SHELL.windowOptions = 3;
    ox::SHELL.fullscreen = 0;
    ox::SHELL.clientWidth = 800;
    ox::SHELL.clientHeight = 600;
    if (!platform::CreateMainWindow("oxpack", 0, 0, 800, 600, false, false)) return false;
    ox::SHELL.hasWindow = 1;
    return oxDraw::Screen(16, 16, 0) == 1;
}

int Build(const std::string& packArg, const std::string& folderArg, bool append) {
    BuildSite site;
    int status = PrepareBuild(packArg, folderArg, oxDraw::kPictureExtensions, "BMP or PNG pictures", "*.bmp, *.png", &site);
    if (status != kOk) return status;
    // Entries appended after damage could never be found: the search stops there.
    Walk old;
    if (append && WalkPack(Utf8(site.pack), &old) && old.damaged)
        return Report(kFailed, DamageText(packArg, old) + "; nothing appended");
    if (!StartEngine()) return Report(kFailed, "the engine cannot start on the headless backend");
    if ((status = StartWork(packArg, append, &site)) != kOk) return status;
    const int ok = oxDraw::Convert(site.engineWork.c_str(), "", 0);
    Walk w;
    const bool walked = WalkPack(Utf8(site.work), &w, site.before);
    const std::vector<std::string>& files = site.files;
    if (!ok) {
        const size_t failed = walked ? std::min(w.entries.size(), files.size() - 1) : 0;
        return DropWork(Report(kFailed, platform::sjis::ToUtf8(files[failed]) +
                                            ": cannot be loaded (see the message above); " + packArg +
                                            " left as it was"),
                        site);
    }
    if (!walked || w.damaged || w.entries.size() != files.size())
        return DropWork(Report(kFailed, packArg + ": cannot be written"), site);
    if ((status = FinishWork(packArg, site)) != kOk) return status;
    std::printf("%s: %zu image%s added, %llu bytes\n", packArg.c_str(), files.size(), files.size() == 1 ? "" : "s",
                static_cast<unsigned long long>(w.size));
    return kOk;
}

}  // namespace

const Kind kImages = {"images", "BMP and PNG pictures", Build, Cover, List, Extract};

}  // namespace oxpack
