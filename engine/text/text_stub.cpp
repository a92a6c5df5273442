// Placeholder until the text module lands.
#include "engine/text/text.h"
namespace oxText {
void Init() {}
void Release() {}
}  // namespace oxText
