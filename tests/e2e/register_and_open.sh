#!/usr/bin/env bash
# The real program under Xvfb: a first start without arguments registers ".tavrel"
# with the desktop and says so in its message box, after writing the marker; a
# second start says nothing; xdg-open on a .tavrel file then starts tavrel's viewer
# on that file. The executable stands in a folder of its own, with a home of its own.
# Usage: register_and_open.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"
e2e_start_xvfb

export TAVREL_DISPLAY_DRIVER=sdl
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION TAVREL_REGISTRY_FILE BROWSER
e2e_work_folder
e2e_private_home
mkdir -p "$work/some pics"
e2e_install_copy "$work/apps"

fail=0
# The visible windows of the process whose title contains the text (xdotool's own
# name search does not match non-ASCII titles).
windows_named() {
  local pid=$1 name=$2
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in *"$name"*) echo "$w" ;; esac
  done
}
# Waits for such a window while the process runs; prints its id.
found=""
window_found() {
  found=$(windows_named "$1" "$2" | sed -n 1p)
  [ -n "$found" ] || ! kill -0 "$1" 2>/dev/null
}
wait_window() {
  found=""
  e2e_wait 30 window_found "$1" "$2" || true
  echo "$found"
}
# Closes every window of the process and waits for it to end.
close_all() {
  local pid=$1
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      python3 "$here/close_window.py" "$w" || true
    done
    sleep 0.2
  done
  kill "$pid" 2>/dev/null || true
}

# First start: the message box, the marker already written while it shows.
"$app" >"$work/first.log" 2>&1 &
first=$!
e2e_on_exit "kill $first 2>/dev/null"
box=$(wait_window "$first" "信息")
if [ -z "$box" ]; then
  echo "no message box on the first start"; cat "$work/first.log"; exit 1
fi
[ -f "$work/apps/Tavrel/losk.gb" ] && [ ! -s "$work/apps/Tavrel/losk.gb" ] || { echo "no empty marker"; fail=1; }
import -window root "$build/e2e-registration-message.png" || true
python3 "$here/close_window.py" "$box"
close_all "$first"

: >"$work/some pics/x.tavrel"
type=$(xdg-mime query filetype "$work/some pics/x.tavrel" 2>/dev/null || true)
[ "$type" = "application/x-tavrel" ] || { echo "filetype: '$type'"; fail=1; }
default=$(xdg-mime query default application/x-tavrel || true)
[ "$default" = "tavrel-tavrel.desktop" ] || { echo "default: '$default'"; fail=1; }

# Second start: no message box before the program goes on. The box would hold the
# start, so the first window that shows is the one to look at.
"$app" >"$work/second.log" 2>&1 &
second=$!
e2e_on_exit "kill $second 2>/dev/null"
any_window() { [ -n "$(xdotool search --onlyvisible --pid "$second" 2>/dev/null || true)" ]; }
if ! e2e_wait 30 any_window; then
  echo "no window on the second start"; cat "$work/second.log"; fail=1
elif [ -n "$(windows_named "$second" "信息")" ]; then
  echo "a message box on the second start"; fail=1
fi
close_all "$second"

# A double-click's road: xdg-open starts the viewer on the file.
file="$work/some pics/a b.tavrel"
printf 'not really locked' >"$file"
xdg-open "$file" >"$work/open.log" 2>&1 &
opener=$!
e2e_on_exit "kill $opener 2>/dev/null"
viewer=""
viewer_found() {
  for w in $(xdotool search --onlyvisible --name 'a b' 2>/dev/null || true); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in "$file"*) viewer=$w ;; esac
  done
  [ -n "$viewer" ]
}
if ! e2e_wait 30 viewer_found; then
  echo "xdg-open started no viewer"; cat "$work/open.log"; fail=1
else
  title=$(xdotool getwindowname "$viewer")
  echo "viewer title: $title"
  case "$title" in
    "$file"*) ;;
    *) echo "the viewer does not show the file"; fail=1 ;;
  esac
  viewer_pid=$(xdotool getwindowpid "$viewer" 2>/dev/null || true)
  [ "$(readlink -f "/proc/$viewer_pid/exe" 2>/dev/null)" = "$app" ] || { echo "not our executable"; fail=1; }
  python3 "$here/close_window.py" "$viewer"
fi
e2e_stop_process "$opener" 15 || true
exit "$fail"
