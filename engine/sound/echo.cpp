// The echo start hook: echo effects come later; until then an in-turn play
// with index -2 is an ordinary in-turn play.
#include "engine/sound/echo.h"

namespace oxSound {

void StartEcho(int, int) {}

}  // namespace oxSound
