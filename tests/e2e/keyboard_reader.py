#!/usr/bin/python3
"""Drives the real program as a keyboard-only user with a screen reader would:
reads its accessible tree over AT-SPI (pyatspi, as Orca and Accerciser do),
presses keys with xdotool (no pointer event at all) and follows what the
accessibility bus announces: menus showing with their items, dialogs with
their titles, the focused control, a label's new name.

  keyboard_reader.py DIR
  keyboard_reader.py DIR --exit

Like a screen reader, it listens before the program starts: it writes
DIR/listening once it does, reads the program's process from DIR/pid, and
presses its first key once DIR/focused exists (the window has the keyboard's
focus). At "print", once the print dialog is up, it writes DIR/checkpoint
and confirms the dialog with Return, leaving the job and the PDF to its
caller. With --exit it picks "退出" in the window's menu (F10). Prints what
it read; exits 1 at the first check that fails."""
import datetime
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

work = sys.argv[1]
leaving = sys.argv[2:] == ["--exit"]
checkpoint = os.path.join(work, "checkpoint")
pid = None
events = []


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def check(ok, message):
    if not ok:
        fail(message)


def listen(event):
    """Keeps what a screen reader hears: things shown, focus moved, names
    changed. The bus is the test's own, with this program alone on it; the
    event is kept as it comes, asking nothing more of the program here."""
    events.append((event.type, event.detail1, event.source))


for kind in ("object:state-changed:showing", "object:state-changed:focused",
             "object:property-change:accessible-name"):
    pyatspi.Registry.registerEventListener(listen, kind)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(what, test, timeout=20):
    """Pumps the bus's events until test() gives something."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = test()
        if found:
            return found
        pump(0.05)
    print(f"heard since the keys: {len(events)} events, the last ones:")
    for kind, detail, source in events[-12:]:
        try:
            print(f"  {kind} {detail} {describe(source)}")
        except Exception as error:
            print(f"  {kind} {detail} ({error})")
    fail(f"no {what} within {timeout} s")


def open_or_none(path):
    try:
        with open(path) as file:
            return file.read().strip() or None
    except OSError:
        return None


def role(acc):
    return acc.getRoleName()


def describe(acc):
    text = f"{role(acc)} '{acc.name}'"
    if acc.description:
        text += f" ({acc.description})"
    return text


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def walk(acc, depth=0):
    yield depth, acc
    for child in children(acc):
        yield from walk(child, depth + 1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def main_frame():
    app = application()
    if not app:
        return None
    for child in children(app):
        if role(child) == "frame" and child.name == "Morvane Ver1.0":
            return child
    return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y


def shown(kinds):
    """The last object of one of the given roles that came on screen since the
    events were last cleared."""
    for kind, detail, source in reversed(events):
        if kind == "object:state-changed:showing" and detail == 1:
            try:
                if role(source) in kinds:
                    return source
            except Exception:
                pass
    return None


def focused(accept=lambda acc: True):
    """The last object given the focus since the events were last cleared
    that `accept` takes."""
    for kind, detail, source in reversed(events):
        try:
            if kind == "object:state-changed:focused" and detail == 1 and accept(source):
                return source
        except Exception:
            pass
    return None


def menu_after(*pressed):
    """Presses the keys and returns the menu that shows, with its items."""
    events.clear()
    keys(*pressed)
    menu = wait_for(f"menu after {' '.join(pressed)}", lambda: shown({"popup menu", "menu"}))
    items = [c.name for c in children(menu) if role(c) != "separator"]
    print(f"  {' '.join(pressed)}: {describe(menu)} at {extents(menu)}: {items}")
    return menu, items


def dialog_after(*pressed, title, focus=lambda acc: True, what="a control"):
    """Presses the keys and waits for the dialog titled `title` and for the
    focus on a control in it that `focus` takes."""
    events.clear()
    keys(*pressed)
    dialog = wait_for(f"dialog '{title}'", lambda: (d := shown({"dialog"})) and d.name == title and d)
    control = wait_for(f"focus on {what} in '{title}'",
                       lambda: focused(lambda acc: inside(acc, dialog) and focus(acc)))
    print(f"  {' '.join(pressed)}: {describe(dialog)}, focus on {describe(control)}")
    return dialog, control


def inside(acc, dialog):
    for _ in range(12):
        if acc is None:
            return False
        if acc == dialog:
            return True
        acc = acc.parent
    return False


def face_list(acc):
    """The font dialog's face list, or an entry of it."""
    if role(acc) == "list item":
        acc = acc.parent
    return role(acc) == "list" and acc.name == "Font"


def text_field(acc):
    return role(acc) == "text"


if not leaving:
    open(os.path.join(work, "listening"), "w").close()
