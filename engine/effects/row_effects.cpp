// Row mosaic, row skipping and jitter: each call draws a whole picture from
// single-row Puts, choosing which source row goes where.
#include <algorithm>
#include <cstdlib>

#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/motion.h"

namespace oxDraw {

namespace {

// A rectangle taller than this lies mostly outside any surface (none is
// taller than 16384 rows).
constexpr int64_t kTallest = 1 << 16;

// The rows a random walk goes through: the whole rectangle, except that a
// rectangle taller than any surface is cut to the object's rows, so its walk
// ends in time. The walk's random numbers are then drawn only for those rows.
RowSpan WalkedRows(int number, int sy1, int sy2) {
    RowSpan rows{sy1, sy2};
    if (rows.last - rows.first <= kTallest) return rows;
    const platform::Surface* s = detail::ObjectSurface(number);
    rows.first = std::max<int64_t>(rows.first, -1);
    rows.last = std::min<int64_t>(rows.last, s ? s->height : 0);
    return rows;
}

}  // namespace

void PutRowMosaic(int x, int y, int n, int number, int sx1, int sy1, int sx2, int sy2) {
    const int64_t group = std::max(n, 1);  // n below 1 would never move on
    const int64_t height = static_cast<int64_t>(sy2) - sy1;
    if (height <= 0) return;
    // The last group is drawn whole, past sy2 if need be.
    const int64_t drawnRows = (height + group - 1) / group * group;
    const RowSpan rows = VisibleRows(y, 0, drawnRows, MotionBounds());
    if (rows.first >= rows.last) return;
    int64_t r = sy1 + rows.first / group * group, left = group - rows.first % group;  // rows left in this group
    for (int64_t d = rows.first; d < rows.last; ++d) {
        CopyRow(x, static_cast<int64_t>(y) + d, number, sx1, r, sx2, r + 1, true);
        if (--left == 0) r += group, left = group;
    }
}

void PutRowSkip(int x, int y, int c, int number, int sx1, int sy1, int sx2, int sy2) {
    if (c > 0) {
        // Rows sy1 + k c for k >= 1, only those that land on the screen.
        const RowSpan rows = VisibleRows(y, 0, static_cast<int64_t>(sy2) - sy1, MotionBounds());
        const int64_t step = c;
        int64_t k = std::max<int64_t>(1, (std::max<int64_t>(rows.first, 0) + step - 1) / step);
        for (; k * step < rows.last; ++k)
            CopyRow(x, static_cast<int64_t>(y) + k * step, number, sx1, sy1 + k * step, sx2, sy1 + k * step + 1, true);
        return;
    }
    if (c == 0) return;
    const int64_t gap = -static_cast<int64_t>(c);
    const RowSpan walk = WalkedRows(number, sy1, sy2);
    for (int64_t r = walk.first + std::rand() % gap + 1; r < walk.last; r += std::rand() % gap + 1)
        CopyRow(x, static_cast<int64_t>(y) + (r - sy1), number, sx1, r, sx2, r + 1, true);
}

void PutJitter(int x, int y, int c, int number, int sx1, int sy1, int sx2, int sy2) {
    if (c <= 0) {
        CopyRow(x, y, number, sx1, sy1, sx2, sy2, true);
        return;
    }
    const int64_t span = 2 * static_cast<int64_t>(c);
    const RowSpan walk = WalkedRows(number, sy1, sy2);
    const RowSpan visible = VisibleRows(y, sy1, sy2, MotionBounds());
    for (int64_t r = walk.first; r < walk.last; ++r) {
        const int64_t shift = std::rand() % span - c;  // one random number per row, drawn or not
        if (r >= visible.first && r < visible.last)
            CopyRow(static_cast<int64_t>(x) + shift, static_cast<int64_t>(y) + (r - sy1), number, sx1, r, sx2, r + 1,
                    true);
    }
}

}  // namespace oxDraw
