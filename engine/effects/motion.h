// Shared pieces of the motion effects (stretching, waves, rolls, row effects,
// rotation, tunnel): their module state, safe float-to-integer conversion,
// the row copy they are built from, and the lock of an object and the back
// buffer for the effects that clip per pixel.
#pragma once
#include <cstdint>

#include "engine/draw/draw_state.h"
#include "engine/effects/effect_frame.h"
#include "platform/surface.h"

namespace oxDraw {

// Phases of the animated row effects. Each belongs to its operation, starts
// at 0 (the row sign at +1) and is advanced by every call of it by the frame
// delta times the call's speed; nothing resets it.
struct MotionState {
    float wavePhase;    // PutWave, degrees
    int waveRowSign;    // PutWave, +1 or -1: the sign of the next row with alternate set
    float tileX, tileY; // PutTiles, px, kept within -tile size..0
    float scrollPhase;  // PutWaveScroll, degrees
    float scrollRows;   // PutWaveScroll, rows, kept within 0..height
    float bandPhase;    // PutWaveBand, degrees
    float bandRows;     // PutWaveBand, rows, kept within 0..tile height
    float rollPhase;    // CopyRoll, rows, kept within 0..height
};
extern MotionState MOTION;

// Truncation toward zero that is defined for every double: NaN gives 0 and
// values beyond +-2^62 are held there, so later 64-bit sums cannot overflow.
int64_t TruncWide(double v);

// trunc(amplitude x cos(angle x 2 pi / 360)), in double precision.
int64_t WaveOffset(int amplitude, int64_t angle);
// The angle of a wave row: row / period + phase, or row + phase for period 0.
int64_t WaveAngle(int64_t row, int period, int64_t phaseDegrees);

// The clip rectangle cut to the back buffer: where the row copies can draw.
// Empty without a back buffer.
ClipRect MotionBounds();

// Copies (sx1, sy1)-(sx2, sy2) of object `number` to (x, y) with Put (keyed)
// or Copy; the row effects and the stretch through object 0 use it. The
// rectangle is first cut, in 64-bit arithmetic, to the clip rectangle and
// the back buffer exactly as Put cuts it, so coordinates far outside the
// screen never reach Put's int arithmetic; a copy that keeps nothing is not
// made.
void CopyRow(int64_t x, int64_t y, int number, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2, bool keyed);

// Rows [first, last) of a source rectangle starting at row sy1 that land on
// bounds' rows when its row sy1 is drawn at screen row y (first >= last: none).
struct RowSpan {
    int64_t first, last;
};
RowSpan VisibleRows(int64_t y, int64_t sy1, int64_t sy2, const ClipRect& bounds);

}  // namespace oxDraw
