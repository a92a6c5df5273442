// The sound module's state: the device flag, reload mode and the table of 70
// sound objects with their mix buffers. Only the sound module writes it.
#pragma once
#include <cstdint>

#include "platform/audio.h"
#include "platform/wave.h"

namespace oxSound {

constexpr int kObjectCount = 70;
constexpr int kMaxMix = 10;
constexpr int kNameLength = 30;  // characters of a name, without the NUL

struct SoundMix {
    platform::audio::Buffer buffer;  // 0 = none
    int volume;                      // hundredths of a dB, -10000..0
    uint32_t frequency;              // Hz, 100..100000 (0 before the first load)
    int pan;                         // hundredths of a dB, -10000..10000
    uint32_t savedPosition;          // bytes, where Pause resumes
};

// Echo progress of an object (driven by the echo functions).
struct EchoState {
    float elapsed;     // ms since the last echo
    int playKind;      // 0 one-shot, 1 looping
    float panPosition; // dB
    int panDirection;  // +1 or -1
};

// Streaming record of an object (file offsets and ring-buffer offsets in
// bytes). The data fields count the entry's bytes as stored; the ring ones
// count what the ring plays, which differs when wide or float samples are
// converted to 16 bits piece by piece.
struct StreamRecord {
    uint32_t startOffset;   // file offset of the first sample byte
    uint32_t loopOffset;    // file offset a looping stream resumes from
    uint32_t filePosition;  // file offset of the next read
    uint32_t dataSize;      // bytes of the entry (whole frames when converted); non-zero marks a streamed object
    uint32_t consumed;      // data bytes read so far
    uint32_t boundary;      // buffer offset of the latest piece
    uint32_t writePosition; // buffer offset of the next piece
    uint32_t halfSize;      // two seconds of data
    uint32_t bufferSize;    // four seconds of data
    uint32_t wrapMark;      // play cursor at the last wrapping write, or 0xFFFFFFFF
    uint32_t lastCursor;    // play cursor at the last refill
    uint8_t tailCountdown;  // 0 while data flows, 2 then 1 after a one-shot's end
    uint32_t pieceBytes;    // data bytes of a full piece: those that fill halfSize of the ring
    uint16_t frameBytes;    // data bytes of a frame (block align as stored)
    uint8_t silence;        // byte of a silent sample in the ring: 0x80 for 8-bit, else 0
    platform::wave::Conversion conversion;  // how the stored samples become the ring's
    char packPath[259];     // pack file at load time (streamed and pack objects), NUL-terminated
};

struct SoundObject {
    int inUse;                     // 1 while the slot holds a loaded object
    int mixCount;                  // mix buffers, 0-10
    int currentMix;                // mix the next in-turn play uses
    uint32_t dataRate;             // Hz, the data's own rate
    char name[kNameLength + 1];    // file, resource or pack entry name
    int echoCounter;               // -1 not allowed, 0 idle, 1.. next echo
    int packFlag;                  // 1 when loaded from a sound pack
    int loopFlag;                  // 1 after a looping play
    EchoState echo;
    StreamRecord stream;
    SoundMix mixes[kMaxMix];
};

struct SoundState {
    int on;                        // 1 while the device exists
    int reloadMode;                // 1 while Restore/SelectFormat reloads
    int reloadSlot;                // the slot being reloaded
    char packPath[256];            // the current sound pack path
    SoundObject objects[kObjectCount];
};

extern SoundState SOUND;

}  // namespace oxSound
