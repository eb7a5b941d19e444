#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test, all
# inside a network namespace that has only loopback:
#  1. the formatting check of the C++ sources,
#  2. bounded fuzzing of the picture decoders and the metafile player
#     (scripts/fuzz.sh, clang, build-fuzz/),
#  3. every test that does not start the browser engine or print, built
#     with AddressSanitizer/UBSan (build-san/),
#  4. the whole program and all its tests (gcc, build/); the printing tests
#     use CUPS servers of their own (tests/print/private-cups.sh).
# The tests of steps 3 and 4 run side by side, one a core (ctest -j): each
# end-to-end script has namespaces, a display and a print server of its own.
# Builds use Ninja and ccache, with paths taken relative to the checkout, so a
# fresh clone in any folder reuses what earlier builds compiled.
# The machine's printing set-up is recorded before and compared after: the
# test command must leave it exactly as it was. Every step runs even when an
# earlier one failed; the command fails at the end, naming the failed steps.
# With CI=true a test that skips itself (the printing tests without root or
# cups-pdf, the window-manager ones without their manager) fails its step
# (scripts/ctest-ci.sh): on CI every test must run.
# MORVANE_FUZZ_SECONDS sets how long each fuzz target runs (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/install-deps.sh test
echo "dependencies checked in $(($(date +%s) - started)) s"
source scripts/ccache-env.sh
jobs=$(nproc)

# What the machine's printing looks like; run with no private server in reach.
printing_state() {
  env -u CUPS_SERVER -u CUPS_SERVERROOT bash -c '
    echo "default: $(lpstat -d 2>&1)"
    echo "queues:"; lpstat -v 2>&1 | sort
    echo "cups-pdf.conf: $(sha256sum /etc/cups/cups-pdf.conf 2>&1)"
    echo "/etc/cups:"
    # cupsd itself rewrites its state files (printers.conf and the like) as
    # printers come and go; the queue list above covers them.
    find /etc/cups -xdev -printf "%y %m %u:%g %P\n" 2>&1 | sort
    find /etc/cups -xdev -type f ! -name "printers.conf*" ! -name "classes.conf*" \
      ! -name "subscriptions.conf*" ! -name "*.O" -exec sha256sum {} + 2>&1 | sort'
}
before=$(mktemp)
after=$(mktemp)
trap 'rm -f "$before" "$after"' EXIT
printing_state >"$before"
failed=()
timings=()
step() { # step NAME COMMAND...: runs one step, notes its failure and its time
  local name=$1 since status=0
  shift
  echo "=== $name"
  since=$(date +%s)
  "$@" || status=$?
  [ $status = 0 ] || failed+=("$name")
  timings+=("$(printf '%-42s %s' "$name" "$(elapsed "$since")")")
  echo "=== $name: $(elapsed "$since")$([ $status = 0 ] || echo ", FAILED")"
}
elapsed() { # minutes and seconds since $1 (seconds since the epoch)
  local s=$(($(date +%s) - $1))
  printf '%d:%02d min' $((s / 60)) $((s % 60))
}
check_printing_state() {
  printing_state >"$after"
  if ! diff -u "$before" "$after"; then
    echo "FAIL: the tests changed the machine's printing set-up (above)" >&2
    return 1
  fi
}

# 1. formatting
step format bash scripts/check-format.sh

# 2. fuzzing: 5 targets for a minute each on two cores
step fuzzing scripts/netns-run.sh bash scripts/fuzz.sh "${MORVANE_FUZZ_SECONDS:-60}"

# 3. the widget tests under AddressSanitizer/UBSan (the sanitizers preset of
# CMakePresets.json: its test preset leaves out the labels webengine, e2e,
# package and print and sets the sanitizers' options): only what those tests
# are made of is built (scripts/test-targets.sh reads it from ctest's
# selection).
sanitized_tests() {
  local targets=()
  cmake --preset sanitizers >/dev/null &&
    mapfile -t targets < <(bash scripts/test-targets.sh build-san --preset sanitizers) &&
    cmake --build build-san -j"$jobs" --target "${targets[@]}" &&
    scripts/netns-run.sh bash scripts/ctest-ci.sh --preset sanitizers -j"$jobs"
}
step sanitizers sanitized_tests
step "printing set-up after the sanitizer run" check_printing_state

# 4. the program
step "program build" bash scripts/build.sh
step "program tests" scripts/netns-run.sh bash scripts/ctest-ci.sh --preset default -j"$jobs"
step "printing set-up after the program's tests" check_printing_state

echo "=== times"
printf '%s\n' "${timings[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'test command FAILED after %s in: %s\n' "$(elapsed "$started")" "$(IFS=,; echo "${failed[*]}")"
  exit 1
fi
echo "test command passed in $(elapsed "$started")"
