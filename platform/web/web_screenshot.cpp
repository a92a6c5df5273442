// A screenshot on a page: the page's files are not the player's, so the
// saved BMP is offered as a download under its own name and then removed
// from the page's memory.
#include <emscripten.h>

#include <string>

#include "platform/screenshots.h"

namespace platform {
namespace {

EM_JS(void, OfferDownload, (const char* path), {
    if (typeof document === 'undefined') return;  // under node (the suites) the file stays
    const p = UTF8ToString(path);
    let bytes;
    try {
        bytes = FS.readFile(p);
        FS.unlink(p);
    } catch (e) {
        console.warn('ox: the screenshot cannot be offered (' + e + ')');
        return;
    }
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/bmp'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = p.substring(p.lastIndexOf('/') + 1);
    document.body.appendChild(a);
    a.click();
    a.remove();
    // The browser has the blob once the click is handled.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
});

}  // namespace

void DeliverScreenshot(const std::string& hostPath) { OfferDownload(hostPath.c_str()); }

}  // namespace platform
