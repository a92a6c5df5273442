// The sequencer's check of a standard MIDI file before the player gets it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
//
// When `timing` is not null it receives the song's timing as the player
// keeps it (SongTiming below).
//
// The player reads the whole song on the audio thread when it starts, frees it
// under the device lock when it stops, and takes every event that falls into
// one output block at once: a song of more than kMaxSongEvents events, or with
// more than kMaxBurstEvents within kBurstWindowUs of song time, would hold the
// audio thread (and every game call waiting on it) far longer than a frame,
// so it is refused too; `why` (may be null) then receives the reason, one of
// the two texts below.
constexpr size_t kMaxSongEvents = 100000;
constexpr size_t kMaxBurstEvents = 1000;
constexpr uint64_t kBurstWindowUs = 10000;
inline constexpr const char* kTooManyEventsWhy = "more than 100000 events in the song";
inline constexpr const char* kTooDenseWhy = "more than 1000 events within 10 ms of the song";
struct SongTiming;
bool CheckMidiFile(const uint8_t* data, size_t size, std::string* playable = nullptr, SongTiming* timing = nullptr,
                   std::string* why = nullptr);

// The timing of a song: its ticks a quarter note, its tempo changes in tick
// order (from every track; 500,000 µs a quarter note until the first) and
// its length, the ticks of its longest track up to that track's end.
struct SongTiming {
    struct Tempo {
        uint64_t tick;
        uint32_t usPerQuarter;
    };
    uint32_t division = 480;     // ticks a quarter note
    std::vector<Tempo> tempos;  // sorted by tick
    uint64_t totalTicks = 0;
};
// Microseconds from the song's start to `tick`, through the tempo changes.
uint64_t TickToUs(const SongTiming& timing, uint64_t tick);
// The tick reached `us` microseconds after the song's start (the inverse).
uint64_t UsToTick(const SongTiming& timing, uint64_t us);

}  // namespace platform::mci::detail
