// Colour keys: GDI colours turned into raw pixels of a surface, the defaults
// new objects get, and keys changed afterwards.
#include <cstring>

#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "platform/dc.h"

namespace oxDraw {

namespace {

constexpr uint32_t kNoColor = 0xFFFFFFFFu;

}  // namespace

namespace detail {

platform::Surface* ObjectSurface(int number) {
    if (number < 0 || number >= kObjectCount) return nullptr;
    return DRAW.objects[number].surface;
}

void KeyFromDefaults(DrawObject& object) {
    if (DRAW.cornerMode) {
        object.colorKey = -1;
        SetSurfaceKey(object.surface, -1);
    } else {
        object.colorKey = DRAW.defaultKey;
        SetSurfaceKey(object.surface, DRAW.defaultKey);
    }
}

}  // namespace detail

uint32_t SurfaceColor(platform::Surface* surface, int color) {
    if (!surface) return kNoColor;
    // The device context converts the colour as the surface stores it; the
    // pixel it borrows is put back afterwards.
    uint32_t saved = platform::CLR_INVALID;
    if (color != -1) {
        if (platform::Dc* dc = platform::GetDC(surface)) {
            saved = platform::GetPixel(dc, 0, 0);
            platform::SetPixel(dc, 0, 0, static_cast<uint32_t>(color));
            platform::ReleaseDC(surface, dc);
        }
    }
    uint32_t value = kNoColor;
    void* bits = nullptr;
    int pitch = 0;
    // Software surfaces are never busy drawing: the lock is had or refused at once.
    if (platform::Lock(surface, &bits, &pitch) == DD_OK) {
        int bpp = surface->format.bitsPerPixel;
        uint32_t word = 0;
        std::memcpy(&word, bits, static_cast<size_t>(bpp / 8));
        value = bpp < 32 ? word & ((1u << bpp) - 1) : word;
        platform::Unlock(surface);
    }
    if (color != -1 && saved != platform::CLR_INVALID) {
        if (platform::Dc* dc = platform::GetDC(surface)) {
            platform::SetPixel(dc, 0, 0, saved);
            platform::ReleaseDC(surface, dc);
        }
    }
    return value;
}

int32_t SetSurfaceKey(platform::Surface* surface, int color) {
    if (!surface) return E_FAIL;
    return platform::SetColorKey(surface, SurfaceColor(surface, color));
}

int32_t SetObjectKey(int number, int color) {
    platform::Surface* s = detail::ObjectSurface(number);
    if (!s) return E_FAIL;
    DRAW.objects[number].colorKey = color;
    return SetSurfaceKey(s, color);
}

int32_t SetObjectCornerKey(int number) { return SetObjectKey(number, -1); }

void SetDefaultKey(int color) {
    DRAW.defaultKey = color;
    DRAW.cornerMode = 0;
}

void UseCornerKeys() { DRAW.cornerMode = 1; }

int32_t CopyKey(int destination, int source) {
    platform::Surface* d = detail::ObjectSurface(destination);
    platform::Surface* s = detail::ObjectSurface(source);
    if (!d || !s) return E_FAIL;
    uint32_t raw = 0;
    int32_t rc = platform::GetColorKey(s, &raw);
    if (rc != DD_OK) return rc;
    return platform::SetColorKey(d, raw);
}

}  // namespace oxDraw
