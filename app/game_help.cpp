// The help of a game that states none of its own. Kept in a file of its own,
// so that a game's GameHelp takes its place at link time.
#include "app/shell.h"

const char* GameHelp() { return "A game on the ox engine.\nKeys: Esc quits."; }
