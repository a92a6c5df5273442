// The shell's hook for page tests (web build only): a song played the way
// a game plays one. oxMidi opens it from the program folder, the mixer
// renders it into the page's audio graph, and the window procedure closes it
// when the end's notification arrives.
#include <emscripten.h>

#include <string>

#include "engine/music/midi.h"
#include "platform/web/web_loop.h"

// Plays `name` (relative to the program folder) once; the sequencer's
// result, 0 when it plays.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned ox_web_test_song(const char* name) { return oxMidi::Play(name, 0); }

namespace {
std::string IN_LOOP_SONG;        // the song the loop is to play
int IN_LOOP_RESULT = -1;         // its sequencer result, -1 until it has been played
}  // namespace

// Plays `name` from the game's loop at its next look for messages, as the
// game's own code plays one: the open may wait there for the synthesizer and
// SoundFont to arrive. The result comes from ox_web_test_song_result.
extern "C" EMSCRIPTEN_KEEPALIVE void ox_web_test_song_in_loop(const char* name) {
    IN_LOOP_SONG = name;
    IN_LOOP_RESULT = -1;
    platform::web::RunInLoop([] { IN_LOOP_RESULT = int(oxMidi::Play(IN_LOOP_SONG.c_str(), 0)); });
}

// The sequencer's result for the song played from the loop, -1 until then.
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_test_song_result() { return IN_LOOP_RESULT; }

// 1 while the song is open, 0 once its end has closed it.
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_test_song_open() { return oxMidi::IsOpen(); }
