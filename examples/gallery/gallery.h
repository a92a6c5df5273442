// The effect gallery: one scene per family of effects, each animated over
// its parameters, with a caption that names the calls it makes and their
// arguments. gallery.cpp runs them (Left/Right change scene, Space pauses,
// Esc quits); the scenes live in scenes_*.cpp.
#pragma once
#include <cmath>

namespace gallery {

// The pictures tools/make_gallery_pictures.py draws at build time, loaded
// into objects by GameInit.
struct Pictures {
    int photo;    // 256 x 192 landscape, no black pixel
    int ball;     // 96 x 96 shaded ball on black (transparent)
    int texture;  // 256 x 256 tiling texture
    int lens;     // 128 x 128 round lens on black, red = displacement
    int tile;     // 64 x 64 backdrop tile
};
extern Pictures PICTURES;

struct Scene {
    const char* name;   // one word, also the name of its reference pictures
    void (*enter)();    // on every visit, before the first frame (may be null)
    void (*draw)(float t);  // one frame, t seconds into the visit
};

int SceneCount();
const Scene& SceneAt(int index);
// Starts a visit to scene index (taken modulo the count): time 0, the whole
// screen as the clip rectangle, no wipe running, the scene's enter.
void Show(int index);
int Current();
// False while Space has paused the gallery: scenes that act once per frame
// rather than by the frame delta hold still.
bool Running();

// Appends a line to the scene's caption (printf-style), shown under the scene.
void Caption(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The dark tiled backdrop over the whole screen (clipped like Copy).
void Backdrop();
// A raw pixel of the screen's format for the GDI colour 0x00BBGGRR.
unsigned Raw(int gdiColour);

// 0 at t = 0, 1 half a period later, 0 again after a whole one.
inline float Swing(float t, float period) { return 0.5f - 0.5f * std::cos(t * 6.2831853f / period); }

// ---- the scenes ----
void Translucency(float t);
void Gradients(float t);
void Additive(float t);
void ColourFilters(float t);
void Mirror(float t);
void Stretch(float t);
void Waves(float t);
void RowEffects(float t);
void Rotation(float t);
void EnterTunnel();
void Tunnel(float t);
void Glow(float t);
void EnterWipes();
void Wipes(float t);
void ColourTransforms(float t);
void Distortions(float t);
void BackFilters(float t);
void EnterText();
void Text(float t);
void Shapes(float t);

}  // namespace gallery
