// The drawing context on a surface: pixels, pens, brushes, shapes, text and
// stretching copies, in GDI's semantics (colours 0x00BBGGRR, end point of a
// line not drawn, opaque/transparent background mode, word-wrapped boxes).
// While a context is out its surface refuses locks and blits.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/surface.h"

namespace platform {

constexpr uint32_t CLR_INVALID = 0xFFFFFFFFu;

// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Pen styles, brush styles, hatches.
constexpr int PS_SOLID = 0, PS_NULL = 5;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr int HS_DIAGCROSS = 5;
// Polygon filling rules.
constexpr int ALTERNATE = 1, WINDING = 2;
// Text-box formats.
constexpr uint32_t DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_WORDBREAK = 0x10,
                   DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;
// Font weights and the Japanese character set.
constexpr int FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
constexpr uint8_t ANSI_CHARSET = 0, SHIFTJIS_CHARSET = 128;

// The font description, in the 60-byte layout games have always stored.
struct LogFont {
    int32_t lfHeight;      // >0 cell height, <0 character (em) height, 0 default; px
    int32_t lfWidth;       // 0: the face's own proportions
    int32_t lfEscapement;  // tenths of a degree, counter-clockwise
    int32_t lfOrientation;
    int32_t lfWeight;      // 0 default, 400 normal, 700 bold
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];   // Shift-JIS, NUL-terminated
};
static_assert(sizeof(LogFont) == 60, "the font description keeps its stored size");

struct Point {
    int x, y;
};
struct Size {
    int cx, cy;
};

// Pens and brushes are plain values: selecting one returns the previous one.
struct Pen {
    int style;       // PS_SOLID or PS_NULL
    int width;       // px; 0 and 1 both draw one pixel wide
    uint32_t color;  // 0x00BBGGRR
};
struct Brush {
    int style;       // BS_SOLID, BS_NULL or BS_HATCHED
    int hatch;       // HS_DIAGCROSS for BS_HATCHED
    uint32_t color;  // 0x00BBGGRR
};

// Cell metrics of a font, in pixels.
struct TextMetrics {
    int height;        // ascent + descent: the cell height
    int ascent;
    int descent;
    int aveCharWidth;
    int maxCharWidth;
};

class Dc;
class Font;

// Takes the surface's context; nullptr when the surface is locked, already has
// its context out, or is lost.
Dc* GetDC(Surface* surface);
// Gives it back; returns DD_OK (0), or DDERR_INVALIDPARAMS when dc does not
// belong to surface (the context then stays out).
int ReleaseDC(Surface* surface, Dc* dc);

// Pixels: GetPixel returns CLR_INVALID outside the surface.
uint32_t GetPixel(Dc* dc, int x, int y);
// Sets a pixel; returns the colour as the surface stores it, CLR_INVALID outside.
uint32_t SetPixel(Dc* dc, int x, int y, uint32_t colorRef);

// State of the context; each returns the previous value (CLR_INVALID or 0 when
// dc is nullptr).
uint32_t SetTextColor(Dc* dc, uint32_t colorRef);
uint32_t SetBkColor(Dc* dc, uint32_t colorRef);
int SetBkMode(Dc* dc, int mode);
uint32_t GetTextColor(Dc* dc);
uint32_t GetBkColor(Dc* dc);
int GetBkMode(Dc* dc);
// Returns the previous pen / brush (the defaults when dc is nullptr).
Pen SelectPen(Dc* dc, const Pen& pen);
Brush SelectBrush(Dc* dc, const Brush& brush);
// Selects a font (nullptr: the stock font); returns the previous one.
Font* SelectFont(Dc* dc, Font* font);

// Fonts. Creating one is cheap when an equal description was made before
// (faces and glyphs are shared). nullptr when no face can be loaded at all.
Font* CreateFontIndirect(const LogFont& description);
// Deletes a font; a font still selected into a context stays usable until it
// is deselected (a null font is ignored).
void DeleteFont(Font* font);
// The family name a font resolved to (UTF-8), for tests and diagnostics.
const char* FontFamily(const Font* font);
// Cell metrics of the selected font; false when dc is nullptr.
bool GetTextMetrics(Dc* dc, TextMetrics* metrics);

// Text in Shift-JIS. TextOut draws with the cell's top-left at (x, y); false
// when dc is nullptr. length < 0 means up to the NUL.
bool TextOut(Dc* dc, int x, int y, const char* text, int length);
// Width (sum of advances) and cell height of the string; false when dc is nullptr.
bool GetTextExtentPoint32(Dc* dc, const char* text, int length, Size* size);
// Word-wrapped text in rect with DT_LEFT/DT_CENTER/DT_RIGHT, DT_WORDBREAK,
// DT_NOPREFIX (prefixes are never processed) and DT_CALCRECT (measure only:
// rect's bottom becomes top + height, nothing drawn). Returns the height of the
// text, 0 when dc is nullptr.
int DrawText(Dc* dc, const char* text, int length, Rect* rect, uint32_t format);
// The smallest rectangle holding every pixel that TextOut and DrawText have
// set through dc since it was taken (inside its surface; all 0 when none or
// dc is nullptr): what a caller clears to take that text away again.
Rect TextBounds(const Dc* dc);

// Lines with the selected pen from the current position; the end point is not
// drawn. MoveTo returns the old position through old (may be nullptr).
bool MoveTo(Dc* dc, int x, int y, Point* old);
bool LineTo(Dc* dc, int x, int y);
// Outline with the pen inside (left, top)-(right, bottom) (right/bottom
// exclusive), filled with the brush; false when dc is nullptr.
bool Rectangle(Dc* dc, int left, int top, int right, int bottom);
// Closed polygon, filled with the brush by the alternate rule, outlined with
// the pen; false for fewer than 2 points.
bool Polygon(Dc* dc, const Point* points, int count);
// Cubic Béziers with the pen: a start point and three points per curve; false
// (nothing drawn) unless count is 1 + 3k.
bool PolyBezier(Dc* dc, const Point* points, int count);
// Inverts every bit of each pixel in rect (clipped to the surface); a 32-bit
// pixel's unused top byte is left alone.
bool InvertRect(Dc* dc, const Rect& rect);
// Copies src's (sx, sy, sw, sh) onto dst's (x, y, w, h), stretching by nearest
// pixel and clipping to both surfaces; negative sizes mirror. false when a
// context is missing or a size is 0.
bool StretchBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh);

// Installed font families, each once: its name in Shift-JIS and character set
// (SHIFTJIS_CHARSET when it covers Japanese, else ANSI_CHARSET), in a stable
// order. The callback returns false to stop; returns the last callback result
// (true when there was nothing to report).
struct FontFace {
    char faceName[32];
    uint8_t charSet;
};
using FontEnumProc = std::function<bool(const FontFace&)>;
bool EnumFonts(Dc* dc, const FontEnumProc& proc);
// Test hook: replaces the system's font list (an empty function restores it).
void SetFontEnumeratorForTest(std::function<void(const FontEnumProc&)> enumerator);

}  // namespace platform
