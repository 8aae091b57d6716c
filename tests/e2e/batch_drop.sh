#!/usr/bin/env bash
# The real program under Xvfb with the SDL2 display: a start without arguments
# opens the batch window; a real XDND drop of several files (one with a space, one
# with a non-ASCII name, one whose name is not UTF-8) locks them into the desktop's
# "tavr" folder; a click on the mode button switches to unlocking, and a drop of the
# locked files gives the originals back byte for byte in the day's folder. The
# output folder is opened once per drop (xdg-open is a stand-in that records its
# argument). The program stands in a folder of its own, with a home and a desktop
# of its own.
# Usage: batch_drop.sh <path-to-tavrel> <build-dir>
set -euo pipefail
tavrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib/xvfb.sh"
source "$here/lib/program.sh"
source "$here/lib/batch_window.sh"

drop="$build/tests/xdnd_drop"
lock="$build/tests/tavrel_lock"
[ -x "$drop" ] && [ -x "$lock" ] || { echo "missing $drop or $lock"; exit 1; }

e2e_start_xvfb
export TAVREL_DISPLAY_DRIVER=sdl
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION TAVREL_OPEN_COMMAND TAVREL_SETTINGS
e2e_work_folder
e2e_private_home
export TAVREL_REGISTRY_FILE="$work/registry.hive"
mkdir -p "$work/bin" "$work/in" "$work/pristine"
e2e_install_copy "$work/apps" registered  # no message box

# xdg-open records each folder it is asked to open, one per line.
opened="$work/opened.txt"
: >"$opened"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# The last name is Latin-1, not UTF-8: its URI carries the byte as %E9.
names=("plain.bin" "with space.jpg" "中文 图片.png" "it's \"q\".gif" $'caf\xe9.jpg')
bases=("plain" "with space" "中文 图片" "it's \"q\"" $'caf\xe9')
sizes=(1 4093 65536 200000 777)
inputs=()
for i in "${!names[@]}"; do
  head -c "${sizes[$i]}" /dev/urandom >"$work/in/${names[$i]}"
  cp "$work/in/${names[$i]}" "$work/pristine/${names[$i]}"
  inputs+=("$work/in/${names[$i]}")
done

fail=0
e2e_launch "$work/tavrel.log" "$app"
# Drawn means the program runs its event loop and answers drops.
drawn() { batch_mode_caption "$window" "$work/lock-mode.png" && batch_caption_drawn "$work/lock-mode.png"; }
e2e_wait 30 drawn || { echo "the batch window was not drawn"; cat "$work/tavrel.log"; exit 1; }

# Waits until the file has the number of lines.
has_lines() { [ "$(wc -l <"$1")" -ge "$2" ]; }
wait_lines() { e2e_wait 20 has_lines "$@"; }
# The path with doubled separators folded, as the file system reads it.
folded() { realpath -m "$1"; }

# ---- Lock ----------------------------------------------------------------
"$drop" "$window" "${inputs[@]}" || { echo "the lock drop was not finished"; fail=1; }
wait_lines "$opened" 1 || { echo "no folder opened after the lock drop"; fail=1; }
for i in "${!names[@]}"; do
  out="$TAVREL_DESKTOP_DIR/tavr/${bases[$i]}.tavrel"
  "$lock" "$work/pristine/${names[$i]}" "$work/expected.tavrel"
  if ! cmp -s "$out" "$work/expected.tavrel"; then echo "locked ${names[$i]}: wrong or missing"; fail=1; fi
done
[ "$(find "$TAVREL_DESKTOP_DIR/tavr" -type f | wc -l)" -eq "${#names[@]}" ] || { echo "extra files in tavr"; fail=1; }
first=$(sed -n 1p "$opened")
[ "$(folded "$first")" = "$TAVREL_DESKTOP_DIR/tavr" ] || { echo "opened '$first' after locking"; fail=1; }
import -window root "$build/e2e-batch-after-lock.png" || true

# ---- Switch the mode with the button and unlock ------------------------------
batch_click_mode_button "$window"
switched() { batch_mode_caption "$window" "$work/now.png" && ! batch_same_mask "$work/now.png" "$work/lock-mode.png"; }
e2e_wait 20 switched || { echo "the mode button did not switch"; fail=1; }
day_before=$(date +%-d)
locked=()
for i in "${!names[@]}"; do locked+=("$TAVREL_DESKTOP_DIR/tavr/${bases[$i]}.tavrel"); done
"$drop" "$window" "${locked[@]}" || { echo "the unlock drop was not finished"; fail=1; }
wait_lines "$opened" 2 || { echo "no folder opened after the unlock drop"; fail=1; }
day_after=$(date +%-d)
for i in "${!names[@]}"; do
  out="$TAVREL_DESKTOP_DIR/$day_before/${bases[$i]}.png"
  [ -f "$out" ] || out="$TAVREL_DESKTOP_DIR/$day_after/${bases[$i]}.png"
  if ! cmp -s "$out" "$work/pristine/${names[$i]}"; then echo "unlocked ${names[$i]}: wrong or missing"; fail=1; fi
done
second=$(sed -n 2p "$opened")
case "$(folded "$second")" in
  "$TAVREL_DESKTOP_DIR/$day_before" | "$TAVREL_DESKTOP_DIR/$day_after") ;;
  *) echo "opened '$second' after unlocking"; fail=1 ;;
esac
[ "$(wc -l <"$opened")" -eq 2 ] || { echo "folders opened: $(cat "$opened")"; fail=1; }
import -window root "$build/e2e-batch-after-unlock.png" || true

# The dropped files themselves are untouched, and nothing else was written.
for n in "${names[@]}"; do cmp -s "$work/in/$n" "$work/pristine/$n" || { echo "input $n changed"; fail=1; }; done
[ "$(find "$TAVREL_DESKTOP_DIR" -type f | wc -l)" -eq $((2 * ${#names[@]})) ] || { echo "unexpected outputs"; find "$TAVREL_DESKTOP_DIR"; fail=1; }

# ---- Close ---------------------------------------------------------------------
python3 "$here/close_window.py" "$window"
e2e_stop_process "$pid" 15 || { echo "the program did not end"; fail=1; }
code=0
wait "$pid" || code=$?
[ "$code" -eq 0 ] || { echo "exit code $code"; fail=1; }
[ "$fail" -eq 0 ] || cat "$work/tavrel.log"
exit "$fail"
