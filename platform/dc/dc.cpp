// Taking and giving back a surface's drawing context, its colours and modes,
// and single pixels.
#include "platform/dc.h"

#include <memory>

#include "platform/dc/dc_state.h"

namespace platform {
namespace {
// A context given back, kept for the next GetDC: a game takes one for every
// text pass, and this saves the allocation.
std::unique_ptr<Dc> SPARE_DC;
}  // namespace

Dc* GetDC(Surface* surface) {
    if (!surface || surface->locked || surface->dcOut || surface->lost || !surface->pixels) return nullptr;
    Dc* dc = SPARE_DC ? SPARE_DC.release() : new Dc;
    *dc = Dc{};
    dc->surface = surface;
    surface->dcOut = true;
    return dc;
}

int ReleaseDC(Surface* surface, Dc* dc) {
    if (!surface || !dc || dc->surface != surface) return DDERR_INVALIDPARAMS;
    // A font left selected is let go, so that a deleted one is freed now.
    SelectFont(dc, nullptr);
    surface->dcOut = false;
    if (SPARE_DC) delete dc;
    else SPARE_DC.reset(dc);
    return DD_OK;
}

uint32_t GetPixel(Dc* dc, int x, int y) {
    if (!dc || !Inside(dc->surface, x, y)) return CLR_INVALID;
    return ColorRefFromRaw(dc->surface->format, LoadRaw(dc->surface, x, y));
}

uint32_t SetPixel(Dc* dc, int x, int y, uint32_t colorRef) {
    if (!dc || !Inside(dc->surface, x, y)) return CLR_INVALID;
    uint32_t raw = RawFromColorRef(dc->surface->format, colorRef & 0xFFFFFF);
    StoreRaw(dc->surface, x, y, raw);
    return ColorRefFromRaw(dc->surface->format, raw);
}

uint32_t SetTextColor(Dc* dc, uint32_t colorRef) {
    if (!dc) return CLR_INVALID;
    uint32_t old = dc->textColor;
    dc->textColor = colorRef & 0xFFFFFF;
    return old;
}

uint32_t SetBkColor(Dc* dc, uint32_t colorRef) {
    if (!dc) return CLR_INVALID;
    uint32_t old = dc->bkColor;
    dc->bkColor = colorRef & 0xFFFFFF;
    return old;
}

int SetBkMode(Dc* dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

uint32_t GetTextColor(Dc* dc) { return dc ? dc->textColor : CLR_INVALID; }
uint32_t GetBkColor(Dc* dc) { return dc ? dc->bkColor : CLR_INVALID; }
int GetBkMode(Dc* dc) { return dc ? dc->bkMode : 0; }

Pen SelectPen(Dc* dc, const Pen& pen) {
    if (!dc) return Pen{PS_SOLID, 1, 0};
    Pen old = dc->pen;
    dc->pen = pen;
    return old;
}

Brush SelectBrush(Dc* dc, const Brush& brush) {
    if (!dc) return Brush{BS_SOLID, 0, 0xFFFFFF};
    Brush old = dc->brush;
    dc->brush = brush;
    return old;
}

Font* SelectFont(Dc* dc, Font* font) {
    if (!dc) return nullptr;
    Font* old = dc->font;
    if (font == old) return old;
    dc->font = font;
    if (font) FontSelected(font);
    if (old) FontDeselected(old);
    return old;
}

}  // namespace platform
