#!/usr/bin/env bash
# Runs ctest with the options given and, when CI=true, fails if any test
# skipped itself (exit code 77 under SKIP_RETURN_CODE). ctest counts a skip
# as a pass: the printing tests skip without root or cups-pdf, the window
# manager ones without their manager, and on a runner without them the run
# would go green with that part untested. Every test the README's test
# command runs must run on CI; off CI a skip stays a skip.
#   scripts/ctest-ci.sh [CTEST OPTIONS...]   e.g. --preset default -j2
set -euo pipefail
junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
status=0
ctest "$@" --output-junit "$junit" || status=$?
if [ "${CI:-}" = true ] && [ -s "$junit" ]; then
  skipped=$(python3 -c '
import sys, xml.etree.ElementTree as et
for case in et.parse(sys.argv[1]).iter("testcase"):
    if case.find("skipped") is not None:
        print(case.get("name"))
' "$junit")
  if [ -n "$skipped" ]; then
    echo "FAIL: CI=true and these tests skipped, which must run on CI:" >&2
    printf '  %s\n' $skipped >&2
    [ "$status" != 0 ] || status=1
  fi
fi
exit "$status"
