// The shell's hook for page tests (web build only): text in both built-in
// faces drawn on the back buffer, read back for the test to compare with
// the native build's (platform/web/tests/text_sample.h). Called between
// frames, once the faces are on the page (a part still on its way would be
// waited for, which a call from the page cannot do).
#include <emscripten.h>

#include "platform/web/tests/text_sample.h"

// The region's pixels (0x00RRGGBB, text_sample.h's size), valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* ox_web_test_text() {
    static std::vector<uint32_t> rgb;
    rgb = ox_text_sample::DrawAndRead();
    return rgb.data();
}
