// Clip-rectangle wipes: the clip rectangle's edges move frame by frame to
// reveal or hide the picture. Nothing is drawn here.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/shell_state.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/filter_state.h"

namespace oxDraw {

WipeState WIPE;

namespace {

constexpr int kClosed = -1, kIdle = 0, kOpening = 1, kClosing = 2;

// Edges are moved in 64 bits and kept in int range, so no clip rectangle
// and no speed can overflow them.
using detail::Saturate;

// The centre and half band of the saved clip rectangle.
struct Middle {
    int mx, my, hb;
};
Middle MiddleOf(const WipeState& w) {
    const ClipRect& s = w.saved;
    return Middle{Saturate(s.left + (static_cast<int64_t>(s.right) - s.left) / 2),
                  Saturate(s.top + (static_cast<int64_t>(s.bottom) - s.top) / 2), w.band / 2};
}

// Pixels an edge moves this frame: frame delta x speed (single precision,
// truncated) + 1. A negative or not-a-number product moves one pixel; a huge
// one is cut where it cannot overflow an edge.
int64_t StepPixels() {
    const float product = ox::SHELL.frame.delta * WIPE.speed;
    if (!(product > 0.0f)) return 1;
    if (product >= 1.0e9f) return 1000000001;
    return static_cast<int64_t>(product) + 1;
}

void Out(int& edge, int64_t s, int sign) { edge = Saturate(edge + sign * s); }

bool Same(const ClipRect& a, const ClipRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Opening: an edge that moves out by s (top and left decrease, bottom and
// right increase). Returns true when the opening is finished.
bool StepOpening(ClipRect& c, const ClipRect& s0, int64_t s) {
    auto horizontal = [&] {
        Out(c.left, s, -1), Out(c.right, s, +1);
        if (c.left <= s0.left || c.right >= s0.right) c.left = s0.left, c.right = s0.right;
    };
    auto vertical = [&] {
        Out(c.top, s, -1), Out(c.bottom, s, +1);
        if (c.top <= s0.top || c.bottom >= s0.bottom) c.top = s0.top, c.bottom = s0.bottom;
    };
    switch (WIPE.shape) {
        case 1:
            Out(c.top, s, -1);
            if (c.top <= s0.top) return c.top = s0.top, true;
            return false;
        case 2:
            Out(c.bottom, s, +1);
            if (c.bottom >= s0.bottom) return c.bottom = s0.bottom, true;
            return false;
        case 3:
            Out(c.left, s, -1);
            if (c.left <= s0.left) return c.left = s0.left, true;
            return false;
        case 4:
            Out(c.right, s, +1);
            if (c.right >= s0.right) return c.right = s0.right, true;
            return false;
        case 5:
            vertical();
            return c.top == s0.top && c.bottom == s0.bottom;
        case 6:
            horizontal();
            return c.left == s0.left && c.right == s0.right;
        case 7:
            horizontal();
            vertical();
            return Same(c, s0);
        case 8:
            if (c.top == s0.top && c.bottom == s0.bottom) horizontal();
            else vertical();
            return Same(c, s0);
        case 9:
            if (c.left == s0.left && c.right == s0.right) vertical();
            else horizontal();
            return Same(c, s0);
        default:
            return false;  // other shapes never end
    }
}

// Closing: an edge that moves in by s. Returns true when nothing is left.
bool StepClosing(ClipRect& c, const ClipRect& s0, const Middle& m, int64_t s) {
    switch (WIPE.shape) {
        case 1:
            Out(c.top, s, +1);
            return c.top >= s0.bottom;
        case 2:
            Out(c.bottom, s, -1);
            return c.bottom <= s0.top;
        case 3:
            Out(c.left, s, +1);
            return c.left >= s0.right;
        case 4:
            Out(c.right, s, -1);
            return c.right <= s0.left;
        case 5:
            Out(c.top, s, +1), Out(c.bottom, s, -1);
            return c.top >= c.bottom;
        case 6:
            Out(c.left, s, +1), Out(c.right, s, -1);
            return c.left >= c.right;
        case 7:
            Out(c.left, s, +1), Out(c.right, s, -1), Out(c.top, s, +1), Out(c.bottom, s, -1);
            if (c.left >= c.right) c.left = c.right = m.mx;
            if (c.top >= c.bottom) c.top = c.bottom = m.my;
            return c.left == c.right && c.top == c.bottom;
        case 8: {
            const int bandLeft = Saturate(static_cast<int64_t>(m.mx) - m.hb);
            const int bandRight = Saturate(static_cast<int64_t>(m.mx) + m.hb);
            if (c.left != bandLeft && c.right != bandRight) {
                Out(c.left, s, +1), Out(c.right, s, -1);
                if (c.left >= bandLeft || c.right <= bandRight) c.left = bandLeft, c.right = bandRight;
                return false;
            }
            Out(c.top, s, +1), Out(c.bottom, s, -1);
            return c.top >= c.bottom;
        }
        case 9: {
            const int bandTop = Saturate(static_cast<int64_t>(m.my) - m.hb);
            const int bandBottom = Saturate(static_cast<int64_t>(m.my) + m.hb);
            if (c.top != bandTop && c.bottom != bandBottom) {
                Out(c.top, s, +1), Out(c.bottom, s, -1);
                if (c.top >= bandTop || c.bottom <= bandBottom) c.top = bandTop, c.bottom = bandBottom;
                return false;
            }
            Out(c.left, s, +1), Out(c.right, s, -1);
            return c.left >= c.right;
        }
        default:
            return false;  // other shapes change nothing
    }
}

}  // namespace

int StartWipe(int direction, int shape, float speed, int band) {
    if (WIPE.state > 0) return 0;
    if (WIPE.state == kClosed) DRAW.clip = WIPE.saved;
    WIPE.saved = DRAW.clip;
    if (shape == 0) shape = std::rand() % 9 + 1;
    WIPE.shape = shape;
    WIPE.speed = speed;
    WIPE.band = band;
    if (direction != 0) {
        WIPE.state = kClosing;  // the clip rectangle stays full until the first step
        return 1;
    }
    WIPE.state = kOpening;
    const ClipRect& s0 = WIPE.saved;
    const Middle m = MiddleOf(WIPE);
    const int bandLow = Saturate(static_cast<int64_t>(m.mx) - m.hb), bandHigh = Saturate(static_cast<int64_t>(m.mx) + m.hb);
    const int bandTop = Saturate(static_cast<int64_t>(m.my) - m.hb), bandBottom = Saturate(static_cast<int64_t>(m.my) + m.hb);
    ClipRect& c = DRAW.clip;
    switch (shape) {
        case 1: c.top = s0.bottom; break;
        case 2: c.bottom = s0.top; break;
        case 3: c.left = s0.right; break;
        case 4: c.right = s0.left; break;
        case 5: c.top = c.bottom = m.my; break;
        case 6: c.left = c.right = m.mx; break;
        case 7: c.left = c.right = m.mx, c.top = c.bottom = m.my; break;
        case 8: c.left = bandLow, c.right = bandHigh, c.top = c.bottom = m.my; break;
        case 9: c.left = c.right = m.mx, c.top = bandTop, c.bottom = bandBottom; break;
        default: break;  // the clip rectangle stays full
    }
    return 1;
}

void CloseWipe() {
    WIPE.saved = DRAW.clip;
    DRAW.clip.right = DRAW.clip.left;
    DRAW.clip.bottom = DRAW.clip.top;
    WIPE.state = kClosed;
}

int StepWipe() {
    if (WIPE.state <= kIdle) return 0;
    const int64_t s = StepPixels();
    if (WIPE.state == kOpening) {
        if (StepOpening(DRAW.clip, WIPE.saved, s)) WIPE.state = kIdle;
    } else if (StepClosing(DRAW.clip, WIPE.saved, MiddleOf(WIPE), s)) {
        WIPE.state = kClosed;
    }
    return 1;
}

void EndWipeForSceneChange() {
    if (WIPE.state <= kIdle) return;
    DRAW.clip = WIPE.saved;
    WIPE.state = kIdle;
}

}  // namespace oxDraw
