// Walks a standard MIDI file's header, chunks and track events. The player
// would fail on the first event that is not whole and known, at once and
// again at every restart, so such a song is refused when it opens.
#include "platform/audio/midi_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::mci::detail {
namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PutU32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) *out += char(v >> shift);
}

// A status byte the file leaves to running status but the player needs
// written out, before the byte at `at`.
struct Restated {
    size_t at;
    uint8_t status;
};

// A variable-length quantity of at most four bytes inside [*at, end).
bool SkipVlq(const uint8_t* s, size_t* at, size_t end, uint32_t* value) {
    *value = 0;
    for (int i = 0; i < 4; ++i) {
        if (*at >= end) return false;
        uint8_t b = s[(*at)++];
        *value = *value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The meta events of a fixed size have it (the player refuses them otherwise).
bool FitsMeta(uint8_t type, uint32_t len) {
    switch (type) {
    case 0x2F: return len == 0;  // end of track
    case 0x51: return len == 3;  // tempo
    case 0x54: return len == 5;  // SMPTE offset
    case 0x58: return len == 4;  // time signature
    case 0x59: return len == 2;  // key signature
    default: return true;
    }
}

// Every event of the track chunk [at, end) is whole and known; the running
// statuses to write out are added to `restated`, the track's tempo changes
// to `tempos` and its length in ticks (up to its end-of-track event, where
// the player stops reading) to *ticks.
// The tick of every event the player will read (up to the end-of-track
// event) goes to `events`; the walk stops, false, as soon as the song holds
// more than kMaxSongEvents.
bool IsWellFormedTrack(const uint8_t* s, size_t at, size_t end, std::vector<Restated>* restated,
                       std::vector<SongTiming::Tempo>* tempos, uint64_t* ticks, std::vector<uint64_t>* events) {
    uint8_t running = 0;   // status of the last channel message
    bool afterSystem = false;  // a meta or system-exclusive event came since
    bool ended = false;    // the end-of-track event has been read
    *ticks = 0;
    while (at < end) {
        uint32_t delta, len;
        if (!SkipVlq(s, &at, end, &delta) || at >= end) return false;
        if (!ended) {
            *ticks += delta;
            events->push_back(*ticks);
            if (events->size() > kMaxSongEvents) return false;
        }
        uint8_t status = s[at];
        if (status == 0xFF) {  // meta event: type, length, data
            if (++at >= end) return false;
            uint8_t type = s[at++];
            if (!SkipVlq(s, &at, end, &len) || len > end - at) return false;
            if (!FitsMeta(type, len)) return false;
            if (type == 0x51 && !ended) tempos->push_back({*ticks, uint32_t(s[at] << 16 | s[at + 1] << 8 | s[at + 2])});
            if (type == 0x2F) ended = true;
            at += len;
            afterSystem = true;
        } else if (status == 0xF0) {  // system exclusive: length, data
            ++at;
            if (!SkipVlq(s, &at, end, &len) || len > end - at) return false;
            at += len;
            afterSystem = true;
        } else if (status >= 0xF0) {
            // No other system message belongs in a file; the player cannot
            // read an escaped (0xF7) packet either.
            return false;
        } else {
            if (status & 0x80) {
                running = status;
                ++at;
            } else if (!running) {
                return false;  // a data byte with no status before it
            } else if (afterSystem) {
                restated->push_back({at, running});
            }
            afterSystem = false;
            size_t data = (running & 0xE0) == 0xC0 ? 1 : 2;  // program change, channel pressure: one
            if (data > end - at) return false;
            at += data;
        }
    }
    return true;
}

// The densest stretch of the song: true when some window of kBurstWindowUs
// holds more than kMaxBurstEvents of the events at `ticks` (sorted here),
// through the tempo changes in tick order.
bool TooDense(std::vector<uint64_t>& ticks, const SongTiming& timing) {
    if (ticks.size() <= kMaxBurstEvents) return false;
    if (!std::is_sorted(ticks.begin(), ticks.end())) std::sort(ticks.begin(), ticks.end());
    // Each event's time in µs, walking the tempo map alongside.
    std::vector<uint64_t> us(ticks.size());
    const uint64_t division = timing.division ? timing.division : 1;
    size_t next = 0;
    uint64_t fromTick = 0, fromUs = 0, tempo = 500000;
    for (size_t i = 0; i < ticks.size(); ++i) {
        while (next < timing.tempos.size() && timing.tempos[next].tick <= ticks[i]) {
            fromUs += (timing.tempos[next].tick - fromTick) * tempo / division;
            fromTick = timing.tempos[next].tick;
            tempo = timing.tempos[next].usPerQuarter ? timing.tempos[next].usPerQuarter : 1;
            ++next;
        }
        us[i] = fromUs + (ticks[i] - fromTick) * tempo / division;
    }
    for (size_t first = 0, last = kMaxBurstEvents; last < us.size(); ++first, ++last)
        if (us[last] - us[first] < kBurstWindowUs) return true;
    return false;
}

bool Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool CheckMidiFile(const uint8_t* s, size_t size, std::string* playable, SongTiming* timing, std::string* why) {
    if (size < 14 || std::memcmp(s, "MThd", 4) != 0) return false;
    // The player reads a header of six bytes only, and no SMPTE time.
    if (U32(s + 4) != 6) return false;
    unsigned format = s[8] << 8 | s[9];
    unsigned division = s[12] << 8 | s[13];
    if (format > 2 || division == 0 || (division & 0x8000)) return false;
    struct Track {
        size_t at;    // the chunk's name
        size_t more;  // status bytes written out inside it
    };
    std::vector<Track> tracks;
    std::vector<Restated> restated;
    std::vector<uint64_t> events;  // the tick of every event, all tracks
    SongTiming time;
    time.division = division;
    size_t at = 14;
    while (at + 8 <= size) {
        uint32_t len = U32(s + at + 4);
        if (len > size - at - 8) return false;
        // A chunk's name is four printable ASCII characters: anything else is
        // damage, and the player loses its way on a name with a control byte.
        for (size_t i = 0; i < 4; ++i)
            if (s[at + i] < 0x20 || s[at + i] > 0x7E) return false;
        if (std::memcmp(s + at, "MTrk", 4) == 0) {
            size_t before = restated.size();
            uint64_t ticks;
            if (!IsWellFormedTrack(s, at + 8, at + 8 + len, &restated, &time.tempos, &ticks, &events))
                return events.size() > kMaxSongEvents ? Refuse(why, kTooManyEventsWhy) : false;
            time.totalTicks = std::max(time.totalTicks, ticks);
            size_t more = restated.size() - before;
            if (more > 0xFFFFFFFFu - len) return false;  // the chunk could not say its new length
            tracks.push_back({at, more});
        }
        at += 8 + size_t(len);
    }
    if (tracks.empty() || tracks.size() > 0xFFFF) return false;
    std::stable_sort(time.tempos.begin(), time.tempos.end(),
                     [](const SongTiming::Tempo& a, const SongTiming::Tempo& b) { return a.tick < b.tick; });
    if (TooDense(events, time)) return Refuse(why, kTooDenseWhy);
    if (timing) *timing = std::move(time);
    if (!playable) return true;

    std::string& out = *playable;
    out.clear();
    out.reserve(size + restated.size());
    out.append(reinterpret_cast<const char*>(s), 10);
    out += char(tracks.size() >> 8);
    out += char(tracks.size());
    size_t from = 12, r = 0;
    for (const Track& t : tracks) {
        if (t.more == 0) continue;
        out.append(reinterpret_cast<const char*>(s) + from, t.at + 4 - from);
        PutU32(&out, U32(s + t.at + 4) + uint32_t(t.more));
        from = t.at + 8;
        for (size_t n = 0; n < t.more; ++n, ++r) {
            out.append(reinterpret_cast<const char*>(s) + from, restated[r].at - from);
            out += char(restated[r].status);
            from = restated[r].at;
        }
    }
    out.append(reinterpret_cast<const char*>(s) + from, size - from);
    return true;
}

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // µs a quarter note before any tempo event

// Walks the tempo segments of a song in order: calls step(fromTick, toTick,
// usPerQuarter, usAtFrom, last) for each, the last one open-ended, until
// step returns true.
template <class Step>
void WalkTempos(const SongTiming& t, Step&& step) {
    uint64_t tick = 0, us = 0;
    uint32_t tempo = kDefaultTempo;
    const uint64_t division = t.division ? t.division : 1;
    for (const SongTiming::Tempo& change : t.tempos) {
        if (step(tick, change.tick, tempo, us, false)) return;
        us += (change.tick - tick) * tempo / division;
        tick = change.tick;
        tempo = change.usPerQuarter ? change.usPerQuarter : 1;
    }
    step(tick, tick, tempo, us, true);
}

}  // namespace

uint64_t TickToUs(const SongTiming& t, uint64_t tick) {
    const uint64_t division = t.division ? t.division : 1;
    uint64_t result = 0;
    WalkTempos(t, [&](uint64_t from, uint64_t to, uint32_t tempo, uint64_t us, bool last) {
        if (!last && tick >= to) return false;
        result = us + (tick - from) * tempo / division;
        return true;
    });
    return result;
}

uint64_t UsToTick(const SongTiming& t, uint64_t at) {
    const uint64_t division = t.division ? t.division : 1;
    uint64_t result = 0;
    WalkTempos(t, [&](uint64_t from, uint64_t to, uint32_t tempo, uint64_t us, bool last) {
        if (!last && at >= us + (to - from) * tempo / division) return false;
        result = from + (at - us) * division / tempo;
        return true;
    });
    return result;
}

}  // namespace platform::mci::detail
