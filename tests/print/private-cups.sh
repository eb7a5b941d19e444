#!/usr/bin/env bash
# Runs a command beside a CUPS server of its own, so that printing tests leave
# the machine's printing set-up exactly as it was.
#   tests/print/private-cups.sh DIR COMMAND...
# The server's logs stay under DIR (DIR/log/error_log and the like) for a look
# after the run. Everything the filters, the backend and cups-pdf touch lives
# in a folder of the run's own under /tmp (mode 0755), because they work as
# other users (lp, nobody) who may not reach DIR: the build tree of a checkout
# under a private folder (a home of mode 0700, a `mktemp -d`) is closed to
# them. That folder holds the server's ServerRoot (etc/, with the queues'
# PPDs), its socket (cups.sock), spool (spool/, with the job files), cache and
# state, and the PDFs cups-pdf writes (pdf/<user>/, pdf/ANONYMOUS/); it is
# removed when the command ends (a run killed before that leaves it behind,
# named in DIR/runtime, and the next run removes it). The command sees:
#   MORVANE_CUPS_DIR  that folder;
#   MORVANE_CUPS_LOG  the server's error_log, where failed jobs say why;
#   MORVANE_CUPSD_PID the server's process (tests stop it to play a hung
#                     print server);
#   CUPS_SERVER / CUPS_SERVERROOT, which lead every CUPS client to the server.
# The command and the server run in a mount namespace of their own, in which
#  - /etc/cups/cups-pdf.conf, read by cups-pdf from that fixed path, is the
#    run's copy (the machine's file is never written);
#  - /run/cups is an empty folder, so the machine's own cupsd, running or not,
#    can be neither reached nor disturbed.
# The queues are those of scripts/start-cups.sh. The server stops when the
# command ends.
# Needs root (a mount namespace and cupsd); exit code 77 (skipped) otherwise.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DIR COMMAND..." >&2; exit 2; }
dir=$1
shift
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: a private CUPS server needs root"
  exit 77
fi
for tool in cupsd lpadmin unshare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f /etc/cups/cups-pdf.conf ] || { echo "SKIP: cups-pdf is not installed"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)

if [ "${MORVANE_PRIVATE_CUPS_INSIDE:-}" != 1 ]; then
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  exec env MORVANE_PRIVATE_CUPS_INSIDE=1 unshare -m --propagation private -- \
    bash "$here/private-cups.sh" "$dir" "$@"
fi

# Inside the mount namespace from here on.
log=$dir/log
# What a killed run left behind.
if [ -f "$dir/runtime" ]; then
  stale=$(cat "$dir/runtime")
  case $stale in /tmp/morvane-cups.*) [ -d "$stale" ] && rm -rf -- "$stale" ;; esac
  rm -f "$dir/runtime"
fi
rm -rf "$log"
mkdir -p "$log"
# /tmp rather than $TMPDIR: a user's own temporary folder may be private too.
run=$(mktemp -d /tmp/morvane-cups.XXXXXXXX)
echo "$run" >"$dir/runtime"
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill -CONT "$cupsd_pid" 2>/dev/null || true
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  umount /etc/cups/cups-pdf.conf /run/cups 2>/dev/null || true
  rm -rf -- "$run"
  rm -f "$dir/runtime"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
chmod 755 "$run"
mkdir -p "$run"/{etc/ppd,spool/tmp,cache,state,run,pdf,cups-pdf-spool}
chmod 1777 "$run/pdf"
cat >"$run/etc/cupsd.conf" <<EOF
Listen $run/cups.sock
LogLevel warn
Browsing Off
DefaultShared No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$run/etc/cups-files.conf" <<EOF
SystemGroup root lpadmin
ServerRoot $run/etc
StateDir $run/state
CacheDir $run/cache
RequestRoot $run/spool
TempDir $run/spool/tmp
AccessLog $log/access_log
ErrorLog $log/error_log
PageLog $log/page_log
FatalErrors none
EOF
# cups-pdf: the machine's settings, with every PDF written in the run's folder
# and its whole log (cups-pdf-<queue>_log: errors, status and debug lines,
# which name each job's file) beside the server's.
sed -e "s|^#\?Out .*|Out $run/pdf/\${USER}|" \
    -e "s|^#\?AnonDirName .*|AnonDirName $run/pdf/ANONYMOUS|" \
    -e "s|^#\?Spool .*|Spool $run/cups-pdf-spool|" \
    -e "s|^#\?Log .*|Log $log|" \
    -e "s|^#\?LogType .*|LogType 7|" \
    /etc/cups/cups-pdf.conf >"$run/etc/cups-pdf.conf"
grep -q '^Out ' "$run/etc/cups-pdf.conf" || echo "Out $run/pdf/\${USER}" >>"$run/etc/cups-pdf.conf"
grep -q '^AnonDirName ' "$run/etc/cups-pdf.conf" ||
  echo "AnonDirName $run/pdf/ANONYMOUS" >>"$run/etc/cups-pdf.conf"
grep -q '^Spool ' "$run/etc/cups-pdf.conf" || echo "Spool $run/cups-pdf-spool" >>"$run/etc/cups-pdf.conf"
grep -q '^Log ' "$run/etc/cups-pdf.conf" || echo "Log $log" >>"$run/etc/cups-pdf.conf"
grep -q '^LogType ' "$run/etc/cups-pdf.conf" || echo "LogType 7" >>"$run/etc/cups-pdf.conf"
mount --bind "$run/etc/cups-pdf.conf" /etc/cups/cups-pdf.conf
mkdir -p /run/cups
mount --bind "$run/run" /run/cups

export CUPS_SERVER=$run/cups.sock CUPS_SERVERROOT=$run/etc MORVANE_CUPS_DIR=$run \
  MORVANE_CUPS_LOG=$log/error_log
unset PRINTER LPDEST
cupsd -f -c "$run/etc/cupsd.conf" -s "$run/etc/cups-files.conf" &
cupsd_pid=$!
export MORVANE_CUPSD_PID=$cupsd_pid
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 $cupsd_pid 2>/dev/null || break
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q "is running" || {
  echo "the private cupsd did not start:" >&2
  cat "$log/error_log" >&2 2>/dev/null || true
  exit 1
}
bash "$here/../../scripts/start-cups.sh" >/dev/null
status=0
"$@" || status=$?
exit $status
