// Screen set-up: the device, the display mode, the surfaces, the four internal
// objects and the pixel format; then the other modules are started.
#include <cstring>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_messages.h"
#include "engine/effects/effect_tables.h"
#include "engine/effects/effects.h"
#include "engine/input/joystick.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "engine/system/system.h"
#include "engine/system/system_internal.h"
#include "engine/text/text.h"
#include "engine/text/text_internal.h"
#include "platform/faults.h"
#include "platform/platform.h"

using ox::SHELL;

namespace oxDraw {

DrawState DRAW = [] {
    DrawState d{};
    d.displayDepth = 16;
    d.vsync = 1;
    for (DrawObject& o : d.objects) o.memory = 2;
    return d;
}();

namespace {

constexpr char kContext[] = "oxDraw::Screen";

int Fail(const char* message) { return oxSystem::Error(kContext, message); }

platform::MemoryKind Memory(bool device) {
    return device ? platform::MemoryKind::Device : platform::MemoryKind::System;
}

// The surfaces of an earlier set-up are released before new ones are made, so
// that calling Screen again does not leak them.
void ReleaseEarlierSurfaces() {
    // A text pass still open holds the back buffer's (or object 3's) context:
    // end it before its surface goes.
    oxText::ReleaseFont();
    for (DrawObject& o : DRAW.objects) {
        if (o.surface) platform::ReleaseSurface(o.surface);
        o.surface = nullptr;
    }
    if (DRAW.back) platform::ReleaseSurface(DRAW.back);
    if (DRAW.primary) platform::ReleaseSurface(DRAW.primary);
}

// Trailing zero bits of a mask; 0 for an empty mask (no channel to count).
uint32_t TrailingZeros(uint32_t mask) {
    uint32_t n = 0;
    if (mask == 0) return 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++n;
    }
    return n;
}

bool SetMode(int width, int height, int depth) {
    if (platform::faults::Hit("draw.displaymode")) return false;
    return platform::SetDisplayMode(width, height, depth);
}

platform::PixelFormat DisplayFormat() {
    if (SHELL.fullscreen) return DRAW.displayDepth == 32 ? platform::Format32() : platform::Format565();
    platform::DesktopFormat d = platform::GetDesktopFormat();
    return platform::PixelFormat{d.bitsPerPixel, d.rMask, d.gMask, d.bMask};
}

struct InternalObject {
    const char* name;
    const char* failure;
    const char* fault;
};
const InternalObject kInternal[4] = {
    {text::kInternal1, text::kNoBufferSprite, "draw.object0"},
    {text::kInternal2, text::kNoScreenSprite, "draw.object1"},
    {text::kInternal3, text::kNoFontSprite, "draw.object2"},
    {text::kInternal4, text::kNoFontBufferSprite, "draw.object3"},
};

bool CreateInternal(int n, platform::MemoryKind memory) {
    if (platform::faults::Hit(kInternal[n].fault)) return false;
    platform::Surface* s = platform::CreateSurface(DRAW.screenWidth, DRAW.screenHeight, DRAW.back->format, memory);
    if (!s) return false;
    SetSurfaceKey(s, 0);
    DrawObject& o = DRAW.objects[n];
    o.surface = s;
    std::strcpy(o.name, kInternal[n].name);
    o.source = 0;
    o.memory = 2;
    o.colorKey = 0;
    o.width = static_cast<uint16_t>(DRAW.screenWidth);
    o.height = static_cast<uint16_t>(DRAW.screenHeight);
    return true;
}

void ReadPixelFormat(const platform::PixelFormat& f) {
    PixelInfo& pf = DRAW.pf;
    pf.bitsPerPixel = f.bitsPerPixel;
    const uint32_t masks[3] = {f.rMask, f.gMask, f.bMask};
    pf.halfMask = 0;
    pf.colorMask = 0;
    for (int c = 0; c < 3; ++c) {
        pf.mask[c] = masks[c];
        pf.shift[c] = TrailingZeros(masks[c]);
        pf.max[c] = masks[c] >> pf.shift[c];
        pf.shift5[c] = pf.max[c] == 63 ? pf.shift[c] + 1 : pf.shift[c];
        pf.halfMask |= (pf.max[c] >> 1) << pf.shift[c];
        pf.colorMask |= pf.max[c] << pf.shift[c];
    }
}

}  // namespace

