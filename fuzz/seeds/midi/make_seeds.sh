#!/bin/sh
# Makes the MIDI check's seed corpus: the hand-laid forms of
# tools/make_midi_seeds.py (formats 0 and 1, running status, meta and
# system-exclusive events, long deltas, foreign chunks, damaged files) and
# songs abc2midi writes from short tunes (abc_*.mid): chords, several voices,
# tempo and key changes, repeats, drums. Run from anywhere.
set -e
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/../../../tools/make_midi_seeds.py" "$here"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > tunes.abc <<'ABC'
X:1
T:scale
M:4/4
L:1/8
Q:1/4=120
K:C
CDEF GABc|c2 B2 A2 G2|]

X:2
T:chords and repeats
M:3/4
L:1/4
K:G
|:[GBd] [Ace] [Bdf]|[G2B2d2] z:|

X:3
T:two voices
M:2/4
L:1/8
K:D
V:1
%%MIDI program 40
d2 fa|g2 e2|
V:2
%%MIDI program 42
D,2 A,2|G,2 A,2|

X:4
T:tempo, key and drums
M:6/8
L:1/8
Q:3/8=90
K:Am
%%MIDI drum dd 36 38 100 80
%%MIDI drumon
ABc d2e|[Q:3/8=140]
K:F
fed c2A|]
ABC
abc2midi tunes.abc >/dev/null
for n in 1 2 3 4; do cp tunes$n.mid "$here/abc_tune$n.mid"; done
