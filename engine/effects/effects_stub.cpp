// Placeholder until the effects land.
#include "engine/effects/effects.h"
namespace oxDraw {
void BuildEffectTables() {}
}
