# Sourced by the scripts that start helpers (a display, a window manager, a
# server, the program): `at_exit COMMAND` has COMMAND run when the script
# exits, whichever way it exits; the command registered last runs first. A
# subshell that registers commands runs them when it exits, and only those.
# They run with errexit and nounset off and their errors unheard, so one that
# finds its process already gone leaves none of the others undone (a `set -e`
# script's EXIT trap stops at its first failing command).
if [ -z "${_at_exit_sourced:-}" ]; then
  _at_exit_sourced=1
  _at_exit_commands=()
fi

at_exit() {
  _at_exit_commands=("$BASHPID:$1" "${_at_exit_commands[@]}")
  trap _run_at_exit EXIT
}

_run_at_exit() {
  set +eu
  local entry
  for entry in "${_at_exit_commands[@]}"; do
    [ "${entry%%:*}" = "$BASHPID" ] && eval "${entry#*:}" 2>/dev/null
  done
}
