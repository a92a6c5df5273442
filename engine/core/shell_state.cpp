// The one instance of the frame and input state.
#include "engine/core/shell_state.h"

namespace ox {
ShellState SHELL{};
}  // namespace ox
