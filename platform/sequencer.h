// The sequencer's command-string interface: "open \"…\" type sequencer alias
// midi", "seek midi to start", "play midi notify", "stop midi", "close midi",
// "status midi mode". Plays standard MIDI files through FluidSynth with a
// General MIDI SoundFont, rendered into the audio output beside the mixer's
// buffers; it advances only as the output renders (headless: HeadlessMix).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::mci {

// Error codes (numbers kept from the Windows media command interface).
constexpr uint32_t MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr uint32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr uint32_t MCIERR_INVALID_DEVICE_NAME = 263;  // unknown alias, or a type other than sequencer
constexpr uint32_t MCIERR_OUT_OF_MEMORY = 264;       // the song cannot be held
constexpr uint32_t MCIERR_DEVICE_OPEN = 265;          // another song is open
constexpr uint32_t MCIERR_MISSING_COMMAND_STRING = 267;
constexpr uint32_t MCIERR_PARAM_OVERFLOW = 268;       // the answer did not fit (it is cut)
constexpr uint32_t MCIERR_MISSING_PARAMETER = 273;
constexpr uint32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr uint32_t MCIERR_FILE_NOT_FOUND = 275;
constexpr uint32_t MCIERR_DUPLICATE_ALIAS = 289;
constexpr uint32_t MCIERR_NO_CLOSING_QUOTE = 294;
constexpr uint32_t MCIERR_INVALID_FILE = 296;         // not a standard MIDI file
constexpr uint32_t MCIERR_SEQ_NOMIDIPRESENT = 343;    // no SoundFont to play with

// Sends one command string; answer (may be null) receives the reply text,
// cut to answerSize. Returns 0 on success or one of the codes above. A play
// with "notify" posts MM_MCINOTIFY to the main window when it ends: wParam
// MCI_NOTIFY_SUCCESSFUL (1) at the song's last event, MCI_NOTIFY_SUPERSEDED
// (2) when another play takes over, MCI_NOTIFY_ABORTED (4) on stop, seek or
// close. "status … mode" answers "playing" or "stopped". With no audio output
// open a song plays in silence on the millisecond clock (TimeMs), its end
// seen by the message pump, at the time it would end with sound.
uint32_t SendString(const char* command, char* answer, size_t answerSize);

}  // namespace platform::mci
