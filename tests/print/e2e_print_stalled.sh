#!/usr/bin/env bash
# The real program with a print server that stops answering (its cupsd under
# SIGSTOP) at each point of a print: before "打印..." is chosen, while the
# print dialog is open, and just after the dialog's OK. In each state the
# program is told to end (SIGTERM, SIGHUP, SIGINT, or "退出" from its menu,
# which still opens while the program waits on the server): it ends within 2 s with exit code 0, and the
# server, woken again, prints nothing of it. Runs beside the private CUPS
# server of private-cups.sh; exit code 77 (skipped) without it.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${MORVANE_CUPS_DIR:-}" ] && [ -n "${MORVANE_CUPSD_PID:-}" ] ||
  { echo "SKIP: needs the private CUPS server of private-cups.sh"; exit 77; }
lpstat -r 2>/dev/null | grep -q "is running" || { echo "FAIL: the private CUPS server does not run"; exit 1; }
bash "$here/../../scripts/start-cups.sh" >/dev/null

source "$here/../e2e/harness.sh"
run_isolated "$@"
start_xvfb 1280x1024x24 96
ulimit -c 0

pid=
nudge=0
hang() { kill -STOP "$MORVANE_CUPSD_PID"; }
wake() { kill -CONT "$MORVANE_CUPSD_PID" 2>/dev/null || true; }
cleanup() {
  wake
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
}
at_exit cleanup
fail() { echo "FAIL: $*"; exit 1; }

jobs_done() { lpstat -W completed -o 2>/dev/null | wc -l; }
jobs_queued() { lpstat -o 2>/dev/null | wc -l; }

# Right-clicks the main window's margin and picks the item $1 places from
# the end of its menu ("打印..." is the third, "退出" the last).
menu_item() {
  # Each time a little elsewhere (see pick_from_end).
  nudge=$(((nudge + 1) % 4))
  pick_from_end "$id" $((8 + nudge)) $((8 + nudge)) "$1"
}

# state: when the server stops; ending: how the program is told to end.
run_case() {
  local state=$1 ending=$2 dialog id code
  local done_before
  done_before=$(jobs_done)
  "$bin" &
  pid=$!
  id=$(wait_window "$MAIN_TITLE") || fail "main window did not appear"
  case $state in
    before)
      hang
      menu_item 3
      sleep 1 ;; # the program is asking the silent server
    dialog | ok)
      menu_item 3
      dialog=$(wait_window "Print") || fail "the print dialog did not open"
      hang
      if [ "$state" = ok ]; then
        xdotool windowactivate --sync "$dialog" 2>/dev/null || true
        xdotool key Return
        sleep 1 # the job waits on the silent server
      fi ;;
  esac
  kill -0 "$pid" 2>/dev/null || fail "$state: the program ended by itself"
  local start
  start=$(date +%s%N)
  case $ending in
    exit-menu) menu_item 1 ;;
    *) kill -"$ending" "$pid" ;;
  esac
  for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wake
    fail "$state, $ending: still running 2 s later"
  fi
  wait "$pid" && code=0 || code=$?
  pid=
  local ms=$((($(date +%s%N) - start) / 1000000))
  wake
  echo "server silent $state, $ending: ended after $ms ms with exit code $code"
  [ "$code" = 0 ] || fail "$state, $ending: exit code $code"
  # Whatever reached the woken server is not printed.
  sleep 1
  [ "$(jobs_done)" = "$done_before" ] || fail "$state, $ending: a job was printed"
  cancel -a 2>/dev/null || true
}

# "退出" is out of reach while the print dialog is up: it is modal.
for c in "before TERM" "dialog TERM" "ok TERM" "ok HUP" "ok INT" "before exit-menu"; do
  # shellcheck disable=SC2086
  run_case $c
done
echo PASS
