#!/usr/bin/env bash
# The real program under Xvfb with the SDL2 display, opening a locked picture from
# a path with Chinese characters and a blank: the window title carries the path,
# height before width and the megabytes (UTF-8 on the X server), and the picture
# is drawn at natural size in the middle of the client area. Closing ends with 0.
# Usage: viewer_locked_picture.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"
e2e_start_xvfb

export TAVREL_DISPLAY_DRIVER=sdl LC_ALL=C.UTF-8
e2e_work_folder
log="$work/tavrel.log"

# A red picture 200 wide and 100 high on a blue stripe, locked by the program's own routine.
convert -size 200x100 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 0,0 199,9' "$work/red.png"
locked="$work/图片 1.tavrel"
"$build/tests/tavrel_lock" "$work/red.png" "$locked"

e2e_launch "$log" "$tavrel" "$locked"

fail=0
expected="$locked （100×200像素，0 MB）"
titled() { [ "$(xdotool getwindowname "$window")" = "$expected" ]; }
e2e_wait 10 titled || true
title=$(xdotool getwindowname "$window")
echo "title: $title"
[ "$title" = "$expected" ] || { echo "expected title: $expected"; fail=1; }
# The older WM_NAME, which xdotool passes over, must say the same once decoded by its type.
legacy=$(xprop -id "$window" WM_NAME | sed -n 's/^WM_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p')
[ "$legacy" = "$expected" ] || { echo "WM_NAME: $(xprop -id "$window" WM_NAME)"; fail=1; }

eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT of the client area
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
# The box's area is the client area less its one-pixel border; the picture is centred in it.
left=$((1 + (WIDTH - 2 - 200) / 2)); top=$((1 + (HEIGHT - 2 - 100) / 2))
# A slow (sanitised, loaded) machine may present the first frame a little later.
drawn() {
  import -window "$window" "$work/shot.png"
  [ "$(pixel $((left + 100)) $((top + 50)))" = "srgb(255,0,0)" ]
}
e2e_wait 30 drawn || true
checks=("$((left + 100)) $((top + 50)) srgb(255,0,0)"
        "$((left + 100)) $((top + 5)) srgb(0,0,255)"
        "$((left - 1)) $((top + 50)) srgb(240,240,240)"
        "$((left + 200)) $((top + 50)) srgb(240,240,240)")
for check in "${checks[@]}"; do
  read -r x y colour <<<"$check"
  got=$(pixel "$x" "$y")
  [ "$got" = "$colour" ] || { echo "pixel $x,$y is $got, expected $colour"; fail=1; }
done
cp "$work/shot.png" "$build/e2e-viewer-locked-picture.png" || true

python3 "$here/close_window.py" "$window"
if ! e2e_stop_process "$pid" 15; then
  echo "the program did not end when its window was closed"; fail=1
fi
code=0
wait "$pid" || code=$?
[ "$code" -eq 0 ] || { echo "exit code $code"; cat "$log"; fail=1; }
exit "$fail"
