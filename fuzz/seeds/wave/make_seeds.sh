#!/bin/sh
# Makes the WAVE reader's seed corpus: short files of each sample layout
# written by sox, plus a few shapes sox does not write (extra chunks, odd
# sizes, a non-PCM record, damaged headers). Run from anywhere.
set -e
cd "$(dirname "$0")"
tone() { sox -n "$@" synth 0.004 sine 880; }
tone -r 11025 -b 8 -c 1 -e unsigned-integer mono8.wav
tone -r 8000 -b 8 -c 2 -e unsigned-integer stereo8.wav
tone -r 22050 -b 16 -c 1 -e signed-integer mono16.wav
tone -r 44100 -b 16 -c 2 -e signed-integer stereo16.wav
tone -r 22050 -b 32 -c 1 -e floating-point float.wav
tone -r 8000 -c 1 -e u-law ulaw.wav
python3 - <<'PY'
import struct
def chunk(cid, data):
    return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) & 1 else b'')
def riff(*chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body
fmt = struct.pack('<HHIIHH', 1, 1, 11025, 11025, 1, 8)
samples = bytes((128 + (i * 37) % 64) for i in range(33))
open('list_odd.wav', 'wb').write(riff(chunk(b'fmt ', fmt), chunk(b'LIST', b'INFOabc'), chunk(b'fact', b'\1\0\0\0'), chunk(b'data', samples)))
adpcm = struct.pack('<HHIIHHH', 2, 1, 8000, 4096, 256, 4, 2) + b'\xf4\x01'
open('extra.wav', 'wb').write(riff(chunk(b'fmt ', adpcm), chunk(b'data', bytes(256))))
good = open('mono16.wav', 'rb').read()
open('truncated.wav', 'wb').write(good[: len(good) // 2])
open('short_fmt.wav', 'wb').write(riff(chunk(b'fmt ', fmt[:14]), chunk(b'data', samples)))
big = bytearray(good); big[40:44] = struct.pack('<I', 0x7fffffff)
open('big_data.wav', 'wb').write(bytes(big))
PY
