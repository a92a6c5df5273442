#!/bin/sh
# Makes the sound-pack reader's seed corpus: packs built by the engine's own
# converter (tools/make_sound_pack_seeds of a build) from short sox-written
# WAVE files of each sample layout, one with a longer format record (IMA
# ADPCM) and one long enough at a low rate to be streamed, plus the same
# packs damaged in the ways a reader must refuse.
# Usage: fuzz/seeds/sound_pack/make_seeds.sh <build dir>
set -e
build=$(cd "${1:?usage: make_seeds.sh <build dir>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir a b
tone() { sox -n "$@" synth 0.004 sine 880; }
tone -r 11025 -b 8 -c 1 -e unsigned-integer a/mono8.wav
tone -r 22050 -b 16 -c 2 -e signed-integer a/Stereo16.WAV
sox -n -r 8000 -c 1 -e ima-adpcm a/adpcm.wav synth 0.06 sine 440
sox -r 100 -c 1 -n -b 8 -e unsigned-integer a/long.wav synth 5.5 sine 7
tone -r 8000 -b 16 -c 1 -e signed-integer b/mono8.wav
"$build/tools/make_sound_pack_seeds" all.pak a
"$build/tools/make_sound_pack_seeds" one.pak b
"$build/tools/make_sound_pack_seeds" twice.pak b
"$build/tools/make_sound_pack_seeds" twice.pak a --append
rm -f "$here"/*.pak
cp all.pak one.pak twice.pak "$here"/
cd "$here"
python3 - <<'PY'
import struct
good = open('all.pak', 'rb').read()
def first_entry_end(p):
    n = struct.unpack_from('<I', p, 0)[0]
    k = p.index(b'\0', 4) - 4
    f = struct.unpack_from('<I', p, 5 + k)[0]
    return 9 + k + f + n
e = first_entry_end(good)
def entry(n, name, f, rest=b''):
    return struct.pack('<I', n) + name + struct.pack('<I', f) + rest
open('data_past_end.pak', 'wb').write(good[:-1])
open('data_wraps.pak', 'wb').write(good[:e] + entry(0xFFFFFFF0, b'B.WAV\0', 18, bytes(18)))
open('name_no_nul.pak', 'wb').write(good[:e] + struct.pack('<I', 4) + b'N' * 200)
open('format_small.pak', 'wb').write(good[:e] + entry(0, b'B.WAV\0', 15, bytes(15)))
open('format_big.pak', 'wb').write(good[:e] + entry(0, b'B.WAV\0', 0x10001))
open('stray_bytes.pak', 'wb').write(good + b'\1\2\3')
PY
ls "$here"
