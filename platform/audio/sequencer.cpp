// The command-string interpreter of the sequencer: one song open at a time
// under its alias, its position in ticks and its mode, and the notification of
// a "play … notify". The mixer renders it through the extra-source hook; all
// state here is shared with that thread and changes only under the device lock.
// Without an audio output nothing renders: the song then keeps time on the
// millisecond clock, in silence, and ends when it would have with sound.
#include "platform/sequencer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/midi_check.h"
#include "platform/audio/midi_synth.h"
#include "platform/audio/sequencer_poll.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "platform/system.h"

namespace platform::mci {
namespace {

constexpr LParam kDeviceId = 1;  // the one device, named in notifications
constexpr size_t kMaxSongBytes = 16u << 20;

struct SequencerState {
    bool open;              // a song is open under `alias`
    std::string alias;      // lower case
    std::string song;       // the file's bytes
    bool playing;           // mode: playing (else stopped)
    int position;           // ticks where the next play starts
    bool atEnd;             // stopped at the song's end by the song itself
    bool notifyPending;     // a "play … notify" waits for its end
    bool sourceSet;         // our renderer is hooked into the mixer
    std::string soundFontWhy;  // the last "no SoundFont" reason said on stderr
    detail::SongTiming timing;  // tempo map and length of the open song
    std::atomic<bool> onClock;  // playing with no output: time is kept by the clock
    uint32_t clockStart;    // ms of the clock when the silent stretch began
    int clockFrom;          // tick it began at
};
SequencerState SEQ;
// SEQ.open && SEQ.playing, readable without the lock: the message pump looks
// at it on every call and takes the lock only while a song plays.
std::atomic<bool> PLAYING{false};

void SetPlaying(bool playing) {
    SEQ.playing = playing;
    PLAYING = SEQ.open && playing;
}

struct DeviceGuard {
    DeviceGuard() { audio::LockDevice(); }
    ~DeviceGuard() { audio::UnlockDevice(); }
};

void Notify(WParam code) { PostMessage(MM_MCINOTIFY, code, kDeviceId); }

// A pending notification ends other than by the song's end.
void CancelNotify(WParam code) {
    if (!SEQ.notifyPending) return;
    SEQ.notifyPending = false;
    Notify(code);
}

// The song has played to its end (device lock held).
void Ended() {
    SetPlaying(false);
    SEQ.atEnd = true;
    if (SEQ.notifyPending) {
        SEQ.notifyPending = false;
        Notify(MCI_NOTIFY_SUCCESSFUL);
    }
}

// The tick a song playing on the clock has reached (at most its length).
int ClockTick() {
    const uint64_t from = detail::TickToUs(SEQ.timing, uint64_t(SEQ.clockFrom));
    const uint64_t elapsed = uint64_t(uint32_t(TimeMs() - SEQ.clockStart)) * 1000;
    return int(std::min(detail::UsToTick(SEQ.timing, from + elapsed), SEQ.timing.totalTicks));
}

// Plays from the position on the clock alone.
void StartOnClock() {
    SEQ.onClock = true;
    SEQ.clockStart = TimeMs();
    SEQ.clockFrom = SEQ.position;
}

// An output has come: the synthesizer takes over where the clock has got to.
bool LeaveClock() {
    SEQ.onClock = false;
    SEQ.position = ClockTick();
    return detail::StartPlayer(SEQ.song, SEQ.position, SEQ.timing.totalTicks);
}

// The mixer's call (device lock held): the synthesizer's output is added in.
void Render(int16_t* out, int frames, void*) {
    if (SEQ.open && SEQ.playing && SEQ.onClock && !LeaveClock()) {
        SetPlaying(false);
        CancelNotify(MCI_NOTIFY_ABORTED);
    }
    if (!detail::RenderAdd(out, frames)) return;
    if (!SEQ.open || !SEQ.playing) return;
    Ended();
}

// Stops a playing song where it is (device lock held).
void Halt() {
    if (SEQ.playing) SEQ.position = SEQ.onClock ? ClockTick() : detail::StopPlayer();
    SEQ.onClock = false;
    SetPlaying(false);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits a command into words; a double-quoted word may hold spaces.
uint32_t Tokenize(const char* command, std::vector<std::string>* words) {
    const char* p = command;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string w;
        if (*p == '"') {
            const char* end = std::strchr(p + 1, '"');
            if (!end) return MCIERR_NO_CLOSING_QUOTE;
            w.assign(p + 1, end);
            p = end + 1;
        } else {
            while (*p && *p != ' ' && *p != '\t') w += *p++;
        }
        words->push_back(w);
    }
    return 0;
}

uint32_t Answer(char* answer, size_t size, const char* text) {
    if (!answer || size == 0) return 0;
    int n = std::snprintf(answer, size, "%s", text);
    return static_cast<size_t>(n) >= size ? MCIERR_PARAM_OVERFLOW : 0;
}

uint32_t Open(const std::vector<std::string>& w) {
    if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
    const std::string& element = w[1];
    std::string alias = Lower(element), type = "sequencer";
    for (size_t i = 2; i < w.size(); i += 2) {
        std::string key = Lower(w[i]);
        if (key != "type" && key != "alias") return MCIERR_UNRECOGNIZED_KEYWORD;
        if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
        (key == "type" ? type : alias) = Lower(w[i + 1]);
    }
    if (type != "sequencer") return MCIERR_INVALID_DEVICE_NAME;
    {
        DeviceGuard g;
        if (SEQ.open) return SEQ.alias == alias ? MCIERR_DUPLICATE_ALIAS : MCIERR_DEVICE_OPEN;
    }
    // The song is read here, whole (a regular file, never blocking), and the
    // synthesizer is given the checked bytes, never the path.
    std::string file, song;
    if (std::string fault; !ReadFile(element, &file, kMaxSongBytes, &fault)) {
        ReportFileProblem(element, fault);
        return fault.rfind("out of memory", 0) == 0 ? MCIERR_OUT_OF_MEMORY : MCIERR_FILE_NOT_FOUND;
    }
    detail::SongTiming timing;
    try {
        std::string refused;
        if (!detail::CheckMidiFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &song, &timing,
                                   &refused)) {
            ReportFileProblem(element, refused.empty() ? std::string("not a standard MIDI file the player can read")
                                                       : "refused: " + refused);
            return MCIERR_INVALID_FILE;
        }
    } catch (const std::bad_alloc&) {
        ReportFileProblem(element, "out of memory");
        return MCIERR_OUT_OF_MEMORY;
    }

