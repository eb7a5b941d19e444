#!/usr/bin/env bash
# Prints, one a line, the build targets that the tests of a configured build
# tree run, as ctest selects them:
#   scripts/test-targets.sh BUILD_DIR [CTEST SELECTION OPTIONS...]
# e.g. scripts/test-targets.sh build-san -LE 'webengine|e2e' . A target counts
# when a test's command names a file in BUILD_DIR that a target of that name
# builds (the test executables, the program for the end-to-end scripts);
# building those targets builds what they depend on too.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CTEST OPTIONS...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
ctest --test-dir "$build" --show-only=json-v1 "$@" | python3 -c '
import json, os, subprocess, sys
build = sys.argv[1]
listed = subprocess.run(["cmake", "--build", build, "--target", "help"],
                        capture_output=True, text=True, check=True).stdout
targets = {line.split(":")[0].strip() for line in listed.splitlines() if ":" in line}
found = set()
for test in json.load(sys.stdin).get("tests", []):
    for arg in test.get("command", []):
        name = os.path.basename(arg)
        if arg.startswith(build + "/") and name in targets:
            found.add(name)
print("\n".join(sorted(found)))
' "$build"
