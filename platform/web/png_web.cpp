// The page has no PNG library built in: a PNG picture is refused with a
// reason that says so, as a damaged file would be, and the game carries on.
#include "platform/image.h"

namespace platform {

bool DecodePng(const uint8_t*, size_t, Image*, std::string* why) {
    if (why) *why = "PNG pictures are not supported in the web build (use BMP)";
    return false;
}

}  // namespace platform
