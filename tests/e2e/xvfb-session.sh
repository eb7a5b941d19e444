# Sourced by the end-to-end scripts: starts a private Xvfb display, exported
# as DISPLAY, stopped when the script exits; optionally a window manager on it
# (start_wm), stopped with it.
source "$(dirname "${BASH_SOURCE[0]}")/at-exit.sh"

start_xvfb() {
  local screen=${1:-1280x1024x24} dpi=${2:-96}
  local numfile n=
  # Xvfb takes the first display number whose lock it can create and names it
  # once it accepts clients: scripts running side by side never pick the same.
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp -noreset \
    3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  at_exit stop_session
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

# Starts a Wayland compositor with its Xwayland ($1: mutter or kwin_wayland)
# on a virtual 1600 x 1200 screen, as a Wayland session runs the program:
# exports DISPLAY (and XAUTHORITY) of its Xwayland, WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR, and waits until the compositor manages new X11 windows.
# Stopped when the script exits.
start_wayland() {
  local kind=$1 child env start=$SECONDS cmd=()
  XVFB_PID=
  WM_HOME=$(mktemp -d)
  mkdir -m 700 "$WM_HOME/runtime"
  env=$WM_HOME/x11-display
  # Started by the compositor once Xwayland is up: says where it is.
  child=$WM_HOME/tell-display
  printf '#!/bin/sh\necho "$DISPLAY $XAUTHORITY" > "%s.new" && mv "%s.new" "%s"\nexec sleep infinity\n' \
    "$env" "$env" "$env" > "$child"
  chmod +x "$child"
  case $kind in
    mutter)
      cmd=(mutter --wayland --headless --virtual-monitor 1600x1200 --wayland-display "morvane-$$" -- "$child") ;;
    kwin_wayland)
      # The installed binary carries a file capability (cap_sys_resource)
      # that keeps it from starting in a container without that capability;
      # a plain copy does not carry it.
      cp "$(command -v kwin_wayland)" "$WM_HOME/kwin_wayland"
      cmd=("$WM_HOME/kwin_wayland" --virtual --xwayland --width 1600 --height 1200 --socket "morvane-$$" "$child") ;;
    *) echo "unknown compositor $kind" >&2; return 1 ;;
  esac
  HOME=$WM_HOME XDG_CONFIG_HOME=$WM_HOME XDG_RUNTIME_DIR=$WM_HOME/runtime QT_QPA_PLATFORM= \
    setsid dbus-run-session -- "${cmd[@]}" >"$WM_HOME/wm.log" 2>&1 &
  WM_PID=$!
  at_exit stop_session
  for _ in $(seq 600); do
    [ -s "$env" ] && break
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$env" ]; then
    echo "could not start $kind with Xwayland after $((SECONDS - start)) s" >&2
    cat "$WM_HOME/wm.log" >&2
    return 1
  fi
  read -r DISPLAY XAUTHORITY < "$env"
  export DISPLAY WAYLAND_DISPLAY=morvane-$$ XDG_RUNTIME_DIR=$WM_HOME/runtime XDG_SESSION_TYPE=wayland
  if [ -n "$XAUTHORITY" ]; then export XAUTHORITY; else unset XAUTHORITY; fi
  WM_PROBE_SEEN="no _NET_SUPPORTING_WM_CHECK"
  for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      wm_takes_windows && return 0
      break
    fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "$kind did not manage X11 windows after $((SECONDS - start)) s ($WM_PROBE_SEEN)" >&2
  cat "$WM_HOME/wm.log" >&2
  return 1
}

stop_session() {
  # The manager runs in a session of its own, with any helper it started. One
  # stuck on its way out (xfwm4 can hang with SIGTERM blocked) is killed.
  if [ -n "${WM_PID:-}" ]; then
    kill -- -"$WM_PID" 2>/dev/null
    for _ in $(seq 20); do
      ps -o stat= -s "$WM_PID" 2>/dev/null | grep -qv '^Z' || break
      sleep 0.05
    done
    kill -9 -- -"$WM_PID" 2>/dev/null
  fi
  [ -n "${WM_HOME:-}" ] && rm -rf "$WM_HOME"
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  return 0
}

# Starts a window manager (the command and its arguments: openbox, icewm, ...)
# on the display and waits until it manages new windows, as on a desktop
# that was up before the program: a window that maps while the manager is
# still setting up is taken on as one found at its start, and some managers
# (xfwm4) then give it no focus.
start_wm() {
  local wm=$1 stage="no _NET_SUPPORTING_WM_CHECK" start=$SECONDS
  WM_HOME=$(mktemp -d)
  # A private home: no user configuration, nothing written elsewhere.
  HOME=$WM_HOME XDG_CONFIG_HOME=$WM_HOME setsid "$@" >"$WM_HOME/wm.log" 2>&1 &
  WM_PID=$!
  # A bound generous enough for a machine busy with other tests side by side.
  for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      wm_takes_windows && return 0
      stage="announced itself but listed no new window ($WM_PROBE_SEEN)"
      break
    fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "could not start $wm: $stage after $((SECONDS - start)) s;" \
    "$(kill -0 "$WM_PID" 2>/dev/null && echo "still running" || echo "exited")" >&2
  echo "client list: $(xprop -root _NET_CLIENT_LIST 2>&1)" >&2
  cat "$WM_HOME/wm.log" >&2
  return 1
}

# True once the manager lists a window mapped after it announced itself in
# _NET_CLIENT_LIST; the window is gone again, out of the list, on return.
# A window mapped while the manager still sets itself up can be lost (openbox
# then never maps it), so a probe not listed in time is replaced by a new one,
# each given twice as long as the last. WM_PROBE_SEEN says how far they got.
wm_takes_windows() {
  local wait
  for wait in 40 80 160 320; do # 50 ms steps: 2, 4, 8 and 16 s
    wm_lists_probe "$wait" && return 0
  done
  return 1
}

# One probe window, waited for $1 steps of 50 ms.
wm_lists_probe() {
  local probe id= listed=1
  WM_PROBE_SEEN="probe window never seen"
  xmessage -name morvane-wm-probe -title morvane-wm-probe probe >/dev/null 2>&1 &
  probe=$!
  for _ in $(seq "$1"); do
    [ -n "$id" ] || id=$(xdotool search --name '^morvane-wm-probe$' 2>/dev/null | head -n1)
    if [ -n "$id" ] && in_client_list "$id"; then
      listed=0
      break
    fi
    kill -0 "$probe" 2>/dev/null || { WM_PROBE_SEEN+=", xmessage exited"; break; }
    sleep 0.05
  done
  [ $listed = 0 ] || [ -z "$id" ] || WM_PROBE_SEEN="probe window $(printf '0x%x' "$id") not listed;$(
    xwininfo -id "$id" 2>&1 | grep -E 'Map State|error')"
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  for _ in $(seq 100); do
    [ -n "$id" ] && in_client_list "$id" || break
    sleep 0.05
  done
  return $listed
}

# True when the window $1 (a number) is in the manager's _NET_CLIENT_LIST.
in_client_list() {
  xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qw "$(printf '0x%x' "$1")"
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
