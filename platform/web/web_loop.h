// Calls the page's tests hand to the game's loop.
#pragma once

namespace platform::web {

// Runs `call` once, from the game's loop when it next looks for messages,
// where a wait can yield to the page (a call made from the page's own code
// cannot); replaces a call not yet run.
void RunInLoop(void (*call)());

}  // namespace platform::web
