#!/usr/bin/env bash
# How often the windows' thread wakes while nothing happens: the program
# offline, the program with the strip showing page 1, and a bare browser
# view of the strip's size, alternating: run-wakeups-bench.sh <build-dir>
# [rounds (3)] [seconds a measure (30)]. Builds nothing: build
# bench_strip_wakeups and bench_view_wakeups first. Runs under a private
# Xvfb (no window manager) in a loopback-only network namespace.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
rounds=${2:-3}
seconds=${3:-30}
here=$(cd "$(dirname "$0")" && pwd)
echo "load before: $(uptime)"
unshare -n -- bash -c '
  set -euo pipefail
  ip link set lo up
  source "$1/../../tests/e2e/xvfb-session.sh"
  start_xvfb
  build=$2 rounds=$3 seconds=$4
  export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb
  for ((i = 0; i < rounds; ++i)); do
    "$build/bench/strip/bench_strip_wakeups" offline "$seconds" 2>/dev/null
    "$build/bench/strip/bench_strip_wakeups" strip "$seconds" 2>/dev/null
    "$build/bench/strip/bench_view_wakeups" "$seconds" 2>/dev/null
  done
' wakeups-bench "$here" "$build" "$rounds" "$seconds"
echo "load after: $(uptime)"
