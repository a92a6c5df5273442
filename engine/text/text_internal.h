// The text module's start and end, which screen set-up and the quit sequence
// call (not part of the game's interface).
#pragma once

namespace oxText {

// Allocates the font description, fills the font list from the installed
// faces and sets the show-now flag; called by screen set-up.
void Init();
// Ends an open pass and frees the font description; called at quit.
void Release();

}  // namespace oxText
