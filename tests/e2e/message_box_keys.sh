#!/usr/bin/env bash
# The real program under Xvfb: the first start's message box is answered from the
# keyboard (Enter, keypad Enter, Space, Escape), and the program goes on to the
# batch window. Without a window manager the box still takes the keyboard by
# itself. The box, its frame included, is centred on the screen; under openbox it
# is announced as a dialog of fixed size that the window manager offers neither
# to maximise nor to resize.
# Usage: message_box_keys.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"

e2e_start_xvfb
export TAVREL_DISPLAY_DRIVER=sdl
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION TAVREL_REGISTRY_FILE TAVREL_SETTINGS
e2e_work_folder
e2e_private_home
e2e_install_copy "$work/app"

fail=0
box=""
box_shown() {
  box=""
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in *"信息"*) box=$w ;; esac
  done
  [ -n "$box" ] || ! kill -0 "$pid" 2>/dev/null
}
box_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }
batch=""
batch_shown() {
  batch=""
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    [ "$w" != "$box" ] && batch=$w
  done
  [ -n "$batch" ]
}

# Starts a first start (no marker: the box shows). Sets pid and box.
start_with_box() {
  rm -rf "$work/app/Tavrel"
  "$app" >"$work/tavrel.log" 2>&1 &
  pid=$!
  e2e_on_exit "kill $pid 2>/dev/null"
  e2e_wait 30 box_shown || true
  if [ -z "$box" ]; then
    echo "no message box"; cat "$work/tavrel.log"; exit 1
  fi
}

# The box's frame (its client area grown by the frame the window manager reports)
# is centred on the 1280x1024 screen, give or take two pixels.
box_centred() {
  local left=0 right=0 top=0 bottom=0 x y w h
  read -r left right top bottom < <(xprop -id "$box" _NET_FRAME_EXTENTS |
    sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \(.*\)$/\1/p' | tr -d ',') || true
  x=$(xwininfo -id "$box" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$box" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$box" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$box" | sed -n 's/.*Height: *//p')
  local dx=$((x - ${left:-0} + (w + ${left:-0} + ${right:-0}) / 2 - 640))
  local dy=$((y - ${top:-0} + (h + ${top:-0} + ${bottom:-0}) / 2 - 512))
  echo "box ${w}x${h} at $x,$y, frame ${left:-0},${right:-0},${top:-0},${bottom:-0}: centre off by $dx,$dy"
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

# Answers the box with the key; the batch window must follow.
answer_with() {
  local key=$1
  start_with_box
  if [ "$key" = Return ]; then
    sleep 0.5  # placed (and framed, under a window manager)
    box_centred || { echo "the box is not centred on the screen"; fail=1; }
  fi
  if ! e2e_wait 10 box_has_keyboard; then
    echo "$key: the box does not have the keyboard (focus: $(xdotool getwindowfocus 2>/dev/null))"; fail=1
  fi
  xdotool key "$key"
  if e2e_wait 20 batch_shown && ! xdotool getwindowname "$box" >/dev/null 2>&1; then
    echo "$key: the box closed, the batch window opened"
  else
    echo "$key: the box stayed, or no batch window followed"; fail=1
  fi
  python3 "$here/close_window.py" "$box" 2>/dev/null || true
  [ -n "$batch" ] && python3 "$here/close_window.py" "$batch" 2>/dev/null || true
  # The wait ends as soon as the program does; a loaded machine may make the
  # sanitizers' leak check at exit slow.
  e2e_stop_process "$pid" 30 || { echo "$key: the program did not end"; cat "$work/tavrel.log"; fail=1; }
}

# Without a window manager.
answer_with Return

if ! e2e_start_openbox; then
  echo "SKIPPED (in part): openbox is not installed; the dialog checks need a window manager"
  exit "$fail"
fi
for key in Return KP_Enter space Escape; do answer_with "$key"; done

# How the box presents itself to the window manager.
start_with_box
e2e_wait 10 box_has_keyboard || true
sleep 0.5  # the window manager has framed and placed it
xprop -id "$box" _NET_WM_WINDOW_TYPE _NET_WM_ALLOWED_ACTIONS WM_NORMAL_HINTS >"$work/props" || true
cat "$work/props"
grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG$' "$work/props" || { echo "not a dialog"; fail=1; }
# (openbox keeps minimising for every dialog by a rule of its own.)
if grep -Eq '_NET_WM_ACTION_(MAXIMIZE|RESIZE)' "$work/props"; then
  echo "the window manager offers to maximise or resize the box"; fail=1
fi
min=$(sed -n 's/.*program specified minimum size: \(.*\)$/\1/p' "$work/props")
max=$(sed -n 's/.*program specified maximum size: \(.*\)$/\1/p' "$work/props")
[ -n "$min" ] && [ "$min" = "$max" ] || { echo "not of fixed size: min '$min', max '$max'"; fail=1; }
import -window root "$build/e2e-message-box-openbox.png" || true
xdotool key Escape
e2e_wait 20 batch_shown || { echo "no batch window after the last box"; fail=1; }
[ -n "$batch" ] && python3 "$here/close_window.py" "$batch" 2>/dev/null || true
e2e_stop_process "$pid" 10 || { echo "the program did not end"; fail=1; }
exit "$fail"
