# Sourced by the end-to-end scripts: window facts read with xwininfo and
# xprop. Window ids are hexadecimal (0x...), as xprop prints them.

hex() { [ -n "$1" ] && printf '0x%x\n' "$1"; }

# The client area's top-left corner on the screen.
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

client_size() {
  xwininfo -id "$1" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}'
}

# _NET_FRAME_EXTENTS as "left right top bottom"; zeros when there is none.
frame_extents() {
  local v
  v=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  echo "${v:-0 0 0 0}"
}

# The outer frame's top-left corner: the client's less the frame's widths.
frame_origin() {
  local x y l r t b
  read -r x y < <(client_origin "$1")
  read -r l r t b < <(frame_extents "$1")
  echo $((x - l)) $((y - t))
}

# Whether the atom list property $2 of window $1 holds atom $3.
has_atom() {
  xprop -id "$1" "$2" 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ' | tr , '\n' | grep -qx "$3"
}

transient_for() {
  local w
  w=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*' | head -n1)
  [ -n "$w" ] && hex "$w"
}

active_window() {
  hex "$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -n1)"
}

# The managed windows of process $1 that a task bar lists, the way task bars
# decide: not marked to be skipped, not of a kind that never gets an entry
# (dock, desktop, toolbar, menu, utility, splash), and not transient for
# another managed window, whose entry stands for it.
taskbar_windows() {
  local pid=$1 all w owner listed=()
  all=$(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r w; do hex "$w"; done)
  for w in $all; do
    [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.*= *//p')" = "$pid" ] || continue
    has_atom "$w" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR && continue
    local kind skip=0
    for kind in DOCK DESKTOP TOOLBAR MENU UTILITY SPLASH; do
      has_atom "$w" _NET_WM_WINDOW_TYPE "_NET_WM_WINDOW_TYPE_$kind" && skip=1
    done
    [ $skip = 1 ] && continue
    owner=$(transient_for "$w" || true)
    [ -n "$owner" ] && grep -qx "$owner" <<<"$all" && continue
    listed+=("$w")
  done
  echo "${listed[*]}"
}
