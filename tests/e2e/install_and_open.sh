#!/usr/bin/env bash
# The installed program: cmake --install into a fresh prefix puts the executable,
# its settings and icon into <prefix>/lib/tavrel and links <prefix>/bin/tavrel to
# it. Started through the link, the first start keeps its data folder beside the
# installed executable and registers the installed executable (registry hive and
# desktop entry), nothing in the build tree; it then opens a locked picture from
# another folder by its absolute path, and so does xdg-open (a double-click).
# Usage: install_and_open.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"

e2e_work_folder
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
installed="$prefix/lib/tavrel/tavrel"
fail=0
for file in tavrel tavrel.settings default_icon.ico; do
  [ -f "$prefix/lib/tavrel/$file" ] || { echo "not installed: lib/tavrel/$file"; fail=1; }
done
[ "$(readlink "$prefix/bin/tavrel")" = ../lib/tavrel/tavrel ] || { echo "bin/tavrel: $(ls -l "$prefix/bin")"; fail=1; }
[ "$(readlink -f "$prefix/bin/tavrel")" = "$installed" ] || { echo "bin/tavrel does not lead to $installed"; fail=1; }

e2e_start_xvfb
export TAVREL_DISPLAY_DRIVER=sdl LC_ALL=C.UTF-8
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION TAVREL_REGISTRY_FILE TAVREL_SETTINGS BROWSER
e2e_private_home

# The first start, from another folder: the message box; Enter answers it and the
# batch window follows.
cd "$work"
e2e_launch "$work/first.log" "$prefix/bin/tavrel"
case "$(xdotool getwindowname "$window")" in
  *"信息"*) ;;
  *) echo "the first start shows no message box"; cat "$work/first.log"; exit 1 ;;
esac
[ -f "$prefix/lib/tavrel/Tavrel/losk.gb" ] || { echo "no marker beside the installed executable"; fail=1; }
box=$window
box_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }
e2e_wait 10 box_has_keyboard || true
xdotool key Return
batch_open() { [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$box" || true)" ]; }
e2e_wait 20 batch_open || { echo "no batch window after the box"; fail=1; }
for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do python3 "$here/close_window.py" "$w" 2>/dev/null || true; done
e2e_stop_process "$pid" 15 || { echo "the first start did not end"; fail=1; }

# What was registered names the installed executable and nothing of the build.
hive="$XDG_DATA_HOME/tavrel/registry.hive"
entry="$XDG_DATA_HOME/applications/tavrel-tavrel.desktop"
# The hive is text; the program joins folder and name with "\" (escaped there as "\\").
grep -qF "@=\"$prefix/lib/tavrel\\\\tavrel \\\"%1\\\"\"" "$hive" ||
  { echo "the registry does not name $installed:"; cat "$hive"; fail=1; }
grep -qF "$installed" "$entry" || { echo "the desktop entry does not name $installed:"; cat "$entry"; fail=1; }
if grep -aqF "$build" "$hive" "$entry"; then echo "the registration points into the build tree"; fail=1; fi
[ ! -e "$build/Tavrel/losk.gb" ] || [ "$build/Tavrel/losk.gb" -ot "$work/install.log" ] ||
  { echo "a marker was written into the build tree"; fail=1; }

# A locked picture in another folder, opened by its absolute path from a third one.
mkdir -p "$work/pictures" "$work/elsewhere"
convert -size 40x30 xc:'#00FF00' "$work/green.png"
"$build/tests/tavrel_lock" "$work/green.png" "$work/pictures/green.tavrel"
cd "$work/elsewhere"
e2e_launch "$work/view.log" "$prefix/bin/tavrel" "$work/pictures/green.tavrel"
expected="$work/pictures/green.tavrel （30×40像素，0 MB）"
titled() { [ "$(xdotool getwindowname "$window")" = "$expected" ]; }
e2e_wait 10 titled || { echo "viewer title: $(xdotool getwindowname "$window"), expected $expected"; fail=1; }
[ "$(readlink -f "/proc/$pid/exe")" = "$installed" ] || { echo "not the installed executable"; fail=1; }
python3 "$here/close_window.py" "$window"
e2e_stop_process "$pid" 15 || { echo "the viewer did not end"; fail=1; }

# The double-click's road, xdg-open, leads to the installed executable too.
xdg-open "$work/pictures/green.tavrel" >"$work/open.log" 2>&1 &
opener=$!
e2e_on_exit "kill $opener 2>/dev/null"
viewer=""
viewer_found() {
  for w in $(xdotool search --onlyvisible --name green 2>/dev/null || true); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$expected" ] && viewer=$w
  done
  [ -n "$viewer" ]
}
if e2e_wait 30 viewer_found; then
  viewer_pid=$(xdotool getwindowpid "$viewer" 2>/dev/null || true)
  [ "$(readlink -f "/proc/$viewer_pid/exe" 2>/dev/null)" = "$installed" ] ||
    { echo "xdg-open started another executable"; fail=1; }
  python3 "$here/close_window.py" "$viewer"
else
  echo "xdg-open started no viewer"; cat "$work/open.log"; fail=1
fi
e2e_stop_process "$opener" 15 || true
exit "$fail"
