#!/usr/bin/env bash
# Sets up the queues of the printing tests on the private CUPS server of
# tests/print/private-cups.sh, which runs this script (and again when a test
# wants its queues back): MorvanePDF (the default), which can print on the
# whole sheet, and MorvanePDF2, whose A4 and Letter sheets have unprintable
# margins (left 18 pt, top 36 pt, right 30 pt, bottom 24 pt) and paper sources,
# like most real printers. cups-pdf writes every job as a PDF under
# $MORVANE_CUPS_DIR/pdf/. Safe to run again: it only adds what is missing.
# It never touches the machine's own CUPS server: without the private server
# (MORVANE_CUPS_DIR and CUPS_SERVER set) it refuses to run.
set -euo pipefail
if [ -z "${MORVANE_CUPS_DIR:-}" ] || [ "${CUPS_SERVER:-}" != "$MORVANE_CUPS_DIR/cups.sock" ]; then
  echo "start-cups.sh sets up the private server only: run it through tests/print/private-cups.sh" >&2
  exit 2
fi
lpstat -r 2>/dev/null | grep -q "is running" || { echo "the private cupsd does not run" >&2; exit 1; }

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
margins=$(mktemp --suffix=.ppd)
trap 'rm -f "$margins"' EXIT
sed -E -e 's#^\*ImageableArea A4/A4: .*#*ImageableArea A4/A4: "18 24 565 806"#' \
    -e 's#^\*ImageableArea (Letter|AnsiA)/(.*): .*#*ImageableArea \1/\2: "18 24 582 756"#' \
    "$ppd" >"$margins"
# and three paper sources
cat >>"$margins" <<'PPD'
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Auto
*InputSlot Auto/Automatic: ""
*InputSlot Tray1/Tray 1: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
PPD
declare -A queue_ppd=([MorvanePDF]=$ppd [MorvanePDF2]=$margins)
for q in MorvanePDF MorvanePDF2; do
  if ! lpstat -p "$q" >/dev/null 2>&1 ||
     ! cmp -s <(grep '^\*\(ImageableArea\|InputSlot\)' "${queue_ppd[$q]}") \
               <(grep '^\*\(ImageableArea\|InputSlot\)' "$MORVANE_CUPS_DIR/etc/ppd/$q.ppd" 2>/dev/null); then
    lpadmin -p "$q" -E -v cups-pdf:/ -P "${queue_ppd[$q]}"
  fi
  cupsenable "$q"
  cupsaccept "$q"
done
lpadmin -d MorvanePDF
lpstat -d -p
