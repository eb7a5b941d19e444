#!/usr/bin/env bash
# Configures and builds Morvane into build/ (or $MORVANE_BUILD_DIR) with the
# default preset (CMakePresets.json: Ninja, RelWithDebInfo), and ccache when
# it is installed (scripts/ccache-env.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
build=${MORVANE_BUILD_DIR:-build}
cmake --preset default -B "$build" "$@"
cmake --build "$build" -j"$(nproc)"
