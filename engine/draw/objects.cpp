// The object table: loading BMP and PNG images (files beside the program, or bitmap
// resources), blank objects, swapping, releasing, restoring after a loss.
#include <cstring>
#include <new>
#include <string>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_messages.h"
#include "engine/system/system.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/sjis.h"

using ox::SHELL;

namespace oxDraw {

namespace {

constexpr size_t kMaxName = 30;   // characters of a name the record keeps
// Objects take the screen's format; before the screen exists there is none.
bool ObjectFormat(platform::PixelFormat* format) {
    if (!DRAW.back) return false;
    *format = DRAW.back->format;
    return true;
}

// An entry is free when its name is empty; the surface is not looked at. The search starts past
// the internal objects, so 0 is never a found entry and can mean that the table is full.
int FirstFreeEntry() {
    for (int n = kFirstObject; n < kObjectCount; ++n)
        if (DRAW.objects[n].name[0] == 0) return n;
    return 0;
}

// Writing the name is what takes the entry. The surface, size and colour key stay as they were,
// for the caller to fill in. The recorded memory is 2 whatever the caller asked for, and
// RestoreAll passes that value on when it reloads.
void TakeEntry(DrawObject& o, const char* name) {
    platform::sjis::CopyBounded(o.name, sizeof o.name, name);
    o.source = 0;
    o.memory = 2;
}

// A picture with transparency (a PNG) is laid over the colour its object
// will be keyed with, so that its fully transparent pixels are keyed out and
// its partly transparent edges blend towards the key: without an alpha blit
// that is the nearest the screen gets to the picture as drawn. In corner
// mode the key is the top-left pixel: the picture goes over that pixel's own
// colour when it is opaque, else over black (which it then becomes).
void MatteForKey(platform::Image* image) {
    if (image->alpha.empty()) return;
    uint32_t matte = 0;
    if (DRAW.cornerMode || DRAW.defaultKey == -1) {
        if (image->alpha[0] == 255) matte = image->rgb[0];
    } else {
        const uint32_t gdi = static_cast<uint32_t>(DRAW.defaultKey);  // 0x00BBGGRR
        matte = (gdi & 0xFF) << 16 | (gdi & 0xFF00) | (gdi >> 16 & 0xFF);
    }
    platform::MatteImage(image, matte);
}

// Bitmap resources hold BMP or PNG data, told apart by their content.
bool DecodeResource(const char* name, platform::Image* image) {
    const std::vector<uint8_t>* data = platform::resources::Find("BITMAP", name);
    if (!data || !platform::DecodeImage(data->data(), data->size(), image)) return false;
    MatteForKey(image);
    return true;
}

// The file at path onto a new surface in the objects' format (a resource
// named by the path first); nullptr with the reason the file could not be
// used in *why.
platform::Surface* BitmapSurface(const std::string& path, uint16_t* width, uint16_t* height, int memory,
                                 std::string* why) {
    platform::PixelFormat format;
    if (!ObjectFormat(&format)) {
        *why = "no screen to load onto yet (oxDraw::Screen has not run)";
        return nullptr;
    }
    platform::Surface* s = nullptr;
    platform::Image image;
    const bool resource = DecodeResource(path.c_str(), &image);
    if (!resource) {
        // A BMP is decoded straight onto the surface, so a large picture is
        // not held twice; a PNG, which may carry transparency, comes back as
        // a picture to lay over the key before the copy.
        s = platform::LoadBmpSurface(path, format, detail::Memory(memory), why, &image);
        if (!s && !image.rgb.empty()) MatteForKey(&image);
    }
    if (!s && !image.rgb.empty()) {
        s = platform::CreateSurface(image.width, image.height, format, detail::Memory(memory));
        // A picture that cannot be copied is not handed out as if it were loaded.
        if (s && CopyBitmap(s, &image, 0, 0, 0, 0) != DD_OK) {
            platform::ReleaseSurface(s);
            s = nullptr;
        }
        if (!s) *why = resource ? "the resource of this name cannot be put on a surface" : "the picture cannot be put on a surface";
    }
    if (!s) return nullptr;
    *width = static_cast<uint16_t>(s->width);
    *height = static_cast<uint16_t>(s->height);
    return s;
}

// The error line of a picture that could not be loaded: the file beside the
// program, and why.
void Report(const char* name, const std::string& why) {
    platform::ReportFileProblem(std::string(oxSystem::GetPath(0)) + name, why);
}

// Steps 3-5 of a load into entry o: the file, then a resource of the name.
// checkCopy: whether a failed copy in the resource branch counts as failure.
// When both fail, the error line says why the file could not be used.
bool LoadInto(DrawObject& o, const char* name, int memory, bool checkCopy) {
    std::string path = detail::ProgramFile(name);
    std::string why;
    if (path.empty()) why = "the path is longer than " + std::to_string(detail::kPathSize - 1) + " bytes";
    else o.surface = BitmapSurface(path, &o.width, &o.height, memory, &why);
    if (o.surface) {
        detail::KeyFromDefaults(o);
        return true;
    }
    platform::Image image;
    platform::PixelFormat format;
    platform::Surface* s = nullptr;
    if (DecodeResource(name, &image) && ObjectFormat(&format))
        s = platform::CreateSurface(image.width, image.height, format, detail::Memory(memory));
    if (!s) {
        Report(name, why);
        return false;
    }
    o.width = static_cast<uint16_t>(image.width);
    o.height = static_cast<uint16_t>(image.height);
    int32_t rc = CopyBitmap(s, &image, 0, 0, 0, 0);
    if (checkCopy && rc != DD_OK) {
        platform::ReleaseSurface(s);
        Report(name, why);
        return false;
    }
    o.surface = s;
    detail::KeyFromDefaults(o);
    return true;
}

// LoadInto, with running out of memory anywhere on the way a failed load
// like any other.
bool LoadIntoCatching(DrawObject& o, const char* name, int memory, bool checkCopy) {
    try {
        return LoadInto(o, name, memory, checkCopy);
    } catch (const std::bad_alloc&) {
        if (o.surface) platform::ReleaseSurface(o.surface);
        o.surface = nullptr;
        Report(name, "out of memory");
        return false;
    }
}

}  // namespace

namespace detail {

std::string ProgramFile(const char* name) {
    std::string folder = oxSystem::GetPath(0);
    if (folder.empty()) return std::string();
    std::string path = folder + (name ? name : "");
    // A path of exactly kPathSize bytes is refused, because a buffer of that size, such as the one
    // SetPack fills, also needs room for the NUL.
    return path.size() < kPathSize ? path : std::string();
}

// Only 2 selects device memory; any other value means system memory.
platform::MemoryKind Memory(int memory) {
    return memory == 2 ? platform::MemoryKind::Device : platform::MemoryKind::System;
}

}  // namespace detail

platform::Surface* LoadBitmapSurface(const char* path, uint16_t* width, uint16_t* height, int memory) {
    std::string why;
    try {
        return BitmapSurface(path ? path : "", width, height, memory, &why);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A lost surface is restored before the copy, so callers need not check for a loss themselves.
int32_t CopyBitmap(platform::Surface* surface, const platform::Image* image, int x, int y, int w, int h) {
    if (!surface || !image) return E_FAIL;
    if (platform::IsLost(surface)) platform::Restore(surface);
    return platform::CopyImageToSurface(surface, *image, x, y, w, h);
}

int LoadObject(const char* name, int memory) {
    constexpr char kContext[] = "oxDraw::LoadObject";
    if (!name) name = "";
    if (std::strlen(name) > kMaxName) return oxSystem::Error(kContext, text::kNameTooLong);
    int n = FirstFreeEntry();
    if (n == 0) return oxSystem::Error(kContext, text::kTooManyObjects);
    DrawObject& o = DRAW.objects[n];
    TakeEntry(o, name);
    if (!LoadIntoCatching(o, name, memory, true)) return oxSystem::Error(kContext, text::kCannotReadBmp);
    return n;
}

int CreateObject(int width, int height, int memory) {
    constexpr char kContext[] = "oxDraw::CreateObject";
    int n = FirstFreeEntry();
    if (n == 0) return oxSystem::Error(kContext, text::kTooManyObjects);
    DrawObject& o = DRAW.objects[n];
    // The name "*" marks a blank object. RestoreAll restores its surface but has no picture to
    // reload; Expand later replaces the mark with the pack entry's name.
    TakeEntry(o, "*");
    o.width = static_cast<uint16_t>(width);
    o.height = static_cast<uint16_t>(height);
    platform::PixelFormat format;
    if (ObjectFormat(&format)) o.surface = platform::CreateSurface(width, height, format, detail::Memory(memory));
    // This also catches the case where no screen exists yet: no surface was requested, and the
    // free entry's null one is still there.
    if (!o.surface) return oxSystem::Error(kContext, text::kCannotCreateSprite);
    detail::KeyFromDefaults(o);
    return n;
}

int SwapObject(const char* name, int number, int memory) {
    constexpr char kContext[] = "oxDraw::SwapObject";
    if (!name) name = "";
    if (std::strlen(name) > kMaxName) return oxSystem::Error(kContext, text::kNameTooLong);
    if (number < 0 || number >= kObjectCount) return oxSystem::Error(kContext, text::kCannotReadBmp);
    DrawObject& o = DRAW.objects[number];
    // The name may be the entry's own (a reload): keep a copy before releasing.
    char copy[sizeof o.name];
    platform::sjis::CopyBounded(copy, sizeof copy, name);
    if (o.surface) platform::ReleaseSurface(o.surface);
    o.surface = nullptr;
    TakeEntry(o, copy);
    if (!LoadIntoCatching(o, copy, memory, false)) return oxSystem::Error(kContext, text::kCannotReadBmp);
    return 1;
}

// Clearing the name hands the entry back to FirstFreeEntry. Numbers out of range are ignored, and
// a second call finds a null surface and releases nothing.
void ReleaseObject(int number) {
    if (number < 0 || number >= kObjectCount) return;
    DrawObject& o = DRAW.objects[number];
    if (o.surface) platform::ReleaseSurface(o.surface);
    o.surface = nullptr;
    o.name[0] = 0;
    o.colorKey = 0;
    o.width = 0;
    o.height = 0;
}

// Restoring a surface does not bring its picture back, so named objects are also reloaded from
// their source. The internal objects are only restored. Flip and CopyToTarget call this when a
// blit reports a lost surface.
void RestoreAll() {
    if (DRAW.primary) platform::Restore(DRAW.primary);
    if (DRAW.back && platform::IsLost(DRAW.back)) platform::Restore(DRAW.back);
    for (int n = 0; n < kFirstObject; ++n) {
        platform::Surface* s = DRAW.objects[n].surface;
        if (s && platform::IsLost(s)) platform::Restore(s);
    }
    for (int n = kFirstObject; n < kObjectCount; ++n) {
        DrawObject& o = DRAW.objects[n];
        if (o.name[0] == 0 || !o.surface || !platform::IsLost(o.surface)) continue;
        platform::Restore(o.surface);
        if (std::strcmp(o.name, "*") == 0) continue;  // blank objects keep undefined contents
        // The reload takes the entry's own key through the defaults.
        SetDefaultKey(o.colorKey);
        char name[sizeof o.name];
        std::memcpy(name, o.name, sizeof name);
        // Expand sets source to 1 for pack objects, and TakeEntry sets 0 for the rest. The record
        // holds no pack name, so SwapPack searches whichever pack is current now.
        if (o.source == 1) {
            SwapPack(name, n, o.memory);
        } else {
            SwapObject(name, n, o.memory);
        }
    }
}

// The deviceCreated flag guards the releases, so a second call skips them.
void ReleaseAll() {
    if (DRAW.deviceCreated) {
        for (DrawObject& o : DRAW.objects) {
            if (!o.surface) continue;
            platform::ReleaseSurface(o.surface);
            o = DrawObject{nullptr, "", 0, 2, 0, 0, 0};
        }
        if (DRAW.back) platform::ReleaseSurface(DRAW.back);
        if (DRAW.primary) platform::ReleaseSurface(DRAW.primary);
        // With these null, Flip returns before its blit and ObjectFormat reports that there is no
        // format.
        DRAW.back = nullptr;
        DRAW.primary = nullptr;
        DRAW.clipperCreated = 0;
        if (DRAW.exclusive) {
            platform::RestoreDisplayMode();
            platform::SetFullscreen(false);
            DRAW.exclusive = 0;
        }
        DRAW.deviceCreated = 0;
    }
    // This stands outside the device check, so a full-screen window is minimized even when no
    // device was created.
    if (SHELL.fullscreen) platform::MinimizeWindow();
}

}  // namespace oxDraw
