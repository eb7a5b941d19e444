# Sourced first by every end-to-end script: what each of them needs to drive
# the real program. It brings in the display session (xvfb-session.sh) and the
# window facts (x11-props.sh), names the program's windows as the scripts look
# them up, and gives run_isolated, which every script calls before it starts
# anything.
_harness_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$_harness_dir/xvfb-session.sh"
source "$_harness_dir/x11-props.sh"

# The windows' titles.
MAIN_TITLE="Morvane Ver1.0"
STRIP_TITLE=Form2
ABOUT_TITLE=Form3

# pick_from_end WINDOW DX DY N: right-clicks WINDOW at (DX, DY) of its client
# area (the label's margin, for the main window's menu) and picks the item N
# places from the menu's end: "退出" is the last, "关于..." the next to last,
# "打印..." the third. A move to where the pointer already is never
# completes (--sync): a script that opens the menu again points elsewhere.
pick_from_end() {
  local window=$1 dx=$2 dy=$3 n=$4 cx cy keys=()
  read -r cx cy < <(client_origin "$window")
  xdotool mousemove --sync $((cx + dx)) $((cy + dy))
  xdotool click 3
  sleep 0.5
  for _ in $(seq "$n"); do keys+=(Up); done
  xdotool key "${keys[@]}" Return
}

# run_isolated "$@": runs the calling script again, with the same arguments,
# in network and mount namespaces of its own (and returns at once when it
# already is that run). Only loopback is up there, so nothing can reach
# beyond 127.0.0.0/8; the script's servers may take fixed ports (80 for the
# stand-in sites, 53 for a name server) and it may mount its own /etc/hosts
# or /etc/resolv.conf without meeting another test doing the same: ctest runs
# these scripts side by side. A script run from another one (the package test
# runs main_window.sh) gets namespaces of its own again. Needs root.
run_isolated() {
  [ "${MORVANE_ISOLATED_PID:-}" = "$$" ] && return 0
  # unshare and bash exec in place, so the run keeps this process's id.
  exec env MORVANE_ISOLATED_PID=$$ unshare -n -m --propagation private -- \
    bash -c 'ip link set lo up && exec bash "$@"' isolated "$0" "$@"
}
