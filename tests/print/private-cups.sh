#!/usr/bin/env bash
# Runs a command beside a CUPS server of its own, so that printing tests leave
# the machine's printing set-up exactly as it was.
#   tests/print/private-cups.sh DIR COMMAND...
# Everything lives under DIR: the server's ServerRoot (DIR/etc), its socket
# (DIR/cups.sock), spool, cache, state and logs, and the PDFs cups-pdf writes
# (DIR/pdf/<user>/). The command and the server run in a mount namespace of
# their own, in which
#  - /etc/cups/cups-pdf.conf, read by cups-pdf from that fixed path, is DIR's
#    copy (the machine's file is never written);
#  - /run/cups is an empty folder, so the machine's own cupsd, running or not,
#    can be neither reached nor disturbed;
# and CUPS_SERVER / CUPS_SERVERROOT lead every CUPS client to DIR. The queues
# are those of scripts/start-cups.sh. The server stops when the command ends.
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
rm -rf "$dir"/{etc,spool,run,cups-pdf-spool,pdf,state,cache,log,cups.sock}
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,run,pdf,cups-pdf-spool}
chmod 755 "$dir"
chmod 1777 "$dir/pdf"
cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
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
cat >"$dir/etc/cups-files.conf" <<EOF
SystemGroup root lpadmin
ServerRoot $dir/etc
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FatalErrors none
EOF
# cups-pdf: the machine's settings, with every PDF written under DIR.
sed -e "s|^#\?Out .*|Out $dir/pdf/\${USER}|" \
    -e "s|^#\?AnonDirName .*|AnonDirName $dir/pdf/ANONYMOUS|" \
    -e "s|^#\?Spool .*|Spool $dir/cups-pdf-spool|" \
    /etc/cups/cups-pdf.conf >"$dir/etc/cups-pdf.conf"
grep -q '^Out ' "$dir/etc/cups-pdf.conf" || echo "Out $dir/pdf/\${USER}" >>"$dir/etc/cups-pdf.conf"
grep -q '^AnonDirName ' "$dir/etc/cups-pdf.conf" ||
  echo "AnonDirName $dir/pdf/ANONYMOUS" >>"$dir/etc/cups-pdf.conf"
grep -q '^Spool ' "$dir/etc/cups-pdf.conf" || echo "Spool $dir/cups-pdf-spool" >>"$dir/etc/cups-pdf.conf"
mount --bind "$dir/etc/cups-pdf.conf" /etc/cups/cups-pdf.conf
mkdir -p /run/cups
mount --bind "$dir/run" /run/cups

export CUPS_SERVER=$dir/cups.sock CUPS_SERVERROOT=$dir/etc MORVANE_CUPS_DIR=$dir
unset PRINTER LPDEST
cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" &
cupsd_pid=$!
trap 'kill $cupsd_pid 2>/dev/null; wait $cupsd_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 $cupsd_pid 2>/dev/null || break
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q "is running" || {
  echo "the private cupsd did not start:" >&2
  cat "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
}
bash "$here/../../scripts/start-cups.sh" >/dev/null
status=0
"$@" || status=$?
exit $status
