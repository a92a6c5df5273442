// The Windows build's synthesizer: FluidSynth is not built for Windows (its
// Debian source cannot be fetched here; the README's "On Windows" section
// says what failed), so a song's channel messages go to Windows' MIDI output. They are sent as the
// mixer's sample clock reaches their times, so the song keeps time with the
// output as the desktop's synthesizer does; the mix itself gets no samples.
#include <algorithm>
#include <cstdio>

#include "platform/audio/midi_check.h"
#include "platform/audio/midi_mix.h"
#include "platform/audio/midi_synth.h"
#include "platform/windows/midi_out.h"

namespace platform::mci::detail {
namespace {

struct Event {
    uint64_t tick;
    uint32_t message;  // status | data1 << 8 | data2 << 16
};

struct PlayerState {
    const windows::MidiOut* out = &windows::MAPPER_OUT;
    bool open = false;       // the output is open
    int rate = 44100;        // Hz of the mixer's clock
    bool playing = false;
    SongTiming timing;
    std::vector<Event> events;  // every track's, in tick order
    size_t next = 0;            // the first event not yet sent
    uint64_t frames = 0;        // frames rendered since the song's start
};
PlayerState PLAYER;

uint32_t VarLen(const std::string& s, size_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && *at < s.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(s[(*at)++]);
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
    }
    return v;
}

uint32_t Be32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
           static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// The channel messages of a checked file (every event whole), merged from
// all tracks in tick order; a track's own order is kept at equal ticks.
std::vector<Event> ChannelEvents(const std::string& song) {
    std::vector<Event> events;
    for (size_t at = 14; at + 8 <= song.size();) {
        const uint32_t length = Be32(song, at + 4);
        const bool track = song.compare(at, 4, "MTrk") == 0;
        size_t p = at + 8;
        const size_t end = std::min(song.size(), p + length);
        at = end;
        if (!track) continue;
        uint64_t tick = 0;
        uint8_t status = 0;
        while (p < end) {
            tick += VarLen(song, &p);
            if (p >= end) break;
            uint8_t b = static_cast<uint8_t>(song[p]);
            if (b == 0xFF) {  // meta: type, length, data
                p += 2;
                p += VarLen(song, &p);
                continue;
            }
            if (b == 0xF0 || b == 0xF7) {  // system exclusive: not sent
                ++p;
                p += VarLen(song, &p);
                continue;
            }
            if (b & 0x80) {
                status = b;
                ++p;
            }
            const int data = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (p + data > end) break;
            uint32_t message = status | static_cast<uint32_t>(static_cast<uint8_t>(song[p])) << 8;
            if (data == 2) message |= static_cast<uint32_t>(static_cast<uint8_t>(song[p + 1])) << 16;
            p += data;
            events.push_back({tick, message});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    return events;
}

// Every note off and the pedals up, on all sixteen channels.
void ReleaseAll() {
    for (uint32_t ch = 0; ch < 16; ++ch) {
        PLAYER.out->send(0xB0 | ch | 64u << 8);   // sustain off
        PLAYER.out->send(0xB0 | ch | 123u << 8);  // all notes off
    }
}

uint64_t TickAtFrames(uint64_t frames) {
    return UsToTick(PLAYER.timing, frames * 1000000 / static_cast<uint64_t>(PLAYER.rate));
}

}  // namespace

// No SoundFont is looked for: the MIDI device has its own sounds.
std::vector<std::string> BuiltInSoundFonts() { return {}; }

bool PrepareSynth(int rate, std::string* why) {
    PLAYER.rate = rate > 0 ? rate : 44100;
    if (!PLAYER.open) PLAYER.open = PLAYER.out->open(why);
    return PLAYER.open;
}

bool HasSynth() { return PLAYER.open; }

bool StartPlayer(const std::string& song, int fromTick, uint64_t songTicks) {
    if (!PLAYER.open) return false;
    SongTiming timing;
    if (!CheckMidiFile(reinterpret_cast<const uint8_t*>(song.data()), song.size(), nullptr, &timing)) return false;
    if (songTicks > 0) timing.totalTicks = songTicks;
    PLAYER.timing = timing;
    PLAYER.events = ChannelEvents(song);
    const uint64_t from = fromTick > 0 ? static_cast<uint64_t>(fromTick) : 0;
    PLAYER.frames = TickToUs(timing, from) * static_cast<uint64_t>(PLAYER.rate) / 1000000;
    // Resuming: the instruments, controllers and bends set before the
    // position are sent again; the notes before it are not.
    PLAYER.next = 0;
    while (PLAYER.next < PLAYER.events.size() && PLAYER.events[PLAYER.next].tick < from) {
        const uint32_t m = PLAYER.events[PLAYER.next++].message;
        if ((m & 0xE0) != 0x80) PLAYER.out->send(m);
    }
    PLAYER.playing = true;
    return true;
}

int StopPlayer() {
    if (!PLAYER.playing) return 0;
    PLAYER.playing = false;
    ReleaseAll();
    return static_cast<int>(TickAtFrames(PLAYER.frames));
}

bool RenderAdd(int16_t*, int frames) {
    if (!PLAYER.playing || frames <= 0) return false;
    PLAYER.frames += static_cast<uint64_t>(frames);
    const uint64_t now = TickAtFrames(PLAYER.frames);
    while (PLAYER.next < PLAYER.events.size() && PLAYER.events[PLAYER.next].tick <= now)
        PLAYER.out->send(PLAYER.events[PLAYER.next++].message);
    if (now < PLAYER.timing.totalTicks) return false;
    PLAYER.playing = false;
    ReleaseAll();
    return true;
}

int TotalTicks() { return static_cast<int>(PLAYER.timing.totalTicks); }

}  // namespace platform::mci::detail

namespace platform::windows {

void SetMidiOutForTest(const MidiOut* out) {
    if (mci::detail::PLAYER.open) mci::detail::PLAYER.out->close();
    mci::detail::PLAYER = {};
    mci::detail::PLAYER.out = out ? out : &MAPPER_OUT;
}

}  // namespace platform::windows
