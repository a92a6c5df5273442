// SDL keys to the engine's virtual-key codes.
#pragma once
#include <SDL.h>

namespace platform::sdl {

// The virtual-key code of a key event, 0 for a key that has none. Letters
// follow the layout (the key labelled A gives 'A'); the digit row, the
// punctuation keys and the keypad give the code of their place on a US
// keyboard, so every key of a full keyboard has its own code whatever the
// layout; a punctuation character on a letter's place (AZERTY's ',' on M)
// gives the code of that character's US key.
int VirtualKey(SDL_Keycode key, SDL_Scancode place);

}  // namespace platform::sdl
