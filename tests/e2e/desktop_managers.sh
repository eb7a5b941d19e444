#!/usr/bin/env bash
# The program online under the managers of the common desktops ($2: openbox,
# mutter (GNOME, in its X11 mode), kwin_x11 (KDE Plasma, with its Breeze
# frames), or in their Wayland modes mutter-wayland and kwin_wayland, where
# the program runs on their Xwayland), one table of what a user sees: the
# strip's top-left corner against the main window's outer bottom-left
# corner, within a pixel, at start, after the main window is moved and the
# pointer passes over its margin, and after the program is minimised from
# its task-bar entry (WM_CHANGE_STATE Iconic) and restored
# (_NET_ACTIVE_WINDOW); the minimise itself; the focus and typed keys back in
# the main window after the restore; the strip shown once at start, its
# window never replaced, across a page tick too; and, with the main window
# low on the screen, the strip docked partly off the screen or hidden, never
# over the main window. The strip is a utility window tied to the main
# window: no task-bar entry, never the focus, not kept above other programs.
# Geometry comes from xwininfo and _NET_FRAME_EXTENTS; the site names
# resolve to 127.0.0.1 through a private /etc/hosts (run_isolated).
set -euo pipefail
bin=$1
wm=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v "${wm%-wayland}" >/dev/null || { echo "SKIP: ${wm%-wayland} is not installed"; exit 77; }
source "$here/harness.sh"
source "$here/stand-in-sites.sh"
run_isolated "$@"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
write_stand_in_hosts "$work/hosts"
start_stand_in_sites "$work/hosts" "$work/requests.log"
wayland=0
case $wm in
  mutter-wayland) wayland=1; start_wayland mutter ;;
  kwin_wayland) wayland=1; start_wayland kwin_wayland ;;
  *) start_xvfb ;;
esac
case $wm in
  # mutter and KWin keep settings and services on a D-Bus session; mutter
  # replaces nothing here and runs without a session manager.
  mutter) start_wm dbus-run-session -- mutter --x11 --replace --sm-disable ;;
  kwin_x11) QT_QPA_PLATFORM=xcb start_wm dbus-run-session -- kwin_x11 --replace ;;
  mutter-wayland | kwin_wayland) ;;
  *) start_wm "$wm" ;;
esac
fail() { echo "FAIL ($wm): $*"; exit 1; }

# --- start: the strip shows once ---------------------------------------------
# The windows made on the display are recorded (xev on the root window) from
# the program's start until a while after page 1 was asked for: the strip's
# window, 448 x 60, is made once. A strip made anew at its first page (an
# OpenGL window replacing the first one) blinks, however fast the manager
# maps the second one.
xev -root -event substructure > "$work/xev.log" 2>&1 & xev=$!
at_exit "kill $xev"
sleep 0.5
"$bin" & pid=$!
at_exit "kill $pid"
main=$(hex "$(wait_window "$MAIN_TITLE")") || fail "no main window"
wait_for_request "$work/requests.log" /ad/1.php || fail "page 1 was not requested"
strip=$(hex "$(wait_window "$STRIP_TITLE")") || fail "the strip did not show"
sleep 3
# The program's own windows share the main window's client id base (the X
# server's default mask, 21 bits), the manager's frames do not.
made=$(grep -o 'window 0x[0-9a-f]*, ([-0-9]*,[-0-9]*), width 448, height 60' "$work/xev.log" |
  awk '{print $2}' | tr -d , | sort -u | while read -r w; do
    [ $((w & ~0x1fffff)) = $((main & ~0x1fffff)) ] && echo "$w"
  done)
echo "strip windows made: $(echo $made) (the strip: $strip)"
[ "$made" = "$strip" ] || fail "the strip's window was made more than once: $(echo $made)"

