#!/usr/bin/env bash
# A keyboard-only user with a screen reader. On a virtual X display with an
# accessibility bus of its own (at-spi2-core) and Qt's accessibility on,
# keyboard_reader.py reads the main window's accessible tree over AT-SPI and
# goes through the keyboard's routes to the menus and their dialogs with
# xdotool's keys alone (no pointer event at all): Shift+F10 and the Menu key
# in the columns, F10, Alt+T and Alt+B, a new title typed in and heard, and
# "打印..." to the print dialog, confirmed with Return. The default cups-pdf
# queue of the private print server (private-cups.sh) then writes the label's
# PDF, and F10, Up, Return ("退出") ends the program with 0. Exit code 77
# (skipped) without that print server.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${MORVANE_CUPS_DIR:-}" ] || { echo "SKIP: prints only to the private CUPS server of private-cups.sh"; exit 77; }
lpstat -r 2>/dev/null | grep -q "is running" || { echo "FAIL: the private CUPS server does not run"; exit 1; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "FAIL: python3-pyatspi is not installed"; exit 1; }
for tool in dbus-daemon xdotool pdfinfo; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

source "$here/harness.sh"
run_isolated "$@"
start_xvfb 1280x1024x24 96
# A desktop's window manager gives the focus back to the main window when a
# dialog closes.
command -v openbox >/dev/null || { echo "FAIL: openbox is not installed"; exit 1; }
start_wm openbox

# A session bus of the test's own, on which the desktop's accessibility bus
# (at-spi-bus-launcher) starts when first asked for; ended with the helpers
# it started.
work=$(mktemp -d)
at_exit "rm -rf $work"
setsid dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
  --print-address=3 3>"$work/address" >/dev/null 2>&1 &
bus=$!
at_exit "kill -- -$bus"
for _ in $(seq 100); do
  [ -s "$work/address" ] && break
  sleep 0.05
done
[ -s "$work/address" ] || { echo "FAIL: the session bus did not start"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

out=$MORVANE_CUPS_DIR/pdf
export MORVANE_START_DATE=$(date +%F)
# The screen reader listens before the program starts, as on a desktop.
/usr/bin/python3 "$here/keyboard_reader.py" "$work" &
reader=$!
at_exit "kill $reader"
for _ in $(seq 200); do
  [ -e "$work/listening" ] && break
  kill -0 $reader 2>/dev/null || break
  sleep 0.05
done
[ -e "$work/listening" ] || { echo "FAIL: the reader did not start listening"; exit 1; }
"$bin" &
pid=$!
at_exit "kill $pid"
echo $pid >"$work/pid"
id=$(wait_window "$MAIN_TITLE") || { echo "FAIL: main window did not appear"; exit 1; }
# The keyboard's focus in the window, as a desktop gives it to a new window.
xdotool windowactivate --sync "$id"
touch "$work/focused"
wait $reader || { echo "FAIL: the reader ended with $?"; exit 1; }
[ -e "$work/checkpoint" ] || { echo "FAIL: the print dialog was not reached"; exit 1; }

pdf=
for _ in $(seq 600); do
  pdf=$(find "$out" -name '*.pdf' -newer "$work/checkpoint" | head -n1)
  [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && break
  pdf=
  sleep 0.1
done
if [ -z "$pdf" ]; then
  echo "FAIL: no PDF within 60 s; the print server's jobs:"
  lpstat -W all -o 2>&1 | sed 's/^/  /'
  tail -n 5 "${MORVANE_CUPS_LOG:-/dev/null}" 2>/dev/null | sed 's/^/  server: /'
  exit 1
fi
echo "printed $(basename "$pdf"): $(pdfinfo "$pdf" | grep -E '^Pages' | tr -s ' ')"

/usr/bin/python3 "$here/keyboard_reader.py" "$work" --exit
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && { echo "FAIL: the program did not end"; exit 1; }
wait $pid && code=0 || code=$?
echo "exit code $code"
[ "$code" = 0 ]
echo "PASS"
