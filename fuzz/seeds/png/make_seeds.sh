#!/bin/sh
# Makes the PNG reader's seed corpus: small pictures ImageMagick writes in
# every colour type and depth, interlaced and with transparency. Run from
# anywhere.
set -e
cd "$(cd "$(dirname "$0")" && pwd)"
pic() { convert -size 7x5 gradient:red-blue -fill white -draw 'point 1,1' "$@"; }
pic PNG24:rgb.png
pic -depth 16 PNG48:rgb16.png
pic -alpha set -channel A -evaluate set 50% +channel PNG32:rgba.png
pic -alpha set -channel A -evaluate set 50% +channel -depth 16 PNG64:rgba16.png
pic -colors 5 PNG8:palette.png
pic -alpha set -fill none -draw 'point 2,2' PNG8:palette_trns.png
pic -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 grey.png
pic -colorspace Gray -posterize 2 -define png:color-type=0 -define png:bit-depth=1 grey1.png
pic -alpha set -channel A -evaluate set 30% +channel -colorspace Gray -define png:color-type=4 grey_alpha.png
pic -interlace PNG PNG24:interlaced.png
convert -size 1x1 xc:none PNG32:one_transparent_pixel.png
