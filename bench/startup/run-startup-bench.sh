#!/usr/bin/env bash
# Start-up of the program against a bare Qt window and a plain Qt window
# showing the same text, in the same run:
#   run-startup-bench.sh <build-dir> [runs (default 7)] [program (default <build-dir>/app/morvane)]
# Builds nothing: build bench_startup first. Runs under a private Xvfb (no
# window manager) in a loopback-only network namespace with a mount namespace
# of its own; the online runs see the program's site names on 127.0.0.1,
# where a stand-in server answers, the offline runs do not, and the stalled
# runs see them on 127.0.0.2, where a server takes no connection (its listen
# queue is full).
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-7}
program=$(realpath "${3:-$build/app/morvane}")
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../../tests/e2e
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat /etc/hosts > "$work/offline-hosts"
source "$e2e/stand-in-sites.sh"
write_stand_in_hosts "$work/online-hosts"
{ cat /etc/hosts; echo "127.0.0.2 $STAND_IN_NAMES"; } > "$work/stalled-hosts"

echo "load before: $(uptime)"
QTWEBENGINE_DISABLE_SANDBOX=1 unshare -n -m -- bash -c '
  set -euo pipefail
  work=$1; build=$2; e2e=$3; runs=$4; program=$5
  ip link set lo up
  # bench_startup binds the hosts file for each run itself.
  source "$e2e/stand-in-sites.sh"
  start_stand_in_server "$work/requests.log"
  python3 "$e2e/stalled_server.py" 127.0.0.2 80 > "$work/stalled.log" &
  at_exit "kill $!"
  for _ in $(seq 50); do grep -q stalled "$work/stalled.log" 2>/dev/null && break; sleep 0.1; done
  source "$e2e/xvfb-session.sh"
  start_xvfb
  "$build/bench/startup/bench_startup" "$build/bench/startup/bench_bare_window" \
    "$program" "$work/online-hosts" "$work/offline-hosts" "$runs" \
    "$build/bench/startup/bench_text_floor" "$work/stalled-hosts"
' startup-bench "$work" "$build" "$e2e" "$runs" "$program"
echo "load after: $(uptime)"
