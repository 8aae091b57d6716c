#!/usr/bin/env bash
# The real program under Xvfb with the SDL2 display: its viewer window appears
# centred on the screen, with the program icon; closing it ends the program with
# exit code 0. Leaves a screenshot in the build folder.
# Usage: viewer_window.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${TAVREL_E2E_INSIDE_X:-}" ]; then
  export TAVREL_E2E_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

export TAVREL_DISPLAY_DRIVER=sdl
unset WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/tavrel.log"

"$tavrel" "$work/picture.tavrel" >"$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "no window appeared"; cat "$log"; kill "$pid" 2>/dev/null || true; exit 1
fi
sleep 0.5

fail=0
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT of the client area
# The layout's outer size is 857 x 558, centred on 1280 x 1024; the sizable frame
# puts the client area 8 pixels in at the sides and bottom and 31 at the top.
outer_left=$((X - 8)); outer_top=$((Y - 31))
outer_width=$((WIDTH + 16)); outer_height=$((HEIGHT + 39))
echo "client ${WIDTH}x${HEIGHT} at ${X},${Y}; outer ${outer_width}x${outer_height} at ${outer_left},${outer_top}"
[ "$outer_width" -eq 857 ] && [ "$outer_height" -eq 558 ] || { echo "wrong size"; fail=1; }
[ "$outer_left" -eq $(((1280 - 857) / 2)) ] && [ "$outer_top" -eq $(((1024 - 558) / 2)) ] || { echo "not centred"; fail=1; }

icon=$(xprop -id "$window" _NET_WM_ICON | head -n 1)
echo "$icon"
case "$icon" in
  *"Icon (48 x 48)"*) ;;
  *) echo "no program icon"; fail=1 ;;
esac

import -window root "$build/e2e-viewer-window.png" || true

python3 "$here/close_window.py" "$window"
code=0
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end when its window was closed"; kill "$pid"; fail=1
fi
wait "$pid" || code=$?
echo "exit code $code"
[ "$code" -eq 0 ] || { fail=1; cat "$log"; }
exit "$fail"