    // Without an output the synthesizer still loads (so a missing SoundFont
    // shows now, as it would with sound), though the song plays on the clock.
    int rate = audio::OutputRate();
    std::string why;
    if (!detail::PrepareSynth(rate > 0 ? rate : 44100, &why)) {
        if (why != SEQ.soundFontWhy) std::fprintf(stderr, "ox: MIDI music is silent: %s\n", why.c_str());
        SEQ.soundFontWhy = why;
        return MCIERR_SEQ_NOMIDIPRESENT;
    }
    SEQ.soundFontWhy.clear();
    if (!SEQ.sourceSet) {
        audio::SetExtraSource(Render, nullptr);
        SEQ.sourceSet = true;
    }
    DeviceGuard g;
    SEQ.open = true;
    SEQ.alias = alias;
    SEQ.song = std::move(song);
    SEQ.timing = std::move(timing);
    SEQ.onClock = false;
    SetPlaying(false);
    SEQ.position = 0;
    SEQ.atEnd = false;
    SEQ.notifyPending = false;
    return 0;
}

// Commands on the open device (device lock held by the caller).
uint32_t Play(const std::vector<std::string>& w) {
    bool notify = false;
    for (size_t i = 2; i < w.size(); ++i) {
        std::string k = Lower(w[i]);
        if (k == "notify") notify = true;
        else if (k != "wait") return MCIERR_UNRECOGNIZED_KEYWORD;  // "wait" would block: never sent, ignored
    }
    CancelNotify(MCI_NOTIFY_SUPERSEDED);
    if (SEQ.atEnd) {
        // Nothing is left to play: done at once.
        if (notify) Notify(MCI_NOTIFY_SUCCESSFUL);
        return 0;
    }
    if (!SEQ.playing) {
        if (audio::OutputRate() == 0) StartOnClock();
        else if (!detail::StartPlayer(SEQ.song, SEQ.position, SEQ.timing.totalTicks)) return MCIERR_INVALID_FILE;
        SetPlaying(true);
    }
    SEQ.notifyPending = notify;
    return 0;
}

uint32_t Seek(const std::vector<std::string>& w) {
    if (w.size() != 4 || Lower(w[2]) != "to") return MCIERR_MISSING_PARAMETER;
    if (Lower(w[3]) != "start") return MCIERR_UNSUPPORTED_FUNCTION;
    CancelNotify(MCI_NOTIFY_ABORTED);
    Halt();
    SEQ.position = 0;
    SEQ.atEnd = false;
    return 0;
}

uint32_t Status(const std::vector<std::string>& w, char* answer, size_t size) {
    if (w.size() != 3) return MCIERR_MISSING_PARAMETER;
    if (Lower(w[2]) != "mode") return MCIERR_UNSUPPORTED_FUNCTION;
    const char* mode = SEQ.playing ? "playing" : "stopped";
    return Answer(answer, size, mode);
}

}  // namespace

uint32_t SendString(const char* command, char* answer, size_t answerSize) {
    if (answer && answerSize) answer[0] = 0;
    if (!command) return MCIERR_MISSING_COMMAND_STRING;
    std::vector<std::string> w;
    if (uint32_t rc = Tokenize(command, &w)) return rc;
    if (w.empty()) return MCIERR_MISSING_COMMAND_STRING;
    std::string verb = Lower(w[0]);
    if (verb == "open") return Open(w);
    if (verb != "play" && verb != "seek" && verb != "stop" && verb != "close" && verb != "status")
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (w.size() < 2) return MCIERR_MISSING_PARAMETER;

    DeviceGuard g;
    if (!SEQ.open || Lower(w[1]) != SEQ.alias) return MCIERR_INVALID_DEVICE_NAME;
    if (verb == "play") return Play(w);
    if (verb == "seek") return Seek(w);
    if (verb == "status") return Status(w, answer, answerSize);
    if (w.size() > 2) return MCIERR_UNRECOGNIZED_KEYWORD;
    CancelNotify(MCI_NOTIFY_ABORTED);
    Halt();
    if (verb == "close") {
        SEQ.open = false;
        SEQ.alias.clear();
        SEQ.song.clear();
        SEQ.position = 0;
        SEQ.atEnd = false;
    }
    return 0;
}

namespace detail {

bool SongOnClock() { return PLAYING && SEQ.onClock; }

void PollSong() {
    if (!PLAYING) return;
    DeviceGuard g;
    if (!SEQ.open || !SEQ.playing) return;
    if (!SEQ.onClock) {
        // The output went away under a song that had sound: the clock
        // carries it on from where the synthesizer left it.
        if (audio::OutputRate() != 0) return;
        SEQ.position = detail::StopPlayer();
        StartOnClock();
    }
    if (uint64_t(ClockTick()) >= SEQ.timing.totalTicks) {
        SEQ.onClock = false;
        SEQ.position = int(SEQ.timing.totalTicks);
        Ended();
    }
}

}  // namespace detail

}  // namespace platform::mci
