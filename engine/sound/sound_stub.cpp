// Placeholder until the sound module lands.
#include "engine/sound/sound.h"
#include "platform/platform.h"
namespace oxSound {
int Init() { return 0; }
void InitSlots() {}
void Release() {}
void Beep() { platform::Beep(); }
}  // namespace oxSound
