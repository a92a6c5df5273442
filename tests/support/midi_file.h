// Standard MIDI files made by the tests themselves: a format-0 file with one
// tempo, one instrument and a list of notes, so every test knows exactly how
// many ticks and seconds its song lasts.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace miditest {

struct Note {
    uint32_t start, length;  // ticks
    int key;                 // 60 = middle C
};

inline void Vlq(std::string& s, uint32_t v) {
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(v & 0x7F);
    while (v >>= 7) bytes[n++] = static_cast<char>(0x80 | (v & 0x7F));
    while (n) s += bytes[--n];
}

// A song of `notes` at 480 ticks a quarter note and `usPerQuarter` (500000 =
// 120 beats a minute: 960 ticks a second). With holdLast the last note is
// never released: the song ends on its end-of-track event with it held.
// `setup` holds raw channel events sent at tick 0, after the tempo and the
// piano (a program change or a controller, say).
inline std::string MakeSong(const std::vector<Note>& notes, bool holdLast = false, uint32_t usPerQuarter = 500000,
                            const std::vector<std::string>& setup = {}) {
    struct Ev {
        uint32_t tick;
        int order;  // note-offs before note-ons at the same tick
        std::string bytes;
    };
    std::vector<Ev> evs;
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        evs.push_back({n.start, 1, std::string{'\x90', char(n.key), '\x64'}});
        if (!(holdLast && i + 1 == notes.size()))
            evs.push_back({n.start + n.length, 0, std::string{'\x80', char(n.key), '\x00'}});
    }
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    uint32_t endTick = 0;
    for (const Note& n : notes) endTick = std::max(endTick, n.start + n.length);

    std::string track;
    Vlq(track, 0);
    track += std::string{'\xFF', '\x51', '\x03', char(usPerQuarter >> 16), char(usPerQuarter >> 8), char(usPerQuarter)};
    Vlq(track, 0);
    track += std::string{'\xC0', '\x00'};  // piano
    for (const std::string& e : setup) {
        Vlq(track, 0);
        track += e;
    }
    uint32_t now = 0;
    for (const Ev& e : evs) {
        Vlq(track, e.tick - now);
        now = e.tick;
        track += e.bytes;
    }
    Vlq(track, endTick - now);
    track += std::string{'\xFF', '\x2F', '\x00'};

    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string file = "MThd" + be32(6) + std::string{0, 0, 0, 1, char(480 >> 8), char(480 & 0xFF)};
    file += "MTrk" + be32(static_cast<uint32_t>(track.size())) + track;
    return file;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace miditest
