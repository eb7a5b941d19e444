#!/usr/bin/env bash
# The real program online: its site names resolve to 127.0.0.1 (a private
# /etc/hosts in the test's own namespaces, run_isolated) where a stand-in
# server answers. The strip must come up docked under the main window with page 1.
# Then the same program without its browser module (a copy of the executable
# with no lib/morvane/modules beside it): the strip stays hidden, the program says so
# in one line on stderr, keeps working and ends with exit code 0.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
source "$here/stand-in-sites.sh"
run_isolated "$@"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
write_stand_in_hosts "$work/hosts"
start_stand_in_sites "$work/hosts" "$work/requests.log"
start_xvfb
pid=
at_exit '[ -z "$pid" ] || kill $pid'
"$bin" & pid=$!
main=$(wait_window "$MAIN_TITLE") || { echo "FAIL: no main window"; exit 1; }
strip=$(wait_window "$STRIP_TITLE") || { echo "FAIL: the strip did not show"; kill $pid; exit 1; }
wait_for_request "$work/requests.log" /ad/1.php || true
# Looked up again, should the strip's native window have been made anew.
sleep 0.5
strip=$(wait_window "$STRIP_TITLE") || { echo "FAIL: the strip did not stay"; kill $pid; exit 1; }
read -r sx sy < <(client_origin "$strip")
read -r sw sh < <(client_size "$strip")
echo "strip at $sx,$sy size ${sw}x$sh"
wait_for_request "$work/requests.log" /ad/1.php || true
echo "requests: $(tr "\n" " " < "$work/requests.log" 2>/dev/null)"
kill $pid; wait $pid 2>/dev/null || true
[ "$sx,$sy" = "204,502" ] || { echo "FAIL: strip not docked under the main window"; exit 1; }
[ "${sw}x$sh" = "448x60" ] || { echo "FAIL: strip size"; exit 1; }
grep -q "^/ad/1.php$" "$work/requests.log" || { echo "FAIL: page 1 was not requested"; exit 1; }

mkdir -p "$work/alone/bin"
cp "$bin" "$work/alone/bin/morvane"
: > "$work/requests.log"
"$work/alone/bin/morvane" 2> "$work/stderr.log" & pid=$!
main=$(wait_window "$MAIN_TITLE") || { echo "FAIL: no main window without the module"; kill $pid; exit 1; }
sleep 1
if xdotool search --onlyvisible --name "^$STRIP_TITLE\$" >/dev/null 2>&1; then
  echo "FAIL: a strip showed without the module"; kill $pid; exit 1
fi
# The program goes on: its menu still ends it, with exit code 0.
pick_from_end "$main" 8 8 1
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "FAIL: the program without its module did not end"; kill $pid; exit 1; }
wait $pid && code=0 || code=$?
said=$(grep -c "web strip" "$work/stderr.log" || true)
echo "without the module: exit code $code, $said line(s) about the strip: $(grep "web strip" "$work/stderr.log" || true)"
[ "$code" = 0 ] || { echo "FAIL: exit code $code without the module"; exit 1; }
[ "$said" = 1 ] || { echo "FAIL: expected one line about the strip on stderr"; exit 1; }
[ ! -s "$work/requests.log" ] || { echo "FAIL: pages asked for without the module: $(cat "$work/requests.log")"; exit 1; }
echo ok
