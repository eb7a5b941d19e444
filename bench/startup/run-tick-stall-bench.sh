#!/usr/bin/env bash
# The UI thread's longest stall over one Timer1 tick with the probe host
# stalled: run-tick-stall-bench.sh <build-dir> [repeats]. Builds nothing:
# build bench_tick_stall first. Runs under a private Xvfb (no window manager)
# in a loopback-only network namespace.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
repeats=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
echo "load before: $(uptime)"
unshare -n -- bash -c '
  set -euo pipefail
  ip link set lo up
  source "$1/../../tests/e2e/xvfb-session.sh"
  start_xvfb
  QT_QPA_PLATFORM=xcb "$2/bench/startup/bench_tick_stall" "$3"
' tick-stall "$here" "$build" "$repeats"
echo "load after: $(uptime)"
