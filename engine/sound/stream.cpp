// Streamed playback of long pack entries: a ring of four seconds kept filled
// two seconds ahead of the play cursor from the pack file, looping from a
// chosen offset of the data or ending after it with a silent piece.
#include <sys/types.h>

#include <algorithm>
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

bool Converts(const wave::Conversion& c) {
    return c.kind == wave::Conversion::WidePcm || c.kind == wave::Conversion::Float;
}

// Data bytes that play as `played` bytes of the ring.
uint32_t StoredFor(const StreamRecord& s, uint32_t played) {
    if (!Converts(s.conversion)) return played;
    return uint32_t(uint64_t(played) / s.conversion.outBytes * s.conversion.inBytes);
}

// Appends to *out the ring bytes of the n data bytes at file offset `at`:
// converted when the entry is, and bytes the file no longer holds (it changed
// since the load) as silence rather than as whatever follows. False (told on
// stderr) when the offset cannot be reached or the piece finds no memory.
bool AppendPiece(FILE* f, const StreamRecord& s, uint32_t at, uint32_t n, std::vector<uint8_t>* out) {
    if (fseeko(f, off_t(at), SEEK_SET) != 0) {
        ReportPack(s.packPath, "cannot seek to byte " + std::to_string(at));
        return false;
    }
    const size_t from = out->size();
    try {
        out->resize(from + n, s.silence);
    } catch (const std::bad_alloc&) {
        ReportPack(s.packPath, "out of memory (" + std::to_string(n) + " bytes for a piece of the stream)");
        return false;
    }
    const size_t got = std::fread(out->data() + from, 1, n, f);
    (void)got;
    uint8_t* p = out->data() + from;
    out->resize(from + wave::ConvertSamples(s.conversion, p, n, p));
    return true;
}

// n data bytes further on; at the end of the data, back to the loop offset.
// True when the end was reached.
bool Advance(StreamRecord& s, uint32_t n) {
    s.filePosition += n;
    s.consumed += n;
    if (s.consumed < s.dataSize) return false;
    s.filePosition = s.loopOffset;
    s.consumed = s.loopOffset - s.startOffset;
    return true;
}

// Fills a piece that reached the end of the data up to a full half of the
// ring from the loop offset on, the loop repeated as often as it takes: a
// short piece there would leave the ring to play what it held before. A loop
// shorter than the rest is read once and repeated in memory.
void FillFromLoop(FILE* f, StreamRecord& s, std::vector<uint8_t>* piece) {
    if (piece->size() >= s.halfSize) return;
    const uint32_t need = StoredFor(s, s.halfSize - uint32_t(piece->size()));
    const uint32_t loop = s.dataSize - (s.loopOffset - s.startOffset);
    if (loop == 0 || need == 0) return;
    if (need <= loop) {
        if (!AppendPiece(f, s, s.filePosition, need, piece)) piece->resize(s.halfSize, s.silence);
        Advance(s, need);
        return;
    }
    std::vector<uint8_t> once;
    if (!AppendPiece(f, s, s.loopOffset, loop, &once)) once.assign(wave::ConvertedSize(s.conversion, loop), s.silence);
    for (uint32_t i = 0; i < need / loop; ++i) piece->insert(piece->end(), once.begin(), once.end());
    const uint32_t rest = need % loop;
    const size_t restPlayed = std::min(once.size(), wave::ConvertedSize(s.conversion, rest));
    piece->insert(piece->end(), once.begin(), once.begin() + std::ptrdiff_t(restPlayed));
    Advance(s, rest);
}

// The n data bytes from file offset `offset` of the record's pack as ring
// bytes; false (nothing read) when the file cannot be opened (*noFile) or the
// offset reached. The file is closed before returning.
bool ReadPiece(const StreamRecord& s, uint32_t offset, uint32_t n, std::vector<uint8_t>* out, bool* noFile) {
    std::string why;
    FILE* f = platform::OpenForReading(s.packPath, nullptr, &why);
    *noFile = !f;
    if (!f) {
        ReportPack(s.packPath, why);
        return false;
    }
    out->clear();
    const bool read = AppendPiece(f, s, offset, n, out);
    std::fclose(f);
    return read;
}

