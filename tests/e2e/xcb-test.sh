#!/usr/bin/env bash
# Runs a QTest executable ($1, further arguments passed on) on a private Xvfb
# display through Qt's X11 platform, without a window manager.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
run_isolated "$@"
start_xvfb
QT_QPA_PLATFORM=xcb "$@"
