#!/usr/bin/env bash
# The real program online under a reparenting window manager ($2: openbox,
# icewm or xfwm4): the main window's outer frame at (204, 1), the strip docked
# under that frame from its first show, one task-bar entry for the program,
# the strip never taking the focus, and the About window framed at (268, 246),
# transient for the main window and listed in no task bar or pager, and the
# font dialog taking typed keys. Geometry comes from xwininfo and
# _NET_FRAME_EXTENTS (xdotool counts the frame offset twice under a
# reparenting manager). The site names resolve to 127.0.0.1 through a private
# /etc/hosts in the test's own namespaces (run_isolated).
set -euo pipefail
bin=$1
wm=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v "$wm" >/dev/null || { echo "SKIP: $wm is not installed"; exit 77; }
source "$here/harness.sh"
source "$here/stand-in-sites.sh"
run_isolated "$@"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
write_stand_in_hosts "$work/hosts"
start_stand_in_sites "$work/hosts" "$work/requests.log"
start_xvfb
case $wm in
  # xfwm4 keeps its settings in xfconf, reached over a D-Bus session.
  xfwm4) start_wm dbus-run-session -- xfwm4 --compositor=off ;;
  *) start_wm "$wm" ;;
esac
"$bin" & pid=$!
at_exit "kill $pid"
fail() { echo "FAIL ($wm): $*"; exit 1; }

main=$(hex "$(wait_window "$MAIN_TITLE")") || fail "no main window"
strip=$(hex "$(wait_window "$STRIP_TITLE")") || fail "the strip did not show"
wait_for_request "$work/requests.log" /ad/1.php || fail "page 1 was not requested"
sleep 0.5
# Looked up again, should the strip's native window have been made anew
# (desktop_managers.sh checks that it is made once).
strip=$(hex "$(wait_window "$STRIP_TITLE")") || fail "the strip did not stay"

read -r mx my < <(frame_origin "$main")
read -r ml mr mt mb < <(frame_extents "$main")
read -r mw mh < <(client_size "$main")
echo "main frame at $mx,$my, extents l=$ml r=$mr t=$mt b=$mb, client ${mw}x$mh"
[ $((ml + mr + mt + mb)) -gt 0 ] || fail "the manager put no frame around the main window"
[ "$mx,$my" = "204,1" ] || fail "main frame at $mx,$my, expected 204,1"

read -r sx sy < <(frame_origin "$strip")
read -r sw sh < <(client_size "$strip")
read -r sl sr st sb < <(frame_extents "$strip")
below=$((my + mt + mh + mb))
echo "strip at $sx,$sy size ${sw}x$sh, extents l=$sl r=$sr t=$st b=$sb"
[ "$sx,$sy" = "204,$below" ] || fail "strip at $sx,$sy, expected 204,$below under the main frame"
[ "${sw}x$sh" = "448x60" ] || fail "strip size ${sw}x$sh"
[ $((sl + sr + st + sb)) = 0 ] || fail "the manager framed the strip"
has_atom "$strip" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR || fail "strip not skipped by task bars"
has_atom "$strip" _NET_WM_STATE _NET_WM_STATE_SKIP_PAGER || fail "strip not skipped by pagers"
echo "strip type: $(xprop -id "$strip" _NET_WM_WINDOW_TYPE | sed "s/.*= //")"
has_atom "$strip" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_UTILITY || fail "strip type"
[ "$(transient_for "$strip")" = "$main" ] || fail "strip not transient for the main window"
xprop -id "$strip" WM_HINTS | grep -q "accepts input or input focus: False" ||
  fail "the strip would take the focus"
[ "$(active_window)" = "$main" ] || fail "active window $(active_window), not the main window"

listed=$(taskbar_windows "$pid")
echo "task bar lists: $listed"
[ "$listed" = "$main" ] || fail "expected the main window alone on the task bar"

