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
