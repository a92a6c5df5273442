#!/bin/sh
# Makes the image-pack reader's seed corpus with the pack tool itself, from
# small pictures ImageMagick writes, plus a few damaged packs cut from them.
# Usage: make_seeds.sh [build dir] (default: build/release of the checkout).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build/release}
oxpack=$(cd "$build" && pwd)/tools/oxpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir one some
convert xc:red xc:white +append BMP3:one/a.bmp
convert -size 3x2 gradient:blue-yellow BMP3:some/grad.bmp
convert -size 4x4 pattern:checkerboard -type palette BMP3:some/Pal.BMP
convert xc:black xc:'rgb(4,4,4)' xc:'rgb(8,8,8)' +append -type truecolor BMP3:some/dark.bmp
"$oxpack" images one.pak one
"$oxpack" images some.pak some
"$oxpack" images twice.pak one
"$oxpack" images twice.pak one --append
cp one.pak some.pak twice.pak "$here"/
# Damaged: pixels cut short, a trailing partial header, a name without its NUL.
head -c 12 one.pak > "$here"/cut.pak
{ cat one.pak; printf '\001\000\001'; } > "$here"/trailing.pak
{ cat one.pak; printf '\001\000\001\000NONUL'; } > "$here"/nonul.pak
# An entry with no pixels (0 x 1) before a picture: its failed load must
# not keep the picture after it from loading, however often it runs.
{ printf '\000\000\001\000Z.BMP\000'; cat one.pak; } > "$here"/empty_first.pak