# "关于..." is the next to last item of the background menu.
pick_from_end "$main" 8 8 2
about=$(hex "$(wait_window "$ABOUT_TITLE")") || fail "the About window did not show"
sleep 0.5
read -r ax ay < <(frame_origin "$about")
read -r al ar at ab < <(frame_extents "$about")
echo "About frame at $ax,$ay, extents l=$al r=$ar t=$at b=$ab"
[ "$ax,$ay" = "268,246" ] || fail "About frame at $ax,$ay, expected 268,246"
[ "$at" -gt 0 ] || fail "the About window lost its title bar"
[ "$(transient_for "$about")" = "$main" ] || fail "About not transient for the main window"
# The manager has taken the About window on (it is in its client list) with
# both skip states: managers write _NET_WM_STATE back as they hold it.
xprop -root _NET_CLIENT_LIST | grep -qw "$about" || fail "About not in the client list"
echo "About _NET_WM_STATE: $(net_wm_state "$about"), type: $(xprop -id "$about" _NET_WM_WINDOW_TYPE | sed "s/.*= //")"
has_atom "$about" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR || fail "About not skipped by task bars"
has_atom "$about" _NET_WM_STATE _NET_WM_STATE_SKIP_PAGER || fail "About not skipped by pagers"
listed=$(taskbar_windows "$pid")
echo "task bar lists with the About window open: $listed"
[ "$listed" = "$main" ] || fail "expected the main window alone on the task bar"
listed=$(pager_windows "$pid")
echo "pager shows with the About window open: $listed"
[ "$listed" = "$main" ] || fail "expected the main window alone in the pager"

[ "$(active_window)" = "$about" ] || fail "the About window is not active"

# Moved by the user and closed, it opens again where it was left.
wmctrl -i -r "$about" -e 0,300,280,-1,-1
for _ in $(seq 100); do
  read -r ax ay < <(frame_origin "$about")
  [ "$ax,$ay" = "268,246" ] || break
  sleep 0.1
done
sleep 0.2 # a manager may place it in more than one step
read -r ax ay < <(frame_origin "$about")
moved="$ax,$ay"
echo "About moved to $moved"
[ "$moved" != "268,246" ] || fail "the About window could not be moved"
xdotool key space # its only focusable control is the OK button
for _ in $(seq 100); do
  xwininfo -id "$about" | grep -q IsViewable || break
  sleep 0.1
done
xwininfo -id "$about" | grep -q IsViewable && fail "OK did not close the About window"
pick_from_end "$main" 12 12 2
about=$(hex "$(wait_window "$ABOUT_TITLE")") || fail "the About window did not show again"
sleep 0.5
read -r ax ay < <(frame_origin "$about")
echo "About shown again at $ax,$ay"
[ "$ax,$ay" = "$moved" ] || fail "the About window came back at $ax,$ay, not at $moved"
[ "$(transient_for "$about")" = "$main" ] || fail "About shown again not transient"
[ "$(taskbar_windows "$pid")" = "$main" ] || fail "About shown again has a task-bar entry"
[ "$(pager_windows "$pid")" = "$main" ] || fail "About shown again is shown by pagers"

# The font dialog of the title ("字体...", the second item of its menu) opens on
# its face list: keys typed into it pick a face, and Return accepts it.
read -r cx cy < <(client_origin "$main")
title=(199 78 116 45)
ink=$(dark_pixels "$main" "${title[@]}")
xdotool mousemove --sync $((cx + 250)) $((cy + 100)) click 3
sleep 0.5
xdotool key Down Down Return
font=$(hex "$(wait_window "Font")") || fail "the font dialog did not show"
sleep 0.5
[ "$(focus_window)" = "$font" ] || fail "the font dialog does not have the focus"
xdotool type --delay 20 "DejaVu Se"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name "^Font\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^Font\$" >/dev/null 2>&1 && fail "Return left the font dialog open"
sleep 0.3
echo "title ink: $ink before, $(dark_pixels "$main" "${title[@]}") in the face typed"
[ "$(dark_pixels "$main" "${title[@]}")" != "$ink" ] || fail "the title kept its face"
echo ok
