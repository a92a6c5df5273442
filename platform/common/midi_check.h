// The sequencer's check of a standard MIDI file before the player gets it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::mci::detail {

// True when the `size` bytes at `data` are a standard MIDI file the player
// can read whole: "MThd" with a six-byte header timed in ticks a quarter note,
// chunks with printable ASCII names that stay inside the file, at least one track, and
// every track event whole and known. False for anything else (never reads
// outside the bytes given). When true and `playable` is not null, it receives
// the song as the player must be given it: a channel message that leans on
// running status past a meta or system-exclusive event gets its status byte
// written out (the player would read it as more of that event), and the
// header names the number of track chunks the file holds.
bool CheckMidiFile(const uint8_t* data, size_t size, std::string* playable = nullptr);

}  // namespace platform::mci::detail
