#!/bin/sh
# Makes the BMP reader's seed corpus: the hand-laid forms of
# tools/make_bmp_seeds.py (every depth, RLE, OS/2 and v3-v5 headers, top-down
# rows, short palettes) and small pictures ImageMagick writes in the layouts
# it offers (im_*.bmp). The BMP Suite files in tests/testdata are added
# by fuzz/run.sh and by the replay test. Run from anywhere.
set -e
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/../../../tools/make_bmp_seeds.py" "$here"
cd "$here"
pic() { convert -size 7x5 gradient:red-blue -fill white -draw 'point 1,1' "$@"; }
pic BMP3:im_rgb24.bmp
pic -type palette -colors 16 BMP3:im_pal4.bmp
pic -type palette -colors 200 BMP3:im_pal8.bmp
pic -type palette -colors 200 -compress RLE BMP3:im_rle8.bmp
pic -monochrome BMP3:im_mono.bmp
pic -alpha set -channel A -evaluate set 50% +channel BMP:im_argb32.bmp
pic -define bmp:subtype=RGB565 BMP:im_rgb565.bmp
pic -define bmp:subtype=ARGB4444 BMP:im_argb4444.bmp
pic BMP2:im_os2.bmp
convert -size 1x1 xc:black BMP3:im_one_pixel.bmp
