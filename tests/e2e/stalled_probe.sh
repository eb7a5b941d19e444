#!/usr/bin/env bash
# The real program while its probe host takes no connection (a full-queue
# server on 127.0.0.1:80, the site names resolving there through a private
# /etc/hosts): the main window comes up while the probe is still pending
# (well inside the probe's 3-s bound), and "退出" picked then, or SIGTERM,
# ends the program at once with exit code 0. A last start waits the probe
# out: the strip never shows, and the program still ends with 0.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
source "$here/stand-in-sites.sh"
run_isolated "$@"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
write_stand_in_hosts "$work/hosts"
mount --bind "$work/hosts" /etc/hosts
python3 "$here/stalled_server.py" > "$work/server.log" &
at_exit "kill $!"
for _ in $(seq 150); do grep -q stalled "$work/server.log" 2>/dev/null && break; sleep 0.1; done
start_xvfb
pid=
at_exit '[ -z "$pid" ] || kill -9 $pid'
now_ms() { date +%s%3N; }

# Ends within a second of $2 (ms); prints how long it took.
ended_soon() {
  local pid=$1 since=$2 code
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.02; done
  kill -0 $pid 2>/dev/null && { echo "FAIL: the program did not end"; kill -9 $pid; exit 1; }
  wait $pid && code=0 || code=$?
  local took=$(($(now_ms) - since))
  echo "ended $took ms later, exit code $code"
  [ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
  [ $took -lt 1000 ] || { echo "FAIL: the end waited for the probe"; exit 1; }
}

# The main window does not wait for the probe; "退出" then ends the
# program although the probe is still pending.
t0=$(now_ms)
"$bin" & pid=$!
main=$(wait_window "$MAIN_TITLE") || { echo "FAIL: no main window"; kill $pid; exit 1; }
t1=$(now_ms)
echo "main window up after $((t1 - t0)) ms with the probe pending"
[ $((t1 - t0)) -lt 2500 ] || { echo "FAIL: the main window waited for the probe"; kill $pid; exit 1; }
pick_from_end "$main" 8 8 1
t2=$(now_ms)
echo -n "closed by its menu $((t2 - t1)) ms after the window came up; "
ended_soon $pid $t2

# The same with SIGTERM, at once.
"$bin" & pid=$!
wait_window "$MAIN_TITLE" >/dev/null || { echo "FAIL: no main window"; kill $pid; exit 1; }
t2=$(now_ms)
kill -TERM $pid
echo -n "SIGTERM with the probe pending; "
ended_soon $pid $t2

"$bin" & pid=$!
wait_window "$MAIN_TITLE" >/dev/null || { echo "FAIL: no main window"; kill $pid; exit 1; }
sleep 4.5
if xdotool search --onlyvisible --name "^$STRIP_TITLE\$" >/dev/null 2>&1; then
  echo "FAIL: the strip showed although the probe failed"; kill $pid; exit 1
fi
kill -TERM $pid
wait $pid && code=0 || code=$?
echo "after the failed probe: no strip; SIGTERM, exit code $code"
[ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
echo ok
