// Fuzzing the image-pack reader: walking arbitrary bytes must end at the
// file's end or at damage inside it, and every entry it passes must lie in
// the file; the engine's loader, asked for the names found, loads exactly
// the entry's size or refuses, never reading past the file nor making a
// surface larger than the file's pixels. An entry that holds pixels, under
// a name a game can ask for, must load. The object table is emptied before
// each input: a failed load may keep its entry, and a full table would turn
// every later load into "too many objects".
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/draw/draw.h"
#include "engine/draw/pack_format.h"
#include "platform/headless.h"
#include "platform/sjis.h"
#include "tests/support/harness.h"

namespace pack = oxDraw::pack;

namespace {
std::string PACK_FILE;  // host path of the pack the loader reads
int SWAP_TARGET = 0;    // an object the swaps reload

// Frees every game entry but the swap target, whatever the last input left.
void EmptyObjectTable() {
    for (int n = oxDraw::kFirstObject; n < oxDraw::kObjectCount; ++n)
        if (n != SWAP_TARGET) oxDraw::ReleaseObject(n);
}

// Whether LoadPack(e.name) must succeed: e is the first entry of its name (the
// one the search finds), the name is one the upper-casing leaves as it is, and
// the entry holds pixels.
bool MustLoad(const std::vector<pack::Entry>& found, const pack::Entry& e) {
    if (e.name.empty() || e.width == 0 || e.height == 0 || platform::sjis::Upper(e.name) != e.name) return false;
    for (const pack::Entry& other : found)
        if (other.name == e.name) return &other == &e;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (oxtest::StartEngine(32, 32, 1) != 1) return 1;
    oxtest::SetProgramDir(oxtest::ProgramDir());
    PACK_FILE = oxtest::ProgramDir() + "/fuzz.pak";
    oxDraw::SetPack("fuzz.pak");
    SWAP_TARGET = oxDraw::CreateObject(1, 1, 1);
    return SWAP_TARGET ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EmptyObjectTable();
    std::vector<pack::Entry> found;
    if (size > 0) {
        FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!f) return 0;
        if (pack::StreamSize(f) != static_cast<int64_t>(size)) __builtin_trap();
        uint64_t next = 0;
        for (;;) {
            pack::Entry e;
            std::string why;
            pack::Read r = pack::ReadEntry(f, size, &e, &why);
            if (e.offset != next) __builtin_trap();  // entries follow one another
            if (r == pack::Read::End) {
                if (next != size) __builtin_trap();
                break;
            }
            if (r == pack::Read::Damaged) {
                if (why.empty() || e.offset >= size) __builtin_trap();
                break;
            }
            if (e.End() > size || e.name.size() > pack::kMaxEntryName) __builtin_trap();
            found.push_back(e);
            next = e.End();
            if (!pack::SkipPixels(f, e)) break;
        }
        std::fclose(f);
    }

    FILE* out = std::fopen(PACK_FILE.c_str(), "wb");
    if (!out) return 0;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
    // The first and the last entry found, by the names the loader accepts.
    for (const pack::Entry* e : {found.empty() ? nullptr : &found.front(), found.empty() ? nullptr : &found.back()}) {
        if (!e || e->name.size() > 31 || e->name.find('\0') != std::string::npos) continue;
        int n = oxDraw::LoadPack(e->name.c_str(), 1);
        if (n != 0) {
            const oxDraw::DrawObject& o = oxDraw::DRAW.objects[n];
            if (!o.surface || o.width == 0 || o.height == 0) __builtin_trap();
            if (2ull * o.width * o.height > size) __builtin_trap();  // no surface beyond the file's pixels
            oxDraw::ReleaseObject(n);
        } else if (MustLoad(found, *e)) {
            __builtin_trap();  // a picture the pack holds was refused
        }
        oxDraw::SwapPack(e->name.c_str(), SWAP_TARGET, 1);
    }
    platform::headless::ClearBoxes();
    return 0;
}
