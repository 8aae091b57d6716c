#!/usr/bin/env bash
# The real program under Xvfb with the SDL2 display: its viewer window appears
# centred on the screen, with the program icon; closing it ends the program with
# exit code 0. Leaves a screenshot in the build folder.
# Usage: viewer_window.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"
e2e_start_xvfb

export TAVREL_DISPLAY_DRIVER=sdl
e2e_work_folder
log="$work/tavrel.log"

e2e_launch "$log" "$tavrel" "$work/picture.tavrel"

# The layout's outer size is 857 x 558, centred on 1280 x 1024; the sizable frame
# puts the client area 8 pixels in at the sides and bottom and 31 at the top.
outer() {
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT of the client area
  outer_left=$((X - 8)); outer_top=$((Y - 31))
  outer_width=$((WIDTH + 16)); outer_height=$((HEIGHT + 39))
}
in_place() {
  outer
  [ "$outer_width" -eq 857 ] && [ "$outer_height" -eq 558 ] &&
    [ "$outer_left" -eq $(((1280 - 857) / 2)) ] && [ "$outer_top" -eq $(((1024 - 558) / 2)) ]
}
fail=0
e2e_wait 10 in_place || true
outer
echo "client ${WIDTH}x${HEIGHT} at ${X},${Y}; outer ${outer_width}x${outer_height} at ${outer_left},${outer_top}"
[ "$outer_width" -eq 857 ] && [ "$outer_height" -eq 558 ] || { echo "wrong size"; fail=1; }
[ "$outer_left" -eq $(((1280 - 857) / 2)) ] && [ "$outer_top" -eq $(((1024 - 558) / 2)) ] || { echo "not centred"; fail=1; }

# Read to the end: a reader that stops early would break xprop's pipe.
icon=$(xprop -id "$window" _NET_WM_ICON | sed -n 1p)
echo "$icon"
case "$icon" in
  *"Icon (48 x 48)"*) ;;
  *) echo "no program icon"; fail=1 ;;
esac

import -window root "$build/e2e-viewer-window.png" || true

python3 "$here/close_window.py" "$window"
if ! e2e_stop_process "$pid" 15; then
  echo "the program did not end when its window was closed"; fail=1
fi
code=0
wait "$pid" || code=$?
echo "exit code $code"
[ "$code" -eq 0 ] || { fail=1; cat "$log"; }
exit "$fail"
