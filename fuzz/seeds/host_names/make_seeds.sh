#!/bin/sh
# Makes the host-name round trip's seed corpus: names with characters the
# engine's Shift-JIS form has (kana, kanji with a 0x5C trail byte), lacks
# (the wave dash and its look-alikes, an accented letter) or must keep apart
# (backslash and slash, bytes that start no UTF-8 character).
set -e
cd "$(dirname "$0")"
printf 'Jos\303\251' > jose
printf '\343\202\275\343\203\225\343\203\210/\347\256\200\344\275\223' > kana
printf 'a\\b/caf\351/\360\237\230\200' > mixed
printf '\343\200\234\342\210\222\342\200\226' > wave_dash
