#!/usr/bin/env bash
# The real program under Xvfb with openbox and the SDL2 display: the batch window
# is dragged by its status label, then one click on the mode button switches the
# mode; dragged by its caption strip, one click switches it back. The window
# manager keeps the release that ends its move to itself; the first click after
# the move must count all the same. Skipped when openbox is not installed.
# Usage: batch_drag_then_click.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"
source "$here/lib/batch_window.sh"

if ! command -v openbox >/dev/null; then
  echo "SKIPPED: openbox is not installed (scripts/bootstrap installs it); this test needs a window manager"
  exit 77
fi
e2e_start_xvfb
e2e_start_openbox

export TAVREL_DISPLAY_DRIVER=sdl
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION TAVREL_REGISTRY_FILE TAVREL_SETTINGS
e2e_work_folder
e2e_private_home
# A copy that has registered already: no first-start message box.
e2e_install_copy "$work/app" registered

e2e_launch "$work/tavrel.log" "$app"

caption() { batch_mode_caption "$window" "$1"; }
has_text() { caption "$work/start.png" && batch_caption_drawn "$work/start.png"; }
caption_is() { caption "$work/now.png" && batch_same_mask "$work/now.png" "$1"; }
# Different twice in a row: not a passing frame.
caption_is_not() {
  caption "$work/now.png" && ! batch_same_mask "$work/now.png" "$1" && sleep 0.2 &&
    caption "$work/now.png" && ! batch_same_mask "$work/now.png" "$1"
}
position() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y"
}
moved_from() { [ "$(position)" != "$1" ]; }
# The window manager moves the window only when the pointer moves after it took over.
nudged_moved_from() { xdotool mousemove_relative -- 2 1 && moved_from "$1"; }

# Presses at a point of the window, moves the pointer, releases; the window must follow.
drag() {
  local x=$1 y=$2 start
  start=$(position)
  xdotool mousemove --window "$window" "$x" "$y"
  xdotool mousedown 1
  for _ in 1 2 3; do xdotool mousemove_relative -- 10 5; sleep 0.05; done
  # The window moving shows the window manager has the drag before the release.
  if ! e2e_wait 20 nudged_moved_from "$start"; then
    xdotool mouseup 1
    echo "the window did not follow a drag at $x,$y"; return 1
  fi
  for _ in 1 2 3; do xdotool mousemove_relative -- 10 5; sleep 0.05; done
  xdotool mouseup 1
  echo "dragged at $x,$y: from $start to $(position)"
}

if ! e2e_wait 30 has_text; then
  echo "the mode button shows no caption"; exit 1
fi
cp "$work/start.png" "$work/lock-mode.png"

fail=0
drag 100 16  # the status label
batch_click_mode_button "$window"
if ! e2e_wait 20 caption_is_not "$work/lock-mode.png"; then
  echo "the first click after a drag by the label did not switch the mode"; fail=1
fi
import -window root "$build/e2e-batch-drag-then-click.png" || true

drag 503 15  # the caption strip, between the label and the caption buttons
batch_click_mode_button "$window"
if ! e2e_wait 20 caption_is "$work/lock-mode.png"; then
  echo "the first click after a drag by the caption strip did not switch the mode back"; fail=1
fi

python3 "$here/close_window.py" "$window"
if ! e2e_stop_process "$pid" 15; then
  echo "the program did not end when its window was closed"; fail=1
fi
code=0
wait "$pid" || code=$?
[ "$code" -eq 0 ] || { echo "exit code $code"; fail=1; }
[ "$fail" -eq 0 ] || cat "$work/tavrel.log"
exit "$fail"
