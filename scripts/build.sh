#!/usr/bin/env bash
# Configures and builds Morvane into build/ (or $MORVANE_BUILD_DIR), with
# Ninja in a new build folder, and ccache when it is installed
# (scripts/ccache-env.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
build=${MORVANE_BUILD_DIR:-build}
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"$(nproc)"
