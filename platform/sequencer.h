// The sequencer's command-string interface: "open \"…\" type sequencer alias
// midi", "seek midi to start", "play midi notify", "stop midi", "close midi",
// "status midi mode". Plays standard MIDI files through the audio output.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::mci {

// Sends one command string; answer (may be null) receives the reply text.
// Returns 0 on success or a non-zero error code. A "notify" play posts
// MM_MCINOTIFY to the main window when it ends (1 = finished normally).
uint32_t SendString(const char* command, char* answer, size_t answerSize);

}  // namespace platform::mci
