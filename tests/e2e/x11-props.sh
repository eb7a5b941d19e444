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

# The managed windows of process $1 (in _NET_CLIENT_LIST) that a task bar
# lists: all but those marked to be skipped and those of a kind that never
# gets an entry (dock, desktop, toolbar, menu, utility, splash). A transient
# window counts too: icewm, for one, lists them by default
# (TaskBarShowTransientWindows).
taskbar_windows() {
  local pid=$1 w kind skip listed=()
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r w; do hex "$w"; done); do
    [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.*= *//p')" = "$pid" ] || continue
    has_atom "$w" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR && continue
    skip=0
    for kind in DOCK DESKTOP TOOLBAR MENU UTILITY SPLASH; do
      has_atom "$w" _NET_WM_WINDOW_TYPE "_NET_WM_WINDOW_TYPE_$kind" && skip=1
    done
    [ $skip = 1 ] && continue
    listed+=("$w")
  done
  echo "${listed[*]}"
}

# The managed windows of process $1 that a pager shows: all but those marked
# to be skipped by pagers.
pager_windows() {
  local pid=$1 w listed=()
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r w; do hex "$w"; done); do
    [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.*= *//p')" = "$pid" ] || continue
    has_atom "$w" _NET_WM_STATE _NET_WM_STATE_SKIP_PAGER && continue
    listed+=("$w")
  done
  echo "${listed[*]}"
}

# xwininfo's map state: IsViewable, IsUnMapped or IsUnviewable.
map_state() {
  xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}'
}

# ICCCM WM_STATE as the manager set it (Normal, Iconic, Withdrawn), or "-".
wm_state() {
  local s
  s=$(xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p')
  echo "${s:--}"
}

# _NET_WM_STATE as a space-separated list without the prefix, or "-".
net_wm_state() {
  local s
  s=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ' | tr , '\n' |
    sed 's/^_NET_WM_STATE_//' | tr '\n' ' ')
  s=${s% }
  echo "${s:--}"
}

# Waits up to $3 seconds (default 10) until window $1 is in map state $2.
wait_map_state() {
  local i
  for i in $(seq $((${3:-10} * 10))); do
    [ "$(map_state "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# How many pixels of a rectangle of window $1's client area ($2, $3: its
# top-left corner in the client area; $4 x $5: its size) are dark, as the
# screen shows them: ink of text.
dark_pixels() {
  local x y
  read -r x y < <(client_origin "$1")
  import -silent -window root -crop "$4x$5+$((x + $2))+$((y + $3))" +repage txt:- |
    awk -F'[(),]' 'NR == 1 {max = $3; next} $3 + $4 + $5 < 1.5 * max {n++} END {print n + 0}'
}

# The window that has the keyboard focus, or "-" when it is none or the root.
focus_window() {
  local w
  w=$(xdotool getwindowfocus 2>/dev/null) || { echo -; return; }
  hex "$w"
}
