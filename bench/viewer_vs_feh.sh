#!/usr/bin/env bash
# The whole viewer, from the start of its process to the picture on screen,
# beside feh showing the same picture unlocked, in one run: a 64 x 64 PNG and a
# 6000 x 4000 JPEG. Release build, real SDL windows on a private Xvfb with no
# window manager. bench/tools/first_paint starts each program and polls the X
# server until the centre of a window shows the picture's colour (each picture
# has that colour over its middle). Prints the median of the runs for both, the
# ratio (goal: at most 1.0x feh for each picture) and the load average.
#
#   bench/viewer_vs_feh.sh [build-dir] [runs]     (default build/release, 9)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${1:-build/release}"
runs="${2:-9}"

# The tests' locking tool comes with the test targets.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=ON -DTAVREL_BENCH=ON >/dev/null
cmake --build "$build" --target tavrel tavrel_lock first_paint >/dev/null
command -v feh >/dev/null || { echo "viewer_vs_feh: feh is missing (scripts/bootstrap installs it)" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; Xvfb writes its number once it listens. -noreset: an X
# server resets when its last client leaves, which a desktop's never does (its
# window manager and panels stay connected); without it every run would be the
# first one after a reset.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 number <&"$display_fd" || { echo "viewer_vs_feh: Xvfb did not start" >&2; exit 1; }
exec {display_fd}>&-
export DISPLAY=":$number"

# The program's surroundings: its settings, a private home, nothing of the user's.
export TAVREL_SETTINGS="$root/resources/tavrel.settings"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

colour='rgb(40,160,220)'
red=40 green=160 blue=220
convert -size 64x64 "xc:$colour" "$work/small.png"
# Photograph-like grain around a plain middle, about the size a camera's JPEG has.
convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' -seed 7 -attenuate 0.6 +noise Gaussian \
  -fill "$colour" -draw 'rectangle 1500,1000 4499,2999' -quality 90 -sampling-factor 2x2 "$work/large.jpg"
for picture in small.png large.jpg; do
  "$build/tests/tavrel_lock" "$work/$picture" "$work/$picture.tavrel"
done

# Median milliseconds of $runs runs of the command, runs of the two programs
# taking turns so that both see the same machine.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
time_once() { timeout 120 "$build/bench/first_paint" "$red" "$green" "$blue" "$@"; }

printf '%-22s %10s %8s %7s %s\n' picture "tavrel ms" "feh ms" ratio "goal <= 1.0x"
for picture in small.png large.jpg; do
  ours=() theirs=()
  time_once feh "$work/$picture" >/dev/null  # warm the file cache and the libraries
  time_once "$build/tavrel" "$work/$picture.tavrel" >/dev/null
  for _ in $(seq "$runs"); do
    ours+=("$(time_once "$build/tavrel" "$work/$picture.tavrel")")
    theirs+=("$(time_once feh "$work/$picture")")
  done
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  size=$(identify -format '%wx%h' "$work/$picture")
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.0 ? "met" : "missed") }')
  printf '%-22s %10.1f %8.1f %6sx %s\n' "$picture $size" "$a" "$b" "$ratio" "$verdict"
done
echo "median of $runs runs each; Xvfb without a window manager"
echo "load average during the run: $(cut -d" " -f1-3 /proc/loadavg) on $(nproc) cores"
