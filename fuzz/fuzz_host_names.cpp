// Host file names to the engine's Shift-JIS form and back over arbitrary
// bytes: every name must come back byte for byte (a folder that could not be
// reached again would lose the game's files), the engine form must hold no
// separator of its own inside a name, and text made of the engine form (and of
// arbitrary Shift-JIS) must decode without reading past its end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sjis.h"
#include "platform/system.h"

namespace sjis = platform::sjis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string host(reinterpret_cast<const char*>(data), size);
    const std::string engine = sjis::FromHostName(host);
    if (sjis::ToHostName(engine) != host) std::abort();
    // A '\\' in the engine form is a separator: none may come from inside a
    // host name (a trail byte 0x5C belongs to its character).
    for (size_t i = 0; i < engine.size(); ++i) {
        if (sjis::IsLeadByte(static_cast<unsigned char>(engine[i])) && i + 1 < engine.size()) ++i;
        else if (engine[i] == '\\') std::abort();
    }
    // Paths: '/' separates folders both ways.
    const std::string path = "/x/" + host;
    if (host.find('\0') == std::string::npos && platform::HostPath(platform::EnginePathOf(path)) != path &&
        path.find("//") == std::string::npos && path.back() != '/')
        std::abort();
    // Arbitrary bytes as engine text: the decoders stay inside them.
    (void)sjis::ToUtf8(host);
    (void)sjis::ToUtf32(host);
    (void)sjis::ToHostName(host);
    (void)sjis::Upper(engine);
    return 0;
}