has_atom "$strip" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_UTILITY || fail "strip type"
[ "$(transient_for "$strip")" = "$main" ] || fail "strip not transient for the main window"
xprop -id "$strip" WM_HINTS | grep -q "accepts input or input focus: False" ||
  fail "the strip would take the focus"
for state in ABOVE STAYS_ON_TOP; do
  has_atom "$strip" _NET_WM_STATE "_NET_WM_STATE_$state" && fail "the strip is kept above other programs"
done
[ "$(active_window)" = "$main" ] || fail "active window $(active_window), not the main window"
listed=$(taskbar_windows "$pid")
echo "task bar lists: $listed"
[ "$listed" = "$main" ] || fail "expected the main window alone on the task bar"

# The strip's corner against the main frame's bottom-left: "gap / left
# offset" in pixels, both within one.
docked() {
  local mx my ml mr mt mb mw mh sx sy sw sh gap off
  read -r mx my < <(frame_origin "$main")
  read -r ml mr mt mb < <(frame_extents "$main")
  read -r mw mh < <(client_size "$main")
  read -r sx sy < <(frame_origin "$strip")
  read -r sw sh < <(client_size "$strip")
  gap=$((sy - (my + mt + mh + mb)))
  off=$((sx - mx))
  printf "%-28s main frame at %s,%s, strip %sx%s at %s,%s: gap %s / left offset %s\n" \
    "$1:" "$mx" "$my" "$sw" "$sh" "$sx" "$sy" "$gap" "$off"
  [ "${sw}x$sh" = 448x60 ] && [ "${gap#-}" -le 1 ] && [ "${off#-}" -le 1 ]
}
wait_docked() {
  for _ in $(seq 50); do docked "$1" >/dev/null && break; sleep 0.1; done
  docked "$1" || fail "the strip is not docked $1"
}
wait_docked "at start"
read -r mx my < <(frame_origin "$main")
[ "$mx,$my" = "204,1" ] || fail "main frame at $mx,$my, expected 204,1"

# --- moved, then the pointer over the margin ------------------------------------
wmctrl -i -r "$main" -e 0,300,150,-1,-1
for _ in $(seq 100); do
  read -r mx my < <(frame_origin "$main")
  [ "$mx,$my" = "204,1" ] || break
  sleep 0.1
done
sleep 0.3 # a manager may place it in more than one step
[ "$mx,$my" != "204,1" ] || fail "the main window could not be moved"
read -r cx cy < <(client_origin "$main")
xdotool mousemove --sync $((cx + 8)) $((cy + 200)) # the left margin
xdotool mousemove --sync $((cx + 10)) $((cy + 210))
wait_docked "after a move and the margin"

# --- minimised from the task bar and restored --------------------------------------
# The caret is put at the end of the left column's second line and typed into
# first; after the restore the keys must land there again.
line=(108 173 78 13)
xdotool mousemove --sync $((cx + 160)) $((cy + 179)) click 1
sleep 0.3
xdotool type --delay 20 MAIN
sleep 0.3
[ "$(focus_window)" = "$main" ] || fail "the focus is on $(focus_window) before the minimise, not the main window"
# Xwayland gives no picture of its root window: there the focus stands for
# the keys.
ink() { if [ $wayland = 1 ]; then echo 0; else dark_pixels "$main" "${line[@]}"; fi; }
before=$(ink)
xdotool windowminimize "$main"
for _ in $(seq 100); do [ "$(wm_state "$main")" = Iconic ] && break; sleep 0.1; done
[ "$(wm_state "$main")" = Iconic ] || fail "the manager did not minimise the main window (WM_STATE $(wm_state "$main"))"
wait_map_state "$strip" IsUnMapped 10 || fail "the strip stayed on screen"
sleep 1
echo "minimised: main WM_STATE $(wm_state "$main"), _NET_WM_STATE $(net_wm_state "$main"); strip $(map_state "$strip")"
[ "$(map_state "$strip")" = IsUnMapped ] || fail "the strip came back while minimised"
wmctrl -i -a "$main"
for _ in $(seq 100); do [ "$(wm_state "$main")" = Normal ] && break; sleep 0.1; done
[ "$(wm_state "$main")" = Normal ] || fail "the main window did not come back"
wait_map_state "$main" IsViewable || fail "the main window is not on screen"
wait_map_state "$strip" IsViewable 10 || fail "the strip did not come back"
wait_docked "after minimise and restore"
for _ in $(seq 100); do [ "$(focus_window)" = "$main" ] && break; sleep 0.1; done
sleep 0.5
echo "after the restore: focus $(focus_window), active $(active_window) (main $main)"
[ "$(focus_window)" = "$main" ] || fail "the focus went to $(focus_window) after the restore"
xdotool type --delay 20 ZZZZ
sleep 0.5
after=$(ink)
if [ $wayland = 0 ]; then
  echo "ink of the typed line: $before before, $after after ZZZZ"
  [ $((after - before)) -ge 40 ] || fail "the keys typed after the restore did not reach the left column"
