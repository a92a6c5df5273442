// Streamed playback of long pack entries: a ring of four seconds kept filled
// two seconds ahead of the play cursor from the pack file, looping from a
// chosen offset of the data or ending after it with a silent piece.
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "engine/sound/sound_messages.h"
#include "engine/sound/sound_pack.h"
#include "engine/system/system.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/system.h"

namespace oxSound {
namespace {

namespace audio = platform::audio;
namespace wave = platform::wave;

constexpr uint32_t kNoMark = 0xFFFFFFFF;  // no wrapping write since the last boundary
constexpr uint32_t kMinSeconds = 5;       // shorter entries load whole

int StreamError(const char* message, int32_t code = 0) {
    oxSystem::Error(messages::kLoadStream, message, code);
    return -1;
}

enum class Piece { kRead, kNoFile, kNoSeek };

// n bytes of the pack file at `path` from `offset`; bytes the file no longer
// holds (it changed since the load) read as silence rather than as whatever
// follows. The file is closed before returning.
Piece ReadPiece(const char* path, uint32_t offset, uint32_t n, std::vector<uint8_t>* out) {
    std::string why;
    FILE* f = platform::OpenForReading(path, nullptr, &why);
    if (!f) {
        ReportPack(path, why);
        return Piece::kNoFile;
    }
    if (fseeko(f, off_t(offset), SEEK_SET) != 0) {
        std::fclose(f);
        ReportPack(path, "cannot seek to byte " + std::to_string(offset));
        return Piece::kNoSeek;
    }
    try {
        out->assign(n, 0);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        ReportPack(path, "out of memory (" + std::to_string(n) + " bytes for a piece of the stream)");
        return Piece::kNoSeek;
    }
    const size_t got = std::fread(out->data(), 1, n, f);
    (void)got;
    std::fclose(f);
    return Piece::kRead;
}

// Writes n bytes at `offset` of the ring (wrapping to its start): the piece
// read, or zero bytes when `silent`.
void WriteRing(audio::Buffer b, uint32_t offset, uint32_t n, const uint8_t* data, bool silent) {
    void *p1, *p2;
    uint32_t n1, n2;
    if (audio::Lock(b, offset, n, &p1, &n1, &p2, &n2) != audio::kOk) return;
    if (silent) {
        std::memset(p1, 0, n1);
        if (p2) std::memset(p2, 0, n2);
    } else {
        std::memcpy(p1, data, n1);
        if (p2) std::memcpy(p2, data + n1, n2);
    }
    audio::Unlock(b, p1, n1, p2, n2);
}

// The rewind shared by a load and a reset: the first half of the ring holds
// the data's first two seconds, the next piece goes to the second half.
void Rewind(StreamRecord& s) {
    s.boundary = 0;
    s.writePosition = s.halfSize;
    s.filePosition = s.startOffset + s.halfSize;
    s.consumed = s.halfSize;
    s.wrapMark = kNoMark;
    s.lastCursor = 0;
    s.tailCountdown = 0;
}

// Whether the play cursor p has left the region that the last refill left
// ahead of it.
bool RefillDue(const StreamRecord& s, uint32_t p) {
    if (s.wrapMark == kNoMark) return !(s.lastCursor <= p && p < s.boundary);
    if (s.boundary < s.wrapMark) return s.boundary <= p && p < s.wrapMark;
    return p >= s.boundary;
}

// One refill of a playing streamed object. Returns 1, or 0 after an error box.
int Refill(int obj, SoundObject& o, uint32_t p) {
    StreamRecord& s = o.stream;
    s.lastCursor = p;
    if (s.tailCountdown > 0 && --s.tailCountdown == 0) {
        Stop(obj, -1);
        return 1;
    }
    // The last two pieces share the remaining tail. (Pieces need not be whole
    // frames: they lie end to end in the ring, so the bytes stay in order.)
    uint32_t n = s.halfSize;
    if (uint64_t(s.consumed) + s.halfSize > s.dataSize) {
        n = s.dataSize - s.consumed;
    } else if (s.dataSize - (s.consumed + s.halfSize) < s.halfSize) {
        n = (s.dataSize - s.consumed) / 2;
    }
    std::vector<uint8_t> piece;
    switch (ReadPiece(s.packPath, s.filePosition, n, &piece)) {
        case Piece::kNoFile: return oxSystem::Error(messages::kStreaming, messages::kNoPack);
        case Piece::kNoSeek: return oxSystem::Error(messages::kStreaming, messages::kCannotStream);
        case Piece::kRead: break;
    }
    s.filePosition += n;
    s.consumed += n;
    if (s.consumed >= s.dataSize) {
        s.filePosition = s.loopOffset;
        s.consumed = s.loopOffset - s.startOffset;
        // Only the first end starts the countdown: a tail read from the loop
        // offset must stay silent however short it is.
        if (o.loopFlag == 0 && s.tailCountdown == 0) s.tailCountdown = 2;
    }
    WriteRing(o.mixes[0].buffer, s.writePosition, n, piece.data(), s.tailCountdown == 1);
    s.wrapMark = s.writePosition < s.boundary ? p : kNoMark;
    s.boundary = s.writePosition;
    if (s.boundary > s.bufferSize) s.boundary -= s.bufferSize;
    s.writePosition += n;
    if (s.writePosition >= s.bufferSize) s.writePosition -= s.bufferSize;
    return 1;
}

int Load(const char* name, int loop) {
    if (!name) name = "";
    const int slot = TakeSlot();
    if (!SOUND.reloadMode) {
        if (slot < 0) return StreamError(messages::kTooManyObjects);
        if (std::strlen(name) > size_t(kNameLength)) return StreamError(messages::kFileNameTooLong);
    }

    char packPath[sizeof(StreamRecord::packPath)] = {};
    std::memcpy(packPath, SOUND.packPath, sizeof SOUND.packPath);
    wave::WaveData w;
    pack::Entry e;
    uint32_t half = 0;
    {
        pack::File file(platform::HostPath(packPath));
        if (!file.ok()) {
            ReportPack(packPath, file.why());
            return StreamError(messages::kNoPack);
        }
        const std::string stored = platform::sjis::Upper(name);
        pack::Damage damage;
        if (!pack::Find(file.source(), stored, &e, &damage)) {
            ReportPack(packPath, pack::NotFound(stored, damage));
            return StreamError(messages::kNoWaveFile);
        }
        if (!pack::ReadFormat(file.source(), e, &w.record, &w.format)) {
            ReportPack(packPath, "entry " + stored + ": cannot be read");
            return StreamError(messages::kNoWaveFile);
        }
        const audio::WaveFormat& f = w.format;
        // Neither the length in seconds nor the ring can be worked out.
        if (f.avgBytesPerSec == 0) {
            ReportPack(packPath, "entry " + stored + ": unsupported WAVE form (0 bytes a second)");
            return StreamError(messages::kCannotStream);
        }
        if (e.dataSize / f.avgBytesPerSec < kMinSeconds) {
            // File closed first: LoadPack opens it again (and refuses what no
            // buffer can play, as for any pack entry).
        } else {
            // No buffer plays frames of no bytes.
            if (f.blockAlign == 0) {
                ReportPack(packPath, "entry " + stored + ": " + BufferFault(audio::kErrBadFormat, f, 0));
                return StreamError(messages::kNoBuffer, audio::kErrBadFormat);
            }
            // The record keeps 32-bit file offsets.
            if (e.dataOffset + e.dataSize > 0xFFFFFFFFull) {
                ReportPack(packPath, "entry " + stored + ": too large (it ends past byte 4294967295 of the pack)");
                return StreamError(messages::kCannotStream);
            }
            const uint64_t two = uint64_t(f.avgBytesPerSec) * 2;
            if (two * 2 > audio::kMaxBufferBytes) {
                ReportPack(packPath, "entry " + stored + ": " + BufferFault(audio::kErrInvalidParam, f, two * 2));
                return StreamError(messages::kNoBuffer, audio::kErrInvalidParam);
            }
            half = uint32_t(two - two % f.blockAlign);
            w.samples.resize(half);
            if (!wave::ReadAt(file.source(), e.dataOffset, w.samples.data(), half)) {
                ReportPack(packPath, "entry " + stored + ": cannot be read");
                return StreamError(messages::kNoWaveFile);
            }
        }
    }
    if (half == 0) return LoadPack(name, 1);

    SoundObject& o = SOUND.objects[slot];
    o.mixCount = 1;
    o.echoCounter = -1;
    if (!SOUND.reloadMode) o.currentMix = 0;
    const int32_t hr = MakeFilledBuffer(w.format, half * 2, w.samples.data(), half, &o.mixes[0].buffer);
    if (hr != audio::kOk) {
        ReportPack(packPath, "entry " + platform::sjis::Upper(name) + ": " + BufferFault(hr, w.format, half * 2));
        return StreamError(messages::kNoBuffer, hr);
    }
    SetUpMix(o, o.mixes[0]);

    StreamRecord& s = o.stream;
    std::memcpy(s.packPath, packPath, sizeof packPath);
    s.dataSize = e.dataSize;
    s.halfSize = half;
    s.bufferSize = half * 2;
    s.startOffset = uint32_t(e.dataOffset);
    // A loop point inside a frame or outside the data would play shifted or
    // foreign bytes: it goes to the frame's start, and past the end to the start.
    uint32_t from = uint32_t(loop);
    if (from >= e.dataSize) from = 0;
    from -= from % w.format.blockAlign;
    s.loopOffset = s.startOffset + from;
    Rewind(s);
    o.inUse = 1;
    o.packFlag = 1;
    if (!SOUND.reloadMode) std::memcpy(o.name, name, std::strlen(name) + 1);  // at most 30 bytes, checked above
    return slot;
}

}  // namespace

int LoadStream(const char* name, int loop) {
    if (!SOUND.on) return -1;
    if (!name) name = "";
    try {
        return Load(name, loop);
    } catch (const std::bad_alloc&) {
        ReportPack(SOUND.packPath, "entry " + platform::sjis::Upper(name) + ": out of memory");
        return StreamError(messages::kNoWaveFile);
    }
}

int ResetStream(int obj) {
    SoundObject* used = UsedObject(obj);
    if (!used || used->stream.dataSize == 0 || !used->mixes[0].buffer) return 0;
    SoundObject& o = *used;
    StreamRecord& s = o.stream;
    std::vector<uint8_t> piece;
    switch (ReadPiece(s.packPath, s.startOffset, s.halfSize, &piece)) {
        case Piece::kNoFile: return oxSystem::Error(messages::kResetStream, messages::kNoPack);
        case Piece::kNoSeek: return oxSystem::Error(messages::kResetStream, messages::kCannotStream);
        case Piece::kRead: break;
    }
    Rewind(s);
    WriteRing(o.mixes[0].buffer, 0, s.halfSize, piece.data(), false);
    return 1;
}

int Streaming() {
    if (!SOUND.on) return 0;
    for (int i = 0; i < kObjectCount; ++i) {
        SoundObject& o = SOUND.objects[i];
        if (!o.inUse || o.stream.dataSize == 0 || !o.mixes[0].buffer) continue;
        uint32_t status = 0, p = 0;
        audio::GetStatus(o.mixes[0].buffer, &status);
        if (!(status & audio::kStatusPlaying)) continue;
        audio::GetCurrentPosition(o.mixes[0].buffer, &p);
        if (!RefillDue(o.stream, p)) continue;
        if (!Refill(i, o, p)) return 0;
    }
    return 1;
}

}  // namespace oxSound
