#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted by the root .clang-format
# (Debian's clang-format 14). CMake files are never formatted. Lists the files
# that differ and exits non-zero when there are any; fix them with
#   clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "clang-format is not installed (scripts/install-deps.sh test)" >&2
  exit 2
}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx')
bad=()
for f in "${files[@]}"; do
  "$format" --dry-run -Werror --style=file "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (%d of %d files):\n' "${#bad[@]}" "${#files[@]}"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "all ${#files[@]} C++ files formatted"