fi
[ "$(taskbar_windows "$pid")" = "$main" ] || fail "the restore gave the strip a task-bar entry"

# --- a main window low on the screen -----------------------------------------------
# Its frame ends 20 rows above the screen's bottom: the strip docks partly
# off the screen, or, where the manager will not have that (mutter pushes it
# back up over the design), it stays hidden. It never covers the main
# window. Moved back up, the strip docks and shows again.
read -r _ screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
read -r ml mr mt mb < <(frame_extents "$main")
read -r mw mh < <(client_size "$main")
low=$((screen_h - (mt + mh + mb) - 20))
wmctrl -i -r "$main" -e 0,300,$low,-1,-1
for _ in $(seq 100); do
  read -r mx my < <(frame_origin "$main")
  [ "$my" = 150 ] || break
  sleep 0.1
done
sleep 0.3
read -r cx cy < <(client_origin "$main")
# The top margin: the strip left behind lies over the left one now.
xdotool mousemove --sync $((cx + 100)) $((cy + 8))
xdotool mousemove --sync $((cx + 110)) $((cy + 10))
sleep 2
read -r mx my < <(frame_origin "$main")
read -r sx sy < <(frame_origin "$strip")
bottom=$((my + mt + mh + mb))
echo "low on the screen ($screen_h rows): main frame at $mx,$my to row $bottom, strip $(map_state "$strip") at $sx,$sy"
if [ "$(map_state "$strip")" = IsViewable ]; then
  [ $((sy - bottom)) -ge -1 ] || fail "the strip covers the bottom $((bottom - sy)) rows of the main window"
  docked "low on the screen" || fail "the strip is shown but not docked low on the screen"
fi
wmctrl -i -r "$main" -e 0,300,150,-1,-1
for _ in $(seq 100); do
  read -r mx my < <(frame_origin "$main")
  [ "$my" = 150 ] && break
  sleep 0.1
done
read -r cx cy < <(client_origin "$main")
xdotool mousemove --sync $((cx + 120)) $((cy + 8))
xdotool mousemove --sync $((cx + 130)) $((cy + 10))
wait_map_state "$strip" IsViewable 10 || fail "the strip did not show again once it fitted"
wait_docked "moved back up"

# --- a page tick ------------------------------------------------------------------
# The first tick, 55 s after the start, asks for page 1 again: the strip stays
# the same window, on the screen and docked.
ticked() { [ "$(grep -cx /ad/1.php "$work/requests.log")" -ge 2 ]; }
for _ in $(seq 900); do ticked && break; sleep 0.1; done
ticked || fail "no page tick came"
sleep 2
[ "$(map_state "$strip")" = IsViewable ] || fail "the strip left the screen at the page tick"
[ "$(hex "$(wait_window "$STRIP_TITLE")")" = "$strip" ] || fail "the page tick made the strip's window anew"
wait_docked "after a page tick"
echo ok
