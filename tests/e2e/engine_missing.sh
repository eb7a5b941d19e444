#!/usr/bin/env bash
# The real program online while the browser engine's own parts are missing:
# its helper process (QTWEBENGINEPROCESS_PATH pointing nowhere) or its
# resources (QTWEBENGINE_RESOURCES_PATH pointing nowhere). The strip stays
# hidden and nothing is fetched, the program says so in one line on stderr,
# keeps working (it stays up well past the time the strip would have shown)
# and ends with exit code 0 on SIGTERM.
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
fail() { echo "FAIL ($1): $2"; exit 1; }

for missing in QTWEBENGINEPROCESS_PATH=$work/nowhere/QtWebEngineProcess \
               QTWEBENGINE_RESOURCES_PATH=$work/nowhere; do
  name=${missing%%=*}
  : > "$work/requests.log"
  env "$missing" "$bin" 2> "$work/stderr.log" & pid=$!
  wait_window "$MAIN_TITLE" >/dev/null || fail $name "no main window"
  # The strip would show within a second or two; the engine, had it
  # started, would have ended the program by now.
  sleep 5
  kill -0 $pid 2>/dev/null || { cat "$work/stderr.log"; fail $name "the program ended"; }
  xdotool search --onlyvisible --name "^$STRIP_TITLE\$" >/dev/null 2>&1 && fail $name "a strip showed"
  xdotool search --onlyvisible --name "^$MAIN_TITLE\$" >/dev/null 2>&1 ||
    fail $name "the main window went"
  kill -TERM $pid
  wait $pid && code=0 || code=$?
  pid=
  said=$(grep -c "web strip" "$work/stderr.log" || true)
  echo "$name pointing nowhere: exit code $code, $said line(s) about the strip: $(grep "web strip" "$work/stderr.log" || true)"
  [ "$code" = 0 ] || { cat "$work/stderr.log"; fail $name "exit code $code"; }
  [ "$said" = 1 ] || { cat "$work/stderr.log"; fail $name "expected one line about the strip on stderr"; }
  [ ! -s "$work/requests.log" ] || fail $name "pages asked for: $(cat "$work/requests.log")"
done
echo ok
