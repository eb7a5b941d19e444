#!/usr/bin/env bash
# The program's windows minimise and come back together, whatever the window
# manager ($2: openbox, icewm, xfwm4, or none). Online (stand-in sites on
# 127.0.0.1) with the About window open: minimising the main window hides the
# strip and the About window as well; restoring it brings all three back in
# their places, and the window that had the focus before the minimise has it
# again: typed keys reach the main window's left column, or the About window,
# as they did before. With the About window closed, a restore leaves it closed.
# A strip that first shows while the main window is minimised (its probe
# answered late) comes with the main window's restore, docked, with page 1.
# Offline, the strip that never showed stays hidden after a restore.
# Under a manager the main window is minimised and restored the way task bars
# do it (WM_CHANGE_STATE, _NET_ACTIVE_WINDOW); without one, $3 (x11_wm_state)
# plays the manager's part. Window states are read with xwininfo and xprop.
set -euo pipefail
bin=$1
wm=$2
wmstate=$3
here=$(cd "$(dirname "$0")" && pwd)
[ "$wm" = none ] || command -v "$wm" >/dev/null || { echo "SKIP: $wm is not installed"; exit 77; }
source "$here/harness.sh"
source "$here/stand-in-sites.sh"
run_isolated "$@"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
write_stand_in_hosts "$work/hosts"
start_stand_in_sites "$work/hosts" "$work/requests.log"
server=$STAND_IN_PID
start_xvfb
pid=
dns=
at_exit '[ -z "$pid" ] || kill $pid; [ -z "$dns" ] || kill $dns'
case $wm in
  none) ;;
  xfwm4) start_wm dbus-run-session -- xfwm4 --compositor=off ;;
  *) start_wm "$wm" ;;
esac
fail() { echo "FAIL ($wm): $*"; exit 1; }

minimise() {
  if [ "$wm" = none ]; then "$wmstate" iconic "$1"; else xdotool windowminimize "$1"; fi
}
restore() {
  if [ "$wm" = none ]; then "$wmstate" normal "$1"; else wmctrl -i -a "$1"; fi
}
# One line per window: map state, WM_STATE and _NET_WM_STATE.
report() {
  local name w
  echo "$1:"
  for name in main strip about; do
    w=${!name:-}
    [ -n "$w" ] || continue
    printf "  %-5s %-11s WM_STATE %-9s _NET_WM_STATE %s\n" "$name" "$(map_state "$w")" \
      "$(wm_state "$w")" "$(net_wm_state "$w")"
  done
}
# Opens the About window from the background menu ("关于..." is the next to
# last item); $1 moves the pointer somewhere new, so that --sync returns.
open_about() {
  pick_from_end "$main" "$1" "$1" 2
  about=$(hex "$(wait_window "$ABOUT_TITLE")") || fail "the About window did not show"
  sleep 0.5
}
start_program() {
  "$bin" & pid=$!
  main=$(hex "$(wait_window "$MAIN_TITLE")") || fail "no main window"
}
stop_program() {
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null || true
  pid=
}

# --- online, About open ------------------------------------------------------
start_program
# The strip comes up after the main window: it is looked up once page 1 has
# been asked for.
wait_for_request "$work/requests.log" /ad/1.php || fail "page 1 was not requested"
sleep 0.5
strip=$(hex "$(wait_window "$STRIP_TITLE")") || fail "the strip did not show"
open_about 8
read -r sx sy < <(frame_origin "$strip")
read -r ax ay < <(frame_origin "$about")
report "shown"

minimise "$main"
wait_map_state "$main" IsUnMapped || fail "the main window was not minimised"
wait_map_state "$strip" IsUnMapped 10 || { report "minimised"; fail "the strip stayed on screen"; }
wait_map_state "$about" IsUnMapped 10 || { report "minimised"; fail "the About window stayed on screen"; }
# And they stay hidden.
sleep 1
report "minimised"
[ "$(map_state "$strip")" = IsUnMapped ] || fail "the strip came back while minimised"
[ "$(map_state "$about")" = IsUnMapped ] || fail "the About window came back while minimised"
[ "$wm" = none ] || [ "$(wm_state "$main")" = Iconic ] || fail "the manager did not iconify the main window"

