# Sourced by the end-to-end scripts after lib/xvfb.sh.

# Starts a program in the background, its output in LOG, stopped when the script
# ends, and waits up to 30 seconds for its first visible window. Sets pid and
# window; ends the script with the log when no window appears (or the program ends).
#   e2e_launch LOG COMMAND [ARGUMENT...]
e2e_launch() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  pid=$!
  e2e_on_exit "kill $pid 2>/dev/null"
  window=""
  e2e_wait 30 e2e_window_or_gone || true
  if [ -z "$window" ]; then
    echo "no window appeared"; cat "$log"; exit 1
  fi
}

e2e_window_or_gone() {
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || ! kill -0 "$pid" 2>/dev/null
}

# A fresh folder for the script's files, removed when the script ends. Sets work.
e2e_work_folder() {
  work=$(mktemp -d)
  e2e_on_exit "rm -rf '$work'"
}

# A home and a desktop of the program's own under $work: exports HOME,
# XDG_DATA_HOME, XDG_CONFIG_HOME and TAVREL_DESKTOP_DIR and makes the folders.
e2e_private_home() {
  export HOME="$work/home" TAVREL_DESKTOP_DIR="$work/desktop"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
  mkdir -p "$HOME" "$TAVREL_DESKTOP_DIR"
}

# Copies the program ($tavrel) and the build's settings ($build) into FOLDER, so
# that it stands in a folder of its own; with "registered", also the marker of a
# start that has registered the file type already (no message box). Sets app.
#   e2e_install_copy FOLDER [registered]
e2e_install_copy() {
  local folder=$1
  mkdir -p "$folder"
  app="$folder/tavrel"
  cp "$tavrel" "$app"
  cp "$build/tavrel.settings" "$folder/"
  if [ "${2:-}" = registered ]; then
    mkdir -p "$folder/Tavrel"
    : >"$folder/Tavrel/losk.gb"
  fi
}
