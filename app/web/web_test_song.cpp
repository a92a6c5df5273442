// The shell's hook for page tests (web build only): a song played the way
// a game plays one. oxMidi opens it from the program folder, the mixer
// renders it into the page's audio graph, and the window procedure closes it
// when the end's notification arrives.
#include <emscripten.h>

#include "engine/music/midi.h"

// Plays `name` (relative to the program folder) once; the sequencer's
// result, 0 when it plays.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned ox_web_test_song(const char* name) { return oxMidi::Play(name, 0); }

// 1 while the song is open, 0 once its end has closed it.
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_test_song_open() { return oxMidi::IsOpen(); }
