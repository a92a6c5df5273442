// The frame-rate line: frames counted over two-second windows, halved.
#include <cstdio>

#include "engine/text/text_state.h"
#include "platform/platform.h"

namespace oxText {

void ShowFps() {
    FpsState& f = TEXT.fps;
    uint32_t now = platform::TimeMs();
    if (now >= f.nextSample) {
        // A window lasts two seconds, so 120 frames give 60.0.
        f.rate = f.frames / 2.0f;
        if (f.rate > f.highest) f.highest = f.rate;
        // A rate of 0, from a window without counted frames, must not become the minimum.
        if (f.rate > 0 && f.rate < f.lowest) f.lowest = f.rate;
        f.nextSample = platform::TimeMs() + 2000;
        f.frames = 0;
    }
    // The cap keeps the rate at or below 499.5.
    if (++f.frames > 999) f.frames = 999;
    std::snprintf(f.line, sizeof f.line, "%3.1f fps ( max %3.1f / min %3.1f )", f.rate, f.highest, f.lowest);
    Print(0, 0, f.line);
}

}  // namespace oxText
