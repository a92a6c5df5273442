// The key map of the web backend: a DOM keyboard event's `key` (what the key
// means) and `code` (where it sits) to the engine's virtual-key code, giving
// the same codes the sdl backend gives for the same key.
#pragma once
#include <string_view>

namespace platform::web {

// The virtual-key code of a key event, 0 for a key the engine has no code for.
int VirtualKey(std::string_view key, std::string_view code);

}  // namespace platform::web
