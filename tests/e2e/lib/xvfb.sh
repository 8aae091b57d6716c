# Sourced by the end-to-end scripts (not a test itself): a private X server per
# script, stopped when the script exits, and small waiting helpers.
#
#   e2e_on_exit CMD...   runs CMD when the script exits (last registered, first run)
#   e2e_start_xvfb       starts Xvfb 1280x1024x24 on a display number the server
#                        picks itself (-displayfd, so parallel starts never race)
#                        and exports DISPLAY
#   e2e_start_openbox    starts openbox and waits until it manages the screen;
#                        returns 1 when openbox is not installed
#   e2e_wait TIMEOUT CMD...  runs CMD every 0.1 s until it succeeds; fails after
#                        TIMEOUT seconds
#   e2e_stop_process PID [TIMEOUT]  waits for PID to end, kills it after TIMEOUT
#                        seconds (default 5); fails when it had to kill

e2e_exit_commands=()
e2e_on_exit() {
  e2e_exit_commands=("$*" "${e2e_exit_commands[@]}")
}
e2e_run_exit_commands() {
  local command
  for command in "${e2e_exit_commands[@]}"; do eval "$command" || true; done
}
trap e2e_run_exit_commands EXIT

e2e_wait() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

e2e_stop_process() {
  local pid=$1 timeout=${2:-5}
  if e2e_wait "$timeout" eval "! kill -0 $pid 2>/dev/null"; then return 0; fi
  kill "$pid" 2>/dev/null || true
  return 1
}

# read fails on a line without its newline yet.
e2e_display_written() {
  local number
  read -r number <"$1" && [[ "$number" =~ ^[0-9]+$ ]]
}

e2e_start_xvfb() {
  local state
  state=$(mktemp -d)
  e2e_on_exit "rm -rf '$state'"
  # -noreset: the server would otherwise reset whenever its last client leaves (a
  # short xdotool call), and refuse a program that connects meanwhile.
  : >"$state/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$state/display" 2>"$state/xvfb.log" &
  local pid=$!
  e2e_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
  # The server writes its display number, then a newline, once it accepts clients.
  if ! e2e_wait 30 e2e_display_written "$state/display"; then
    echo "Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$state/display")"
  unset XAUTHORITY WAYLAND_DISPLAY
}

e2e_wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

e2e_start_openbox() {
  command -v openbox >/dev/null || return 1
  local log
  log=$(mktemp)
  e2e_on_exit "rm -f '$log'"
  openbox --sm-disable >"$log" 2>&1 &
  local pid=$!
  e2e_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
  if ! e2e_wait 30 e2e_wm_running; then
    echo "openbox did not start:" >&2
    cat "$log" >&2
    return 1
  fi
}