int Screen(int width, int height, int type) {
    // 1. A fresh start.
    ReleaseEarlierSurfaces();
    DRAW.deviceCreated = 0;
    DRAW.device3D = 0;
    DRAW.primary = nullptr;
    DRAW.back = nullptr;
    DRAW.clipperCreated = 0;
    SHELL.errorFlag = 0;

    // 2. Size and clip rectangle.
    if (width == -1) {
        width = SHELL.clientWidth;
        height = SHELL.clientHeight;
    }
    DRAW.screenWidth = width;
    DRAW.screenHeight = height;
    SetClip(0, 0, width, height);

    // 3. There is one device; it has no 3D capabilities to choose it by.
    if (platform::faults::Hit("draw.device")) return Fail(text::kNoDevice);
    DRAW.deviceCreated = 1;

    // 4. Memory of the primary surface and the back buffer.
    bool deviceMemory = type == 1 || type == 3;

    // 5. Cooperation level: full screen takes the display over.
    if (platform::faults::Hit("draw.cooperative")) return Fail(text::kNoFullscreen);
    if (SHELL.fullscreen) {
        platform::SetFullscreen(true);
        DRAW.exclusive = 1;
    }

    // 6. Display mode, or the desktop's depth in a window.
    if (SHELL.fullscreen) {
        bool ok = SetMode(width, height, DRAW.displayDepth);
        if (!ok && DRAW.fallbackDepth1 != 0) {
            DRAW.displayDepth = DRAW.fallbackDepth1;
            ok = SetMode(width, height, DRAW.displayDepth);
        }
        if (!ok && DRAW.fallbackDepth2 != 0) {
            DRAW.displayDepth = DRAW.fallbackDepth2;
            ok = SetMode(width, height, DRAW.displayDepth);
        }
        if (!ok) return Fail(text::kNoDisplayMode);
    } else {
        // The normal cooperation level gives back a mode an earlier
        // full-screen set-up took.
        if (DRAW.exclusive) {
            platform::RestoreDisplayMode();
            platform::SetFullscreen(false);
            DRAW.exclusive = 0;
        }
        DRAW.displayDepth = oxSystem::GetDepth();
    }
    platform::PixelFormat format = DisplayFormat();

    // 7-8. Primary surface and back buffer.
    if (!platform::faults::Hit("draw.primary")) DRAW.primary = platform::CreatePrimarySurface(width, height, format);
    if (!DRAW.primary) return Fail(text::kNoPrimary);
    if (!platform::faults::Hit("draw.back"))
        DRAW.back = platform::CreateSurface(width, height, format, Memory(deviceMemory));
    if (!DRAW.back) return Fail(text::kNoBack);

    // 9. The clipper keeps presents inside the window; in our layer it is a
    // flag, but each of its steps can still fail.
    if (!SHELL.fullscreen) {
        if (platform::faults::Hit("draw.clipper.create")) return Fail(text::kNoClipper);
        DRAW.clipperCreated = 1;
        if (platform::faults::Hit("draw.clipper.window")) return Fail(text::kNoClipperWindow);
        if (platform::faults::Hit("draw.clipper.attach")) return Fail(text::kNoClipperAttach);
    }

    // 10-11. The internal objects.
    if (type == 3) deviceMemory = false;
    for (int n = 0; n < kFirstObject; ++n) {
        platform::MemoryKind memory = n < 2 ? Memory(deviceMemory) : platform::MemoryKind::System;
        if (!CreateInternal(n, memory)) return Fail(kInternal[n].failure);
    }

    // 12. Our blitter stretches, so the stretching effects may use it.
    DRAW.hardwareStretch = 1;

    // 13. Pixel format of the back buffer.
    if (platform::faults::Hit("draw.pixelformat")) return Fail(text::kNoPixelFormat);
    ReadPixelFormat(DRAW.back->format);

    // 14. Effect tables.
    BuildEffectTables();

    // 15. Entries 4-511 are free.
    for (int n = kFirstObject; n < kObjectCount; ++n) DRAW.objects[n] = DrawObject{nullptr, "", 0, 2, 0, 0, 0};

    // 16. Scroller objects and the presentation rectangles.
    DRAW.scrollerFore = 0;
    DRAW.scrollerBack = 0;
    DRAW.presentSource = platform::Rect{0, 0, width, height};
    DRAW.presentDest = platform::Rect{SHELL.input.clientLeft, SHELL.input.clientTop, SHELL.input.clientLeft + width,
                                      SHELL.input.clientTop + height};

    // 17. The other modules, in order.
    oxSound::Init();
    oxSound::InitSlots();
    oxMidi::Init();
    oxSystem::Init();
    oxText::Init();
    oxJoystick::Init();
    if (SHELL.confineOption) oxSystem::ConfineCursor();
    return 1;
}

void SetDepth(int depth, int fallback1, int fallback2) {
    DRAW.displayDepth = depth;
    DRAW.fallbackDepth1 = fallback1;
    DRAW.fallbackDepth2 = fallback2;
}

void SetClip(int left, int top, int right, int bottom) { DRAW.clip = ClipRect{left, top, right, bottom}; }

}  // namespace oxDraw
