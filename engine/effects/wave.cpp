// Waves, tiled scrolling and the roll: pictures built from single-row copies
// of an object, animated by phases that every call advances by the frame delta.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/motion.h"

namespace oxDraw {

namespace {

// value + frame delta x speed, formed in double, stored in single precision.
float Advanced(float value, float speed) {
    return static_cast<float>(static_cast<double>(value) + static_cast<double>(ox::SHELL.frame.delta) * speed);
}

void AdvancePhase(float& phase, float speed) {
    phase = Advanced(phase, speed);
    if (phase >= 360.0f) phase -= 360.0f;
}

// scroll - frame delta x speed, wrapped once into 0..size.
void AdvanceScroll(float& scroll, float speed, int64_t size) {
    scroll = static_cast<float>(static_cast<double>(scroll) - static_cast<double>(ox::SHELL.frame.delta) * speed);
    if (scroll < 0) scroll = static_cast<float>(static_cast<double>(scroll) + size);
    if (scroll >= size) scroll = static_cast<float>(static_cast<double>(scroll) - size);
}

// The source row shown for rectangle row r once scrolled by `scroll` rows.
int64_t ScrolledRow(int64_t r, int64_t scroll, int64_t sy2, int64_t height) {
    const int64_t s = r + scroll;
    return s >= sy2 ? s - height : s;
}

}  // namespace

void PutWave(int x, int y, int amplitude, int period, float speed, int number, int sx1, int sy1, int sx2, int sy2,
             int alternate) {
    const int64_t phase = TruncWide(MOTION.wavePhase);
    const RowSpan rows = VisibleRows(y, sy1, sy2, MotionBounds());
    for (int64_t r = rows.first; r < rows.last; ++r) {
        int64_t offset = WaveOffset(amplitude, WaveAngle(r, period, phase));
        // The sign flips on every row, drawn or not: row sy1 has the stored sign.
        if (alternate) offset *= ((r - sy1) & 1) ? -MOTION.waveRowSign : MOTION.waveRowSign;
        CopyRow(static_cast<int64_t>(x) + offset, static_cast<int64_t>(y) + (r - sy1), number, sx1, r, sx2, r + 1,
                true);
    }
    if (alternate && sy2 > sy1 && ((static_cast<int64_t>(sy2) - sy1) & 1)) MOTION.waveRowSign = -MOTION.waveRowSign;
    AdvancePhase(MOTION.wavePhase, speed);
}

void PutTiles(float speedX, float speedY, int number, int sx1, int sy1, int sx2, int sy2) {
    const int64_t tw = static_cast<int64_t>(sx2) - sx1, th = static_cast<int64_t>(sy2) - sy1;
    if (tw <= 0 || th <= 0) return;  // no tile to repeat (and no division by its size)
    const int64_t ox = TruncWide(MOTION.tileX), oy = TruncWide(MOTION.tileY);
    const int64_t rows = DRAW.screenHeight / th + 1, columns = DRAW.screenWidth / tw + 1;
    for (int64_t j = 0; j <= rows; ++j)
        for (int64_t i = 0; i <= columns; ++i) CopyRow(i * tw + ox, j * th + oy, number, sx1, sy1, sx2, sy2, true);
    MOTION.tileX = Advanced(MOTION.tileX, speedX);
    MOTION.tileY = Advanced(MOTION.tileY, speedY);
    // One correction per call keeps the offsets within -tile..0 while a frame
    // moves them by less than a tile.
    auto wrap = [](float& offset, int64_t size) {
        if (offset < -size) offset = static_cast<float>(static_cast<double>(offset) + size);
        if (offset > 0) offset = static_cast<float>(static_cast<double>(offset) - size);
    };
    wrap(MOTION.tileX, tw);
    wrap(MOTION.tileY, th);
}

void PutWaveScroll(int x, int y, int amplitude, int period, float speed, float scrollSpeed, int number, int sx1,
                   int sy1, int sx2, int sy2) {
    const int64_t height = static_cast<int64_t>(sy2) - sy1;
    const int64_t phase = TruncWide(MOTION.scrollPhase), scroll = TruncWide(MOTION.scrollRows);
    const RowSpan rows = VisibleRows(y, sy1, sy2, MotionBounds());
    for (int64_t r = rows.first; r < rows.last; ++r) {
        const int64_t offset = WaveOffset(amplitude, WaveAngle(r, period, phase));
        const int64_t s = ScrolledRow(r, scroll, sy2, height);
        CopyRow(static_cast<int64_t>(x) + offset, static_cast<int64_t>(y) + (r - sy1), number, sx1, s, sx2, s + 1,
                true);
    }
    AdvancePhase(MOTION.scrollPhase, speed);
    AdvanceScroll(MOTION.scrollRows, scrollSpeed, height);
}

void PutWaveBand(int top, int bottom, int amplitude, int period, float speed, float scrollSpeed, int number,
                 int sx1, int sy1, int sx2, int sy2) {
    const int64_t tw = static_cast<int64_t>(sx2) - sx1, th = static_cast<int64_t>(sy2) - sy1;
    if (tw <= 0 || th <= 0) return;  // no row to repeat (and no division by its size)
    const int64_t phase = TruncWide(MOTION.bandPhase), scroll = TruncWide(MOTION.bandRows);
    const int64_t columns = DRAW.screenWidth / tw + 1;
    const RowSpan rows = VisibleRows(top, 0, static_cast<int64_t>(bottom) - top, MotionBounds());
    for (int64_t i = rows.first; i < rows.last; ++i) {
        int64_t s = i % th + scroll;
        if (s > th - 1) s -= th;
        const int64_t offset = WaveOffset(amplitude, WaveAngle(i, period, phase));
        for (int64_t k = 0; k <= columns; ++k)
            CopyRow(k * tw + offset - amplitude, top + i, number, sx1, sy1 + s, sx2, sy1 + s + 1, true);
    }
    AdvancePhase(MOTION.bandPhase, speed);
    AdvanceScroll(MOTION.bandRows, scrollSpeed, th);
}

void CopyRoll(int x, int y, int direction, float speed, int number, int sx1, int sy1, int sx2, int sy2) {
    const int64_t height = static_cast<int64_t>(sy2) - sy1;
    if (height < 2) return;  // a cosine turn over height - 1 rows needs two rows
    const double pi = 3.141592653589793, h2 = static_cast<double>(height / 2);
    const double phase = MOTION.rollPhase;
    // The lowest destination row source row i reaches.
    const double turn = static_cast<double>(height - 1);
    auto reach = [&](int64_t i) {
        return TruncWide(h2 + h2 * std::cos((static_cast<double>(i) + phase) * pi * 2 / turn));
    };
    // Row i covers the rows below the reach of row i - 1 down to its own, so
    // each row's share follows from its own reach and its predecessor's.
    // Only rows inside the object can show anything, and as the copies are
    // opaque and of one shape, only the last one onto a screen row is seen:
    // each screen row is copied once, from the last source row painted there.
    const platform::Surface* source = detail::ObjectSurface(number);
    const int64_t objectRows = source ? source->height : 0;
    const int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(sy1));
    const int64_t lastRow = std::min<int64_t>(height, objectRows - sy1);
    const ClipRect bounds = MotionBounds();
    const int64_t top = std::max<int64_t>(0, static_cast<int64_t>(bounds.top) - y);  // first screen row, from y
    const int64_t bottom = std::min<int64_t>(2 * (height / 2), static_cast<int64_t>(bounds.bottom) - 1 - y);
    if (firstRow < lastRow && top <= bottom) {
        std::vector<int64_t> painted(static_cast<size_t>(bottom - top + 1), -1);
        int64_t next = firstRow == 0 ? 0 : reach(firstRow - 1) + 1;
        for (int64_t i = firstRow; i < lastRow; ++i) {
            const int64_t e = reach(i);
            for (int64_t j = std::max(next, top); j <= std::min(e, bottom); ++j) painted[j - top] = i;
            next = e + 1;
        }
        for (int64_t j = top; j <= bottom; ++j)
            if (const int64_t i = painted[j - top]; i >= 0)
                CopyRow(x, y + j, number, sx1, sy1 + i, sx2, sy1 + i + 1, false);
    }
    float& phaseRows = MOTION.rollPhase;
    if (direction != 0) {
        phaseRows = Advanced(phaseRows, speed);
        if (phaseRows >= height) phaseRows = static_cast<float>(static_cast<double>(phaseRows) - height);
    } else {
        phaseRows = Advanced(phaseRows, -speed);
        if (phaseRows < 0) phaseRows = static_cast<float>(static_cast<double>(phaseRows) + height);
    }
}

}  // namespace oxDraw
