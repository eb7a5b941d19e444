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
# The machine's printing set-up is recorded before and compared after: the
# test command must leave it exactly as it was. Every step runs even when an
# earlier one failed; the command fails at the end, naming the failed steps.
# MORVANE_FUZZ_SECONDS sets how long each fuzz target runs (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
bash scripts/install-deps.sh test
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$CMAKE_CXX_COMPILER_LAUNCHER}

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
step() { # step NAME COMMAND...: runs one step and notes its failure
  local name=$1
  shift
  echo "=== $name"
  "$@" || failed+=("$name")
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

# 3. the widget tests under AddressSanitizer/UBSan
sanitized_tests() {
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON \
    -DMORVANE_BUILD_BENCH=OFF &&
    cmake --build build-san -j"$(nproc)" &&
    scripts/netns-run.sh env \
      ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
      ctest --test-dir build-san --output-on-failure -LE 'webengine|e2e|package|print'
}
step sanitizers sanitized_tests
step "printing set-up after the sanitizer run" check_printing_state

# 4. the program
step program bash -c 'bash scripts/build.sh && scripts/netns-run.sh ctest --test-dir build --output-on-failure'
step "printing set-up after the program's tests" check_printing_state

minutes=$(( ($(date +%s) - started) / 60 ))
if [ ${#failed[@]} -gt 0 ]; then
  printf 'test command FAILED after %d min in: %s\n' "$minutes" "$(IFS=,; echo "${failed[*]}")"
  exit 1
fi
echo "test command passed in $minutes min"
