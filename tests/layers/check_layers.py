#!/usr/bin/env python3
"""Checks that the program's libraries include one another only the way they
link: every project header a library's sources include belongs to that library
or to one it names in target_link_libraries, and the links have no cycle.
Also keeps toolkit/ free of loose files: each belongs to a folder of its
concern. Prints every breach and exits 1 when there is one."""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parents[2]).resolve()
# The program's code; tests, benchmarks and scripts may use any library.
code_dirs = ["error", "picture", "toolkit", "Unit1", "Unit2", "Unit3", "app"]

owner = {}  # folder (relative) -> target
links = {}  # target -> targets it links
shared = {}  # header listed among another folder's sources -> that target
for top in code_dirs:
    for cmake in sorted((root / top).rglob("CMakeLists.txt")):
        text = cmake.read_text()
        folder = cmake.parent.relative_to(root).as_posix()
        for m in re.finditer(r"add_library\((\w+)([^)]*)\)", text):
            owner.setdefault(folder, m.group(1))
            links.setdefault(m.group(1), set())
            # An interface header a library builds against without linking
            # its owner (the browser module's): listed among its sources.
            for name in re.findall(r"\.\./[\w/.]+\.h", m.group(2)):
                shared[(cmake.parent / name).resolve().relative_to(root).as_posix()] = m.group(1)
        for m in re.finditer(r"target_sources\((\w+)", text):
            owner.setdefault(folder, m.group(1))
        for m in re.finditer(r"target_link_libraries\((\w+)([^)]*)\)", text):
            links.setdefault(m.group(1), set()).update(re.findall(r"\bmorvane_\w+", m.group(2)))


def target_of(path):
    """The library that owns a file or folder: the nearest folder with one."""
    parts = Path(path).parts
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if folder in owner:
            return owner[folder]
    return None


breaches = []
include = re.compile(r'#include\s+"([^"]+)"|<header>([^<]+)</header>')
for top in code_dirs:
    for source in sorted((root / top).rglob("*")):
        if source.suffix not in (".h", ".cpp", ".ui") or "fuzz" in source.parts:
            continue
        rel = source.relative_to(root).as_posix()
        user = target_of(source.parent.relative_to(root))
        for m in include.finditer(source.read_text(errors="replace")):
            header = m.group(1) or m.group(2)
            if not header or not (root / header).is_file():
                continue  # a system, Qt or generated header
            used = target_of(Path(header).parent)
            if shared.get(header) == user:
                continue
            if used and used != user and used not in links.get(user, ()):
                breaches.append(f"{rel} includes {header}: {user} does not link {used}")

loose = [p.name for p in (root / "toolkit").iterdir() if p.is_file()]
breaches += [f"toolkit/{name} belongs in a folder of its concern" for name in sorted(loose)]

# Cycles among the project's own libraries.
state = {}


def visit(target, path):
    state[target] = "open"
    for dep in sorted(links.get(target, ())):
        if dep not in links:
            continue
        if state.get(dep) == "open":
            breaches.append("cycle: " + " -> ".join(path[path.index(dep):] + [dep]))
        elif dep not in state:
            visit(dep, path + [dep])
    state[target] = "done"


for target in sorted(links):
    if target not in state:
        visit(target, [target])

for breach in breaches:
    print(breach)
print(f"{len(owner)} folders, {len(links)} libraries checked; {len(breaches)} breaches")
sys.exit(1 if breaches else 0)
