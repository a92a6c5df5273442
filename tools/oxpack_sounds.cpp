// oxpack's sound packs: not in this build yet (the engine's sound-pack
// converter and reader come with the sound packs themselves). The commands
// say so and exit 2.
#include "tools/oxpack.h"

namespace oxpack {

const Kind kSounds = {"sounds", "WAVE files", nullptr, nullptr, nullptr, nullptr};

}  // namespace oxpack
