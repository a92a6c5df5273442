// oxDraw: screen set-up, the object table, blits, fills, presenting.
// Object numbers are 0-511; colours of fills are raw pixels of the screen
// format, colour keys are GDI colours 0x00BBGGRR (-1: the top-left pixel).
//
// Fault names (platform/faults.h) for the failure paths of screen set-up:
// "draw.device", "draw.cooperative", "draw.displaymode" (one per attempt),
// "draw.primary", "draw.back", "draw.clipper.create", "draw.clipper.window",
// "draw.clipper.attach", "draw.object0" .. "draw.object3", "draw.pixelformat".
#pragma once
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "platform/image.h"
#include "platform/surface.h"

namespace oxDraw {

// ---- screen set-up, pixel format, colour keys ----
// Brings up the surfaces, the four internal objects and the pixel format, then
// starts the other modules; 1, or 0 after an error box (what was made stays).
int Screen(int width, int height, int type);
// Full-screen depth and its two fallbacks (0 = none); call before Screen.
void SetDepth(int depth, int fallback1, int fallback2);
// Windowed colour-depth check: 1 go on (full-screen flag maybe set), 0 quitting.
int CheckDepth(const char* fileName);
// Raw value of colour on the surface (colour -1: the top-left pixel's raw
// value); 0xFFFFFFFF when the surface is missing or cannot be locked.
uint32_t SurfaceColor(platform::Surface* surface, int color);
// Sets the surface's source key to SurfaceColor(surface, color); the result code.
int32_t SetSurfaceKey(platform::Surface* surface, int color);
// Records colour as the object's key and sets it; E_FAIL for a bad object.
int32_t SetObjectKey(int number, int color);
// The object's key becomes its top-left pixel (recorded -1); E_FAIL for a bad object.
int32_t SetObjectCornerKey(int number);
// The clip rectangle of every object copy and effect, taken as given.
void SetClip(int left, int top, int right, int bottom);

// ---- the object table ----
// Loads a BMP file beside the program (or a bitmap resource) into the first
// free entry 4-511; its number, or 0 after an error box.
int LoadObject(const char* name, int memory);
// A blank object of width x height (contents undefined); its number, or 0
// after an error box.
int CreateObject(int width, int height, int memory);
// Loads an image into the given entry, releasing the old one; 1, or 0 after
// an error box.
int SwapObject(const char* name, int number, int memory);
// Releases the entry's surface and frees the entry; a bad number is ignored.
void ReleaseObject(int number);
// New objects get colour as their key (corner mode off).
void SetDefaultKey(int color);
// New objects get their top-left pixel as their key.
void UseCornerKeys();
// Copies the source surface's key onto the destination (records unchanged);
// the result code, E_FAIL for a bad object.
int32_t CopyKey(int destination, int source);
// Restores every lost surface and reloads the images of lost file objects.
void RestoreAll();

// ---- image packs ----
// The current image pack := program folder + name (not checked here);
// nullptr: none, as at start.
void SetPack(const char* name);
// Loads the entry named name (any case, no folder, at most 31 characters) of
// the current pack into the first free entry; its number, or 0 after an
// error box (0 without one when the surface cannot be locked).
int LoadPack(const char* name, int memory);
// As LoadPack, into the given entry (which keeps its number); the number, or
// 0 after an error box.
int SwapPack(const char* name, int number, int memory);
// The pictures a pack is built from: files whose names end so (any case).
inline const std::vector<std::string> kPictureExtensions = {".BMP", ".PNG"};
// Appends (fresh 0) or writes anew (fresh non-zero) the pack beside the
// program from the folder's *.BMP and *.PNG files in byte order of their names; needs
// a desktop deeper than 16 bits. 1, or 0 after an error box (stopping at the
// first image that cannot be loaded).
int Convert(const char* pack, const char* folder, int fresh);
// Appends the image (a name beside the program) to the pack as one entry;
// 1, or 0 when the image cannot be loaded (after its error box). A pack that
// cannot be opened is skipped silently (1).
int WritePackEntry(const char* pack, const char* imageName);

// ---- fills (unclipped; the blitter's result code) ----
int32_t Clear();                                        // back buffer := 0
int32_t ClearObject(int number);                        // object := 0; E_FAIL for a bad object
int32_t ClearRect(int x1, int y1, int x2, int y2);      // rectangle := 0
int32_t FrameRect(int x1, int y1, int x2, int y2);      // one-pixel frame := 0; the last fill's code
int32_t ClearWhite();                                   // back buffer := colour mask
int32_t WhiteRect(int x1, int y1, int x2, int y2);      // rectangle := colour mask
int32_t FillRect(int x1, int y1, int x2, int y2, uint32_t color);  // := colour & 0xFFFF
// Each pixel := half itself + half colour, clipped; 1, 0 when the lock fails.
int BlendRect(int x1, int y1, int x2, int y2, uint32_t color);

// ---- object copies (clipped; a bad object draws nothing) ----
void Put(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);     // keyed, to the back buffer
void PutTo(int destination, int x, int y, int number, int sx1, int sy1, int sx2, int sy2);  // keyed
void Copy(int x, int y, int number, int sx1, int sy1, int sx2, int sy2);    // opaque, to the back buffer
void CopyTo(int destination, int x, int y, int number, int sx1, int sy1, int sx2, int sy2);  // opaque

// ---- presenting ----
// Lays the fade and the scroller over the back buffer, waits for the vertical
// blank when asked, and presents; a lost surface restores all.
void Flip();
int SetVSync(int flag);  // returns flag
// Loads the ten-frame fade strip (black key); the object number, 0 on failure.
int SetFade(const char* fileName);
void FadeIn();   // opening fade over the next ten presents
void FadeOut();  // closing fade; the main loop then switches scenes
// Loads (or reloads into the same numbers) the scroller's pictures.
void SetScroller(const char* foreground, const char* background, int height);
void ToggleScroller();  // on only when a scroller height is set

}  // namespace oxDraw
