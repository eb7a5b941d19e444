#!/usr/bin/env bash
# The process tree's memory (PSS) while each hostile page shows in the web
# strip, and 20 s after the next tick has shown a healthy page:
# run-strip-bench.sh <build-dir> [seconds each page shows (55)] [row names...].
# run-strip-bench.sh <build-dir> soak [ticks]: healthy pages, a tick every 5 s.
# Builds nothing: build bench_strip first. Runs under a private Xvfb (no
# window manager) in a loopback-only network namespace. Heavy: the engine
# takes both cores for a while.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
echo "load before: $(uptime)"
unshare -n -- bash -c '
  set -euo pipefail
  ip link set lo up
  source "$1/../../tests/e2e/xvfb-session.sh"
  start_xvfb
  build=$2; shift 2
  QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb "$build/bench/strip/bench_strip" "$@"
' strip-bench "$here" "$build" "$@"
echo "load after: $(uptime)"
