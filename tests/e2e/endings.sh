#!/usr/bin/env bash
# How the real program ends when it is told to from outside: SIGTERM (a
# session's end, kill), SIGHUP (its terminal gone) and SIGINT (Ctrl+C) close
# it as its close box does, with exit code 0; and with no display to open
# (DISPLAY unset, or naming one where no server runs) it says so in one line
# on standard error and exits with 1, without aborting.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
run_isolated "$@"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
fail() { echo "FAIL: $*"; exit 1; }

# No core file from any run here, whatever the machine does with cores; and
# no Wayland compositor of the desktop the test may run in.
ulimit -c 0

for case in unset dead; do
  if [ $case = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM "$bin" 2>"$work/err" && code=0 || code=$?
    name="DISPLAY unset"
  else
    # A display number where no server runs.
    n=99
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM DISPLAY=:$n "$bin" 2>"$work/err" && code=0 || code=$?
    name="DISPLAY=:$n"
  fi
  lines=$(wc -l <"$work/err")
  echo "$name: exit code $code, stderr: $(cat "$work/err")"
  [ "$code" = 1 ] || fail "$name: expected exit code 1"
  [ "$lines" = 1 ] || fail "$name: expected one line on stderr, got $lines"
  if [ $case = dead ]; then
    grep -q ":$n" "$work/err" || fail "$name: the line does not name the display"
  else
    grep -q "DISPLAY" "$work/err" || fail "$name: the line does not name the display"
  fi
done
rm -rf "$work"

start_xvfb
for signal in TERM HUP INT; do
  "$bin" & pid=$!
  wait_window "$MAIN_TITLE" >/dev/null || { kill -9 $pid; fail "no main window"; }
  kill -$signal $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "SIG$signal did not end the program"; }
  wait $pid && code=0 || code=$?
  echo "SIG$signal: exit code $code"
  [ "$code" = 0 ] || fail "SIG$signal: expected exit code 0"
  if xdotool search --name "^$MAIN_TITLE\$" >/dev/null 2>&1; then
    fail "SIG$signal: the main window is still there"
  fi
done
echo ok
