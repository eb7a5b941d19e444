#!/usr/bin/env bash
# Fuzzes the picture decoders and the metafile player with libFuzzer, under
# AddressSanitizer/UBSan, with the code under test instrumented for coverage.
#
#   scripts/fuzz.sh [SECONDS]   build every target (clang, build-fuzz/) and run
#                               each for SECONDS (default 60)
#   scripts/fuzz.sh --merge [SECONDS]
#                               fuzz each target for SECONDS (default 0) from its
#                               seeds and the shared corpus, then rebuild its
#                               seed corpus in the repository, minimised with
#                               -merge=1 from the old seeds and what fuzzing found
#   scripts/fuzz.sh --run BINARY KIND SECONDS
#                               run one built target (what ctest calls)
#
# Each target starts from its seed corpus (picture/fuzz/seeds/<kind>/ or
# picture/metafile/fuzz/seeds/<kind>/), its regression inputs (.../regressions/
# <kind>/) and the shared corpus's folder of that kind when it is present
# (../shared/corpus, or $MORVANE_CORPUS_DIR), with the libFuzzer dictionary of
# its format where there is one (.../dictionaries/<kind>.dict: record types
# and extreme field values). Seeds crafted by hand, named by what they hold
# rather than by their hash, stay through a merge. Exits non-zero on any
# crash, leak, sanitizer report, out-of-memory, timeout or slow input; the
# input that caused it is left in the target's regressions folder as crash-*,
# leak-*, oom-*, timeout-* or slow-unit-* for the developer to look at and add.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${MORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus_root=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}

kinds=(jpeg bmp ico emf wmf)
# One input may take this long before it counts as slow, or as hung.
slow_seconds=5
timeout_seconds=10
rss_limit_mb=2048

folder() { # the folder that holds a kind's harness, seeds and regressions
  case $1 in
    jpeg | bmp | ico) echo "$root/picture/fuzz" ;;
    emf | wmf) echo "$root/picture/metafile/fuzz" ;;
    *) echo "unknown fuzz target kind: $1" >&2; exit 2 ;;
  esac
}
max_len() {
  case $1 in
    emf | wmf) echo 262144 ;;
    *) echo 65536 ;;
  esac
}

fuzz_env() {
  env QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:handle_abort=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$root/picture/fuzz/lsan.supp:print_suppressions=0" \
    "$@"
}

# The dictionary option of a kind, when it has one.
dict_option() {
  local file
  file="$(folder "$1")/dictionaries/$1.dict"
  [ -f "$file" ] && echo "-dict=$file"
  return 0
}

# The folders a kind's run reads: the working corpus first (libFuzzer adds what
# it finds there), then the repository's seeds and regressions, then the shared
# corpus when present.
input_dirs() {
  local kind=$1 dir
  dir=$(folder "$kind")
  mkdir -p "$build/corpus/$kind" "$dir/seeds/$kind" "$dir/regressions/$kind"
  echo "$build/corpus/$kind" "$dir/seeds/$kind" "$dir/regressions/$kind"
  [ -d "$corpus_root/$kind" ] && echo "$corpus_root/$kind"
  return 0
}

build_targets() {
  # The fuzzing preset of CMakePresets.json: clang, the picture library only,
  # sanitizers and fuzzing on, no tests or benchmarks.
  source "$root/scripts/ccache-env.sh"
  cmake --preset fuzzing -B "$build" >/dev/null
  local targets=()
  for kind in "${kinds[@]}"; do targets+=(--target "fuzz_$kind"); done
  cmake --build "$build" -j"${MORVANE_JOBS:-$(nproc)}" "${targets[@]}"
}

# run_one BINARY KIND SECONDS: fuzzes one target, shows libFuzzer's output and
# fails on anything it reports.
run_one() {
  local bin=$1 kind=$2 seconds=$3 dir log status=0
  dir=$(folder "$kind")
  log=$(mktemp)
  # shellcheck disable=SC2046
  fuzz_env "$bin" -max_total_time="$seconds" -timeout="$timeout_seconds" \
    -report_slow_units="$slow_seconds" -rss_limit_mb="$rss_limit_mb" \
    -max_len="$(max_len "$kind")" -print_final_stats=1 $(dict_option "$kind") \
    -artifact_prefix="$dir/regressions/$kind/" \
    $(input_dirs "$kind") 2>&1 | tee "$log" || status=$?
  if [ "$status" -eq 0 ] &&
     grep -Eq 'Slowest unit:|runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer' "$log"; then
    status=1
  fi
  summarise "$kind" "$log" "$status"
  rm -f "$log"
  return "$status"
}

summary=()
summarise() {
  local kind=$1 log=$2 status=$3 counters cov execs verdict=clean
  counters=$(grep -Eo 'Loaded [0-9]+ modules +\([0-9]+ inline 8-bit counters\)' "$log" | grep -Eo '\([0-9]+' | tr -d '(' | head -n1 || true)
  cov=$(grep -Eo '(cov|DONE   cov): [0-9]+' "$log" | tail -n1 | grep -o '[0-9]*$' || true)
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ "$status" -ne 0 ]; then
    verdict="FAILED ($(grep -Eo 'ERROR: [A-Za-z]+: [A-Za-z-]+|Slowest unit: [0-9]+ s|runtime error: .{0,60}' "$log" | head -n1))"
  fi
  summary+=("$(printf 'fuzz_%-5s counters %-6s cov %-6s execs %-9s %s' \
    "$kind" "${counters:-?}" "${cov:-?}" "${execs:-?}" "$verdict")")
}