restore "$main"
wait_map_state "$main" IsViewable || { report "restored"; fail "the main window did not come back"; }
wait_map_state "$strip" IsViewable 10 || { report "restored"; fail "the strip did not come back"; }
wait_map_state "$about" IsViewable 10 || { report "restored"; fail "the About window did not come back"; }
sleep 0.5
report "restored"
for w in main strip about; do
  has_atom "${!w}" _NET_WM_STATE _NET_WM_STATE_HIDDEN && fail "$w still marked hidden"
  [ "$wm" = none ] || [ "$(wm_state "${!w}")" = Normal ] || fail "$w not in the normal state"
done
read -r mx my < <(frame_origin "$main")
[ "$mx,$my" = "204,1" ] || fail "main frame at $mx,$my after the restore"
read -r x y < <(frame_origin "$strip")
[ "$x,$y" = "$sx,$sy" ] || fail "strip at $x,$y after the restore, was at $sx,$sy"
read -r x y < <(frame_origin "$about")
[ "$x,$y" = "$ax,$ay" ] || fail "About frame at $x,$y after the restore, was at $ax,$ay"
echo "active after the restore: $(active_window) (main $main, About $about)"

# --- keys after a restore go where they went before the minimise -------------
# The left column (82, 161 in the client area, 105 wide) is typed into at the
# end of its second line, right of its "文字", where the About window does
# not cover it; the line's ink shows what reached it. The About window's
# only focusable control is its OK button: a space there closes it.
line=(108 173 78 13)
for case in "main window, caret in the left column" "About window"; do
  if [ "$case" = "About window" ]; then
    read -r cx cy < <(client_origin "$about")
    xdotool mousemove --sync $((cx + 20)) $((cy + 150)) click 1 # an empty place
    expected=$about
  else
    read -r cx cy < <(client_origin "$main")
    xdotool mousemove --sync $((cx + 160)) $((cy + 179)) click 1
    sleep 0.3
    xdotool type --delay 20 MAIN
    expected=$main
  fi
  sleep 0.5
  [ "$(focus_window)" = "$expected" ] || fail "$case: the focus is on $(focus_window) before the minimise, not $expected"
  before=$(dark_pixels "$main" "${line[@]}")
  minimise "$main"
  wait_map_state "$main" IsUnMapped || fail "$case: the main window was not minimised"
  wait_map_state "$about" IsUnMapped 10 || fail "$case: the About window stayed on screen"
  restore "$main"
  wait_map_state "$main" IsViewable || fail "$case: the main window did not come back"
  wait_map_state "$about" IsViewable 10 || fail "$case: the About window did not come back"
  # The focus settles on one window and stays there.
  for _ in $(seq 100); do [ "$(focus_window)" = "$expected" ] && break; sleep 0.1; done
  sleep 0.5
  printf "%-40s focus %s, active %s (main %s, About %s)\n" "$case:" "$(focus_window)" \
    "$(active_window)" "$main" "$about"
  [ "$(focus_window)" = "$expected" ] || fail "$case: the focus went to $(focus_window) after the restore"
  [ "$wm" = none ] || [ "$(active_window)" = "$expected" ] ||
    fail "$case: $(active_window) is active after the restore"
  if [ "$case" = "About window" ]; then
    xdotool key space
    for _ in $(seq 100); do [ "$(map_state "$about")" = IsViewable ] || break; sleep 0.1; done
    [ "$(map_state "$about")" = IsViewable ] && fail "$case: the key did not reach the About window"
    open_about 12
  else
    xdotool type --delay 20 ZZZZ
    sleep 0.5
    after=$(dark_pixels "$main" "${line[@]}")
    echo "  ink of the typed line: $before before, $after after ZZZZ"
    [ $((after - before)) -ge 40 ] || fail "$case: the keys did not reach the left column"
    [ "$(map_state "$about")" = IsViewable ] || fail "$case: the About window closed"
  fi
done

