# Sourced by the scripts that run the program online: its site names resolve
# to 127.0.0.1, where promo_server.py answers, through a private /etc/hosts.
source "$(dirname "${BASH_SOURCE[0]}")/at-exit.sh"
STAND_IN_NAMES="www.bing.com www.morvane.example sites.morvane.example"

# Writes this machine's /etc/hosts with the site names added to $1.
write_stand_in_hosts() {
  cat /etc/hosts > "$1"
  echo "127.0.0.1 $STAND_IN_NAMES" >> "$1"
}

# Starts the stand-in server, logging requests to $1, as STAND_IN_PID,
# stopped when the script exits; returns once it answers.
start_stand_in_server() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  python3 "$here/promo_server.py" "$1" &
  STAND_IN_PID=$!
  at_exit "kill $STAND_IN_PID"
  for _ in $(seq 150); do (exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null && return 0; sleep 0.1; done
  echo "the stand-in server did not answer" >&2
  kill "$STAND_IN_PID" 2>/dev/null
  return 1
}

# Inside a mount namespace of the caller's own: puts the hosts file $1 over
# /etc/hosts and starts the stand-in server, logging requests to $2.
start_stand_in_sites() {
  mount --bind "$1" /etc/hosts
  start_stand_in_server "$2"
}

# Waits up to 20 s for the stand-in server's log $1 to record a request for
# the path $2; fails if none came.
wait_for_request() {
  for _ in $(seq 100); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.2; done
  return 1
}
