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
tone -r 44100 -b 24 -c 2 -e signed-integer ext24.wav
tone -r 22050 -b 32 -c 1 -e signed-integer ext32.wav
tone -r 11025 -b 32 -c 2 -e floating-point float_stereo.wav
tone -r 8000 -b 64 -c 1 -e floating-point double.wav
tone -r 8000 -b 16 -c 4 -e signed-integer quad.wav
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
# The extensible header as other writers put it: 16-bit stereo, float.
def ext(channels, bits, subtag, data):
    align = channels * bits // 8
    rec = struct.pack('<HHIIHHHHI', 0xFFFE, channels, 44100, 44100 * align, align, bits, 22, bits, 3)
    rec += struct.pack('<H', subtag) + bytes.fromhex('000000001000800000aa00389b71')
    return riff(chunk(b'fmt ', rec), chunk(b'data', data))
open('ext16.wav', 'wb').write(ext(2, 16, 1, struct.pack('<8h', 0, 1000, -1000, 32767, -32768, 5, -5, 0)))
open('ext_float.wav', 'wb').write(ext(1, 32, 3, struct.pack('<5f', 0.0, 0.5, -1.5, 2.0, float('nan'))))
# RIFF sizes real writers leave: 0, past the end, a missing pad byte.
odd = open('mono8.wav', 'rb').read()
for name, size in (('riff_zero.wav', 0), ('riff_big.wav', 0xFFFFFFF0)):
    b = bytearray(odd); b[4:8] = struct.pack('<I', size)
    open(name, 'wb').write(bytes(b))
nopad = riff(chunk(b'fmt ', fmt), chunk(b'data', samples))
open('no_pad.wav', 'wb').write(nopad[:-1])
PY
