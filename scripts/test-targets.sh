#!/usr/bin/env bash
# Prints, one a line, the build targets that the tests of a configured build
# tree run, as ctest selects them:
#   scripts/test-targets.sh BUILD_DIR [CTEST SELECTION OPTIONS...]
# e.g. scripts/test-targets.sh build-san -LE 'webengine|e2e' . ctest makes the
# selection; each selected test's command comes from the CTestTestfile.cmake
# files (ctest shows no command for a test not built yet). A target counts
# when a command names a file in BUILD_DIR that a target of that name builds
# (the test executables, the program for the end-to-end scripts); building
# those targets builds what they depend on too.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CTEST OPTIONS...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
ctest --test-dir "$build" --show-only=json-v1 "$@" | python3 -c '
import json, os, re, subprocess, sys
build = sys.argv[1]
selected = {test["name"] for test in json.load(sys.stdin).get("tests", [])}
listed = subprocess.run(["cmake", "--build", build, "--target", "help"],
                        capture_output=True, text=True, check=True).stdout
targets = {line.split(":")[0].strip() for line in listed.splitlines() if ":" in line}
found, commands = set(), {}
for folder, _, files in os.walk(build):
    if "CTestTestfile.cmake" not in files:
        continue
    with open(os.path.join(folder, "CTestTestfile.cmake")) as f:
        for m in re.finditer(r"^add_test\(\[=\[(.*?)\]=\] (.*)\)$", f.read(), re.M):
            commands[m.group(1)] = re.findall(r"\"((?:[^\"\\\\]|\\\\.)*)\"", m.group(2))
missing = selected - commands.keys()
if missing:
    sys.exit("no command found for: " + ", ".join(sorted(missing)))
for name in selected:
    for arg in commands[name]:
        if arg.startswith(build + "/") and os.path.basename(arg) in targets:
            found.add(os.path.basename(arg))
print("\n".join(sorted(found)))
' "$build"
