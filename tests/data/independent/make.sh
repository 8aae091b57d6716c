#!/bin/sh
# Makes the picture files of this folder with ImageMagick 6 (Debian 12's
# imagemagick package), an encoder independent of tavrel's own test encoders.
# Every file shows the picture five_by_three.ppm spells out pixel by pixel;
# the animated GIF shows it, then its negative.
# Run from this folder: sh make.sh
set -eu
src=five_by_three.ppm
convert "$src" -compress none BMP3:rgb24.bmp
convert "$src" -compress none -type palette BMP3:palette4.bmp
convert "$src" -compress none -type truecolormatte -define bmp:format=bmp4 BMP:rgba32.bmp
convert "$src" -type palette PCX:palette8.pcx
convert "$src" ICO:five_by_three.ico
convert -delay 10 "$src" -delay 20 \( "$src" -negate \) -loop 0 GIF:two_frames.gif