// Writes n bytes at `offset` of the ring (wrapping to its start): the piece
// read, or silence when `silent`.
void WriteRing(audio::Buffer b, uint32_t offset, uint32_t n, const uint8_t* data, bool silent, uint8_t silence) {
    void *p1, *p2;
    uint32_t n1, n2;
    if (audio::Lock(b, offset, n, &p1, &n1, &p2, &n2) != audio::kOk) return;
    if (silent) {
        std::memset(p1, silence, n1);
        if (p2) std::memset(p2, silence, n2);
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
    s.filePosition = s.startOffset + s.pieceBytes;
    s.consumed = s.pieceBytes;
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
    // frames: they lie end to end in the ring, so the bytes stay in order.
    // Converted ones are, so that every read starts on a sample.)
    const uint32_t half = s.pieceBytes;
    uint32_t n = half;
    if (uint64_t(s.consumed) + half > s.dataSize) {
        n = s.dataSize - s.consumed;
    } else if (s.dataSize - (s.consumed + half) < half) {
        n = (s.dataSize - s.consumed) / 2;
        if (Converts(s.conversion)) n -= n % s.frameBytes;
    }
    FILE* f = platform::OpenFile(s.packPath, "rb");
    if (!f) return oxSystem::Error(messages::kStreaming, messages::kNoPack);
    std::vector<uint8_t> piece;
    piece.reserve(s.halfSize);
    if (!AppendPiece(f, s, s.filePosition, n, &piece)) {
        std::fclose(f);
        return oxSystem::Error(messages::kStreaming, messages::kCannotStream);
    }
    if (Advance(s, n)) {
        // Only the first end starts the countdown, and that piece is the
        // data's last; every other piece that reaches the end goes on from
        // the loop offset (silenced anyway once the countdown runs).
        if (o.loopFlag == 0 && s.tailCountdown == 0) s.tailCountdown = 2;
        else FillFromLoop(f, s, &piece);
    }
    std::fclose(f);
    const uint32_t bytes = uint32_t(piece.size());
    WriteRing(o.mixes[0].buffer, s.writePosition, bytes, piece.data(), s.tailCountdown == 1, s.silence);
    s.wrapMark = s.writePosition < s.boundary ? p : kNoMark;
    s.boundary = s.writePosition;
    if (s.boundary > s.bufferSize) s.boundary -= s.bufferSize;
    s.writePosition += bytes;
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
    wave::WaveData w, ring;  // the entry's format as stored, and as the ring plays it
    wave::Conversion conversion{};
    pack::Entry e;
    uint32_t half = 0, piece = 0, dataSize = 0;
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
            // Wide and float samples are converted piece by piece: the ring
            // holds 16-bit PCM, and a full piece is the stored frames that
            // fill two seconds of it. A stray partial frame at the end of the
            // data is never played.
            conversion = wave::ConversionOf(w.record);
            ring.record = w.record;
            ring.format = w.format;
            wave::ToPlayable(&ring);
            const audio::WaveFormat& r = ring.format;
            if (r.blockAlign == 0) {
                ReportPack(packPath, "entry " + stored + ": " + BufferFault(audio::kErrBadFormat, r, 0));
                return StreamError(messages::kNoBuffer, audio::kErrBadFormat);
            }
            const uint64_t two = uint64_t(r.avgBytesPerSec) * 2;
            if (two * 2 > audio::kMaxBufferBytes) {
                ReportPack(packPath, "entry " + stored + ": " + BufferFault(audio::kErrInvalidParam, r, two * 2));
                return StreamError(messages::kNoBuffer, audio::kErrInvalidParam);
            }
            half = uint32_t(two - two % r.blockAlign);
            dataSize = e.dataSize;
            piece = half;
            if (Converts(conversion)) {
                dataSize -= dataSize % f.blockAlign;
                piece = half / r.blockAlign * f.blockAlign;
            }
            if (half != 0) {
                w.samples.resize(piece);
                if (!wave::ReadAt(file.source(), e.dataOffset, w.samples.data(), piece)) {
                    ReportPack(packPath, "entry " + stored + ": cannot be read");
                    return StreamError(messages::kNoWaveFile);
                }
                w.samples.resize(wave::ConvertSamples(conversion, w.samples.data(), piece, w.samples.data()));
            }
        }
    }
    if (half == 0) return LoadPack(name, 1);

    SoundObject& o = SOUND.objects[slot];
    o.mixCount = 1;
    o.echoCounter = -1;
    if (!SOUND.reloadMode) o.currentMix = 0;
    const int32_t hr = MakeFilledBuffer(ring.format, half * 2, w.samples.data(), uint32_t(w.samples.size()),
                                        &o.mixes[0].buffer);
    if (hr != audio::kOk) {
        ReportPack(packPath, "entry " + platform::sjis::Upper(name) + ": " + BufferFault(hr, ring.format, half * 2));
        return StreamError(messages::kNoBuffer, hr);
    }
    SetUpMix(o, o.mixes[0]);

    StreamRecord& s = o.stream;
    std::memcpy(s.packPath, packPath, sizeof packPath);
    s.dataSize = dataSize;
    s.halfSize = half;
    s.bufferSize = half * 2;
    s.pieceBytes = piece;
    s.frameBytes = w.format.blockAlign;
    s.conversion = conversion;
    s.silence = ring.format.bitsPerSample == 8 ? 0x80 : 0;
    s.startOffset = uint32_t(e.dataOffset);
    // A loop point inside a frame or outside the data would play shifted or
    // foreign bytes: it goes to the frame's start, and past the end to the start.
    uint32_t from = uint32_t(loop);
    if (from >= dataSize) from = 0;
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
    bool noFile = false;
    if (!ReadPiece(s, s.startOffset, s.pieceBytes, &piece, &noFile))
        return oxSystem::Error(messages::kResetStream, noFile ? messages::kNoPack : messages::kCannotStream);
    Rewind(s);
    WriteRing(o.mixes[0].buffer, 0, uint32_t(piece.size()), piece.data(), false, s.silence);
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