# --- About closed: it stays closed --------------------------------------------
read -r cx cy < <(client_origin "$about")
xdotool mousemove --sync $((cx + 157)) $((cy + 188)) # its OK button
xdotool click 1
# Closing may also destroy its native window: then it has no map state.
for _ in $(seq 100); do [ "$(map_state "$about")" = IsViewable ] || break; sleep 0.1; done
[ "$(map_state "$about")" = IsViewable ] && fail "OK did not close the About window"
minimise "$main"
wait_map_state "$main" IsUnMapped || fail "the main window was not minimised again"
wait_map_state "$strip" IsUnMapped 10 || fail "the strip stayed on screen the second time"
restore "$main"
wait_map_state "$main" IsViewable || fail "the main window did not come back again"
wait_map_state "$strip" IsViewable 10 || fail "the strip did not come back again"
sleep 1
about=
report "About closed, minimised and restored"
xdotool search --onlyvisible --name "^$ABOUT_TITLE\$" >/dev/null 2>&1 && fail "the closed About window came back"
stop_program

# --- minimised before the strip first shows -----------------------------------
# The probe waits on its name lookup (late_dns.py answers only when let
# go) while the main window maps and is minimised; then the lookup is
# answered, the probe reaches the site and page 1 is asked for while the
# main window is away. The restore brings the strip, docked, with page 1.
sed "s/ www.bing.com//" "$work/hosts" > "$work/hosts-late"
printf "nameserver 127.0.0.1\noptions timeout:10 attempts:1\n" > "$work/resolv-late"
rm -f "$work/release"
python3 "$here/late_dns.py" "$work/release" 20 > "$work/dns.log" & dns=$!
for _ in $(seq 150); do grep -q listening "$work/dns.log" 2>/dev/null && break; sleep 0.1; done
mount --bind "$work/hosts-late" /etc/hosts
mount --bind "$work/resolv-late" /etc/resolv.conf
: > "$work/requests.log"
start_program
strip="" about=""
minimise "$main"
wait_map_state "$main" IsUnMapped || fail "the main window was not minimised at once"
touch "$work/release"
wait_for_request "$work/requests.log" /ad/1.php || fail "page 1 was not asked for while minimised"
sleep 1.5
xdotool search --onlyvisible --name "^$STRIP_TITLE\$" >/dev/null 2>&1 &&
  fail "the strip showed while the main window was minimised"
restore "$main"
wait_map_state "$main" IsViewable || fail "the main window did not come back"
strip=$(hex "$(wait_window "$STRIP_TITLE")") || {
  report "restored"
  for w in $(xdotool search --name "^$STRIP_TITLE\$" 2>/dev/null); do
    w=$(hex "$w")
    echo "  strip window $w: $(map_state "$w"), WM_STATE $(wm_state "$w"), _NET_WM_STATE $(net_wm_state "$w")"
  done
  fail "the strip did not show on the restore"
}
# Looked up again, should its native window have been made anew.
sleep 1
strip=$(hex "$(wait_window "$STRIP_TITLE")") || { report "restored"; fail "the strip did not stay"; }
report "first shown while minimised, restored"
read -r x y < <(frame_origin "$strip")
[ "$x,$y" = "$sx,$sy" ] || fail "strip at $x,$y after the restore, docked at $sx,$sy"
grep -qx /ad/1.php "$work/requests.log" || fail "page 1 was not asked for"
stop_program
umount /etc/resolv.conf
umount /etc/hosts
kill $dns 2>/dev/null || true
wait $dns 2>/dev/null || true
dns=

# --- offline: the strip never shows --------------------------------------------
kill $server 2>/dev/null
wait $server 2>/dev/null || true
start_program
strip="" about=""
sleep 2
xdotool search --onlyvisible --name "^$STRIP_TITLE\$" >/dev/null 2>&1 && fail "a strip showed offline"
minimise "$main"
wait_map_state "$main" IsUnMapped || fail "the main window was not minimised offline"
restore "$main"
wait_map_state "$main" IsViewable || fail "the main window did not come back offline"
sleep 1
report "offline, minimised and restored"
xdotool search --onlyvisible --name "^$STRIP_TITLE\$" >/dev/null 2>&1 && fail "the restore showed a strip never shown"
stop_program
echo ok
