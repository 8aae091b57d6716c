#!/usr/bin/env bash
# Makes a small seed corpus per fuzz target with ImageMagick: make_seeds.sh <folder>.
# fuzz/build.sh runs it after building the targets; then, for example:
#   mkdir -p build/fuzz/corpus/gif
#   UBSAN_OPTIONS=halt_on_error=1 build/fuzz/tree/fuzz/gif_fuzz build/fuzz/corpus/gif build/fuzz/seeds/gif -max_total_time=120
# The JPEG target's first byte picks the box size, so its seeds carry one extra byte.
set -euo pipefail
out="${1:?usage: make_seeds.sh <folder>}"
mkdir -p "$out"/{bmp,jpeg,png,icon,gif,pcx}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 13x7 gradient:red-blue "$tmp/base.png"
convert -size 13x7 gradient:red-none "$tmp/alpha.png"
convert "$tmp/base.png" -monochrome -compress none bmp3:"$out/bmp/1.bmp"
convert "$tmp/base.png" -colors 16 -compress none bmp3:"$out/bmp/4.bmp"
convert "$tmp/base.png" -colors 200 -compress none bmp3:"$out/bmp/8.bmp"
convert "$tmp/base.png" -compress none bmp3:"$out/bmp/24.bmp"
convert "$tmp/alpha.png" bmp:"$out/bmp/32.bmp"
convert "$tmp/base.png" -quality 80 "$out/jpeg/colour.jpg"
convert "$tmp/base.png" -colorspace gray "$out/jpeg/grey.jpg"
convert "$tmp/base.png" -interlace plane "$out/jpeg/progressive.jpg"
for f in "$out"/jpeg/*.jpg; do { printf '\x23'; cat "$f"; } > "$f.seed" && mv "$f.seed" "$f"; done
cp "$tmp/base.png" "$out/png/rgb.png"
cp "$tmp/alpha.png" "$out/png/alpha.png"
convert "$tmp/base.png" -colors 8 png8:"$out/png/palette.png"
convert "$tmp/base.png" -define icon:auto-resize=16,32 "$out/icon/two.ico"
convert "$tmp/alpha.png" "$out/icon/alpha.ico"
convert "$tmp/base.png" "$out/gif/still.gif"
convert -delay 10 -dispose Background "$tmp/base.png" \( "$tmp/base.png" -flip \) -loop 0 "$out/gif/anim.gif"
convert -delay 5 -dispose Previous "$tmp/alpha.png" \( "$tmp/alpha.png" -flop \) -interlace GIF "$out/gif/interlaced.gif"
convert "$tmp/base.png" -colors 200 -type palette "$out/pcx/8.pcx"
convert "$tmp/base.png" -colors 16 -type palette "$out/pcx/16.pcx"
