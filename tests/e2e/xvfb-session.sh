# Sourced by the end-to-end scripts: starts a private Xvfb display, exported
# as DISPLAY, stopped when the script exits; optionally a window manager on it
# (start_wm), stopped with it.
start_xvfb() {
  local screen=${1:-1280x1024x24} dpi=${2:-96}
  local numfile n=
  # Xvfb takes the first display number whose lock it can create and names it
  # once it accepts clients: scripts running side by side never pick the same.
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp -noreset \
    3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap stop_session EXIT
  for _ in $(seq 200); do
    # The number and its newline come in one write.
    [ "$(wc -l <"$numfile")" -ge 1 ] && { n=$(head -n1 "$numfile"); break; }
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numfile"
  if [ -z "$n" ]; then
    kill "$XVFB_PID" 2>/dev/null
    echo "could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=:$n
  # A desktop announces its resolution to Qt through Xft.dpi.
  [ "$dpi" = 96 ] || echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  return 0
}

stop_session() {
  # The manager runs in a session of its own, with any helper it started.
  [ -n "${WM_PID:-}" ] && kill -- -"$WM_PID" 2>/dev/null
  [ -n "${WM_HOME:-}" ] && rm -rf "$WM_HOME"
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  return 0
}

# Starts a window manager (the command and its arguments: openbox, icewm, ...)
# on the display and waits until it has announced itself on the root window
# (_NET_SUPPORTING_WM_CHECK).
start_wm() {
  local wm=$1
  WM_HOME=$(mktemp -d)
  # A private home: no user configuration, nothing written elsewhere.
  HOME=$WM_HOME XDG_CONFIG_HOME=$WM_HOME setsid "$@" >"$WM_HOME/wm.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      # Managers finish setting up their hints right after announcing.
      sleep 0.3
      return 0
    fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "could not start $wm" >&2
  cat "$WM_HOME/wm.log" >&2
  return 1
}

# Waits for a window whose title is exactly $1; prints its id.
wait_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
