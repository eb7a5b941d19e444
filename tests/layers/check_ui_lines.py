#!/usr/bin/env python3
"""Keeps the window descriptions (*.ui) readable in a diff: one element that
carries a property (a widget, an action, a menu, a layout, an item) per line,
and each <property> on a line of its own. Prints every line that breaks this
and exits 1 when there is one."""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parents[2]).resolve()
opening = re.compile(r"<(widget|action|actiongroup|layout|item|property|customwidget)\b")
bad = 0
forms = sorted([*root.glob("Unit*/*.ui"), *root.glob("toolkit/**/*.ui"), *root.glob("app/**/*.ui")])
if not forms:
    print(f"no window descriptions under {root}")
    sys.exit(1)
for ui in forms:
    for number, line in enumerate(ui.read_text(encoding="utf-8").splitlines(), 1):
        if len(opening.findall(line)) > 1:
            print(f"{ui.relative_to(root)}:{number}: more than one element or property on the line")
            bad += 1
sys.exit(1 if bad else 0)