# The seed corpus keeps fuzzer-made inputs, named by their hash, and the seeds
# crafted by hand (make-extreme-seeds.py), named by what they hold: the
# shared corpus's own files are read from where they are and never copied
# into the repository. Crafted seeds are kept whether or not they add
# coverage: their values, not their paths, are what they are for.
merge_seeds() {
  local kind=$1 dir fresh
  dir=$(folder "$kind")
  fresh=$(mktemp -d)
  mkdir -p "$dir/seeds/$kind" "$build/corpus/$kind"
  fuzz_env "$(bin_of "$kind")" -merge=1 -timeout="$timeout_seconds" \
    -rss_limit_mb="$rss_limit_mb" -max_len="$(max_len "$kind")" \
    -artifact_prefix="$build/merge-failure-$kind-" \
    "$fresh" "$dir/seeds/$kind" "$build/corpus/$kind" 2>&1 | grep -E '^(MERGE-OUTER|INFO: .*files found)' || true
  # What the crafted seeds and the shared corpus hold already is left out.
  {
    find "$dir/seeds/$kind" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}'
    if [ -d "$corpus_root/$kind" ]; then find "$corpus_root/$kind" -type f; fi
  } | while read -r file; do
    rm -f "$fresh/$(sha1sum <"$file" | cut -d' ' -f1)"
  done
  find "$dir/seeds/$kind" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  cp "$fresh"/* "$dir/seeds/$kind/" 2>/dev/null || true
  rm -rf "$fresh"
  echo "seeds/$kind: $(find "$dir/seeds/$kind" -type f | wc -l) files, $(du -sh "$dir/seeds/$kind" | cut -f1)"
}

# fuzz_for_seeds KIND SECONDS: fuzzes from the inputs that pass (a merge sets
# aside the known crashers of the shared corpus), adding to the working corpus.
fuzz_for_seeds() {
  local kind=$1 seconds=$2 dir start
  dir=$(folder "$kind")
  start=$(mktemp -d)
  local sources=("$dir/seeds/$kind")
  [ -d "$corpus_root/$kind" ] && sources+=("$corpus_root/$kind")
  mkdir -p "$dir/seeds/$kind" "$build/corpus/$kind"
  fuzz_env "$(bin_of "$kind")" -merge=1 -timeout="$timeout_seconds" -rss_limit_mb="$rss_limit_mb" \
    -max_len="$(max_len "$kind")" -artifact_prefix="$build/merge-failure-$kind-" \
    "$start" "${sources[@]}" >/dev/null 2>&1 || true
  # shellcheck disable=SC2046
  fuzz_env "$(bin_of "$kind")" -max_total_time="$seconds" -timeout="$timeout_seconds" \
    -rss_limit_mb="$rss_limit_mb" -max_len="$(max_len "$kind")" $(dict_option "$kind") \
    -artifact_prefix="$build/seed-run-$kind-" "$build/corpus/$kind" "$start" 2>&1 |
    grep -E '^(#[0-9]+.*DONE|INFO: Loaded 1 modules|==[0-9]+== ERROR)' || true
  rm -rf "$start"
}

bin_of() { find "$build" -name "fuzz_$1" -type f -perm -u+x | head -n1; }

case ${1:-} in
  --run)
    [ $# -eq 4 ] || { echo "usage: $0 --run BINARY KIND SECONDS" >&2; exit 2; }
    status=0
    run_one "$2" "$3" "$4" || status=$?
    printf '%s\n' "${summary[@]}"
    exit "$status" ;;
  --merge)
    seconds=${2:-0}
    build_targets
    for kind in "${kinds[@]}"; do
      [ "$seconds" -gt 0 ] && fuzz_for_seeds "$kind" "$seconds"
      merge_seeds "$kind"
    done
    du -sh "$root/picture/fuzz/seeds" "$root/picture/metafile/fuzz/seeds"
    exit 0 ;;
  -h | --help)
    sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
esac

seconds=${1:-60}
build_targets
# The targets run side by side, one a core, each for the full SECONDS; each
# one's output is shown whole when it ends.
lanes=${MORVANE_JOBS:-$(nproc)}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for kind in "${kinds[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$lanes" ]; do wait -n || true; done
  (
    status=0
    run_one "$(bin_of "$kind")" "$kind" "$seconds" >"$results/$kind.log" 2>&1 || status=$?
    printf '%s\n' "${summary[@]}" >"$results/$kind.summary"
    { echo "=== fuzz_$kind for $seconds s"; cat "$results/$kind.log"; }
    echo "$status" >"$results/$kind.status"
  ) &
done
wait
failed=0
echo "=== fuzzing summary"
for kind in "${kinds[@]}"; do
  cat "$results/$kind.summary" 2>/dev/null || echo "fuzz_$kind did not finish"
  [ "$(cat "$results/$kind.status" 2>/dev/null)" = 0 ] || failed=1
done
new=$(cd "$root" && git status --porcelain --untracked-files=all -- \
  picture/fuzz/regressions picture/metafile/fuzz/regressions 2>/dev/null | grep '^??' || true)
[ -n "$new" ] && printf 'inputs to look at and add:\n%s\n' "$new"
exit "$failed"