pid = int(wait_for("the program's process", lambda: open_or_none(os.path.join(work, "pid"))))
if leaving:
    wait_for("frame 'Morvane Ver1.0'", main_frame)
    _, items = menu_after("F10")
    check(items[-1] == "退出", "F10 opened another menu")
    keys("Up", "Return")
    sys.exit(0)

# --- the tree -----------------------------------------------------------------
frame = wait_for("frame 'Morvane Ver1.0'", main_frame)
print("accessible tree:")
for depth, acc in walk(frame):
    states = acc.getState()
    shown_state = "" if states.contains(pyatspi.STATE_SHOWING) else " [hidden]"
    print(f"  {'  ' * depth}{describe(acc)}{shown_state}")
everything = [acc for _, acc in walk(frame)]


def find(kind, name=None, description=None):
    for acc in everything:
        if role(acc) == kind and (name is None or acc.name == name) and (
                description is None or acc.description == description):
            return acc
    return None


title = find("label", description="顶部标题文字")
check(title and title.name == "CD标题", "the title is not a label named 'CD标题'")
bottom = find("label", description="底部文字")
check(bottom is not None, "no label for the bottom text")
# The date in the system's short format: numbers, the month perhaps by name.
# The program took it at its start, on the day its caller gives (or today).
numbers = {int(n) for n in re.findall(r"\d+", bottom.name)}


def shows(day):
    month = day.month in numbers or day.strftime("%b") in bottom.name
    return day.day in numbers and month and (day.year in numbers or day.year % 100 in numbers)


started = os.environ.get("MORVANE_START_DATE")
days = {datetime.date.today()} | ({datetime.date.fromisoformat(started)} if started else set())
check(any(shows(day) for day in days), f"the bottom text's name '{bottom.name}' is not the date")
for name in ("左边文字", "右边文字"):
    check(find("text", name), f"no text column named '{name}'")
for name in ("外圈线", "中心圆", "竖线", "背景图片", "CD", "DVD"):
    check(find("image", name), f"no graphic named '{name}'")
actions = title.queryAction()
check(actions.nActions == 1, "the title offers no action")
print(f"title's action: {actions.getName(0)}, key {actions.getKeyBinding(0)}")

wait_for("the keyboard's focus in the window",
         lambda: os.path.exists(os.path.join(work, "focused")), timeout=60)

# --- the keyboard ---------------------------------------------------------------
print("keyboard:")
fx, fy = extents(frame)
column_menu = ["字体..."]
main_menu = ["更改顶部标题文字...", "更改底部文字...", "顶部标题文字", "底部文字", "左边文字",
             "右边文字", "外圈线", "竖线", "背景图片", "选择背景图片...", "介质类型", "页面设置...",
             "打印...", "关于...", "退出"]

# The right column has the focus at start.
_, items = menu_after("shift+F10")
check(items == column_menu, "Shift+F10 in the right column opened another menu")
# A menu opens with no item picked: Down goes to the first, Up to the last.
dialog_after("Down", "Return", title="Font", focus=face_list, what="the face list")
keys("Escape")

_, items = menu_after("Menu")
check(items == column_menu, "the Menu key in the right column opened another menu")
keys("Escape")

events.clear()
keys("Tab")
wait_for("focus on the left column",
         lambda: focused(lambda acc: role(acc) == "text" and acc.name == "左边文字"))
_, items = menu_after("shift+F10")
check(items == column_menu, "Shift+F10 in the left column opened another menu")
keys("Escape")

menu, items = menu_after("F10")
check(items == main_menu, "F10 opened another menu")
check(extents(menu) == (fx + 23, fy + 33),
      f"F10's menu is at {extents(menu)}, not the panel's top-left corner {(fx + 23, fy + 33)}")
dialog_after("Down", "Return", title="输入标题", focus=text_field, what="the text field")
events.clear()
keys("ctrl+a")
type_text("Keyboard Disc")
keys("Return")
wait_for("the title's new name", lambda: title.name == "Keyboard Disc")
wait_for("the title's new name announced",
         lambda: any(kind == "object:property-change:accessible-name" and source == title
                     for kind, _, source in events))
print(f"  title now {describe(title)}")

_, items = menu_after("alt+t")
check(items == ["输入标题文字...", "字体..."], "Alt+T opened another menu")
dialog_after("Down", "Down", "Return", title="Font", focus=face_list, what="the face list")
keys("Escape")

_, items = menu_after("alt+b")
check(items == ["修改底部文字...", "字体..."], "Alt+B opened another menu")
dialog_after("Down", "Return", title="输入底部文字", focus=text_field, what="the text field")
keys("Escape")

# Print: "打印..." is the third item from the menu's end.
menu_after("F10")
dialog, _ = dialog_after("Up", "Up", "Up", "Return", title="Print")
with open(checkpoint, "w") as out:
    out.write("print\n")
keys("Return")


def closed(acc):
    try:
        return not acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # gone
        return True


wait_for("the print dialog to close", lambda: closed(dialog))
print("PASS")
