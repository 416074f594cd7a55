"""What the window drivers of the disk-stack checks share: their findings, the window's
top-level windows and controls as the accessibility bus shows them, its message boxes, and keys
pressed where the focus is."""
import pathlib
import re
import subprocess
import sys

import pyatspi
from gi.repository import GLib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from atspi_tree import press, wait_for, walk  # noqa: E402
from real_card_window import KEY_DOWN, showing  # noqa: E402

KEY_RETURN = 0xFF0D


def expect(condition, what):
    print(("ok: " if condition else "FAIL: ") + what, flush=True)
    return condition


def nodes(node):
    return [(role, name, n) for _, role, name, n in walk(node)]


def tops(app):
    found = []
    for top in list(app):
        if top is not None and showing(top):
            found.append(top)
    return found


def main_window(app):
    return next((top for top in tops(app)
                 if any(role == "combo box" for role, _, _ in nodes(top))), None)


def message_boxes(app, button_name, dialogs=()):
    """The open message boxes with a button of that name: (box, its text, the button). The
    window's own dialogs, by their titles, are none."""
    boxes = []
    for top in tops(app):
        if top.name in dialogs:
            continue
        found = nodes(top)
        if any(role == "combo box" for role, _, _ in found):
            continue
        button = next((n for role, text, n in found
                       if role == "push button" and text == button_name), None)
        if button is None:
            continue
        text = top.description or " ".join(name for role, name, _ in found if role == "label")
        boxes.append((top, text, button))
    return boxes


def child(dialog, role, name=None):
    return next((n for r, text, n in nodes(dialog)
                 if r == role and (name is None or text == name) and showing(n)), None)


def key(keys, window_name):
    """A key press in the named top-level window, made the active one first: the keys go where
    the focus is."""
    title = "^" + re.sub(r"([][\\.^$*+?(){}|])", r"\\\1", window_name) + "$"
    found = subprocess.run(["xdotool", "search", "--name", title],
                           capture_output=True, text=True, timeout=10).stdout.split()
    if not found:
        sys.exit(f"no window {window_name!r} on the display")

    # The window manager's active window, and the X input focus itself: the key goes where
    # the latter is, which can follow the former a moment later.
    def active():
        return all(subprocess.run(["xdotool", query], capture_output=True, text=True,
                                  timeout=10).stdout.split() == found[:1]
                   for query in ("getactivewindow", "getwindowfocus"))
    subprocess.run(["xdotool", "windowactivate", found[0]], capture_output=True, timeout=10,
                   check=False)
    if not wait_for(10, active):
        sys.exit(f"the window {window_name!r} does not become the active one")
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], timeout=10, check=True)


class Focus:
    """What has the focus, as the accessibility bus tells a screen reader: its focus events.
    A menu is no child of the window there, so its entries are heard only so."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1:
            self.heard.append(event.source)

    def wait(self, seconds, probe):
        """probe(the focus heard last) until it is true, at most seconds; the events come in
        while the main context runs."""
        context = GLib.MainContext.default()

        def answer():
            while context.pending():
                context.iteration(False)
            return probe(self.heard[-1] if self.heard else None)
        return wait_for(seconds, answer)


def card_chosen(window, label, root):
    """The card labelled so (any label, when it is empty), mounted at root, found in the drive
    list and chosen there with the arrow keys; the step ends where it cannot be."""
    # Named, the card is looked for by its label alone: listed elsewhere is a finding too.
    listed = wait_for(15, lambda: window.entry_for(label, "" if label else root))
    if not expect(len(listed) == 1 and listed[0].endswith(root),
                  f"the drive list holds the card {label}, mounted at {root}: "
                  f"{window.entries()}"):
        sys.exit(f"no card {label or root}")
    if not expect(window.choose(label, root), f"the card is chosen with the arrow keys (the "
                  f"list shows {window.shown()!r})"):
        sys.exit("the card could not be chosen")


def menu_choose(app, entry_name):
    """The window's menu opened with Shift+F10 where the focus is (the drive list), Down pressed
    until its entry is heard, and Return; the step ends where it is not there. Returns the focus
    listener, which goes on hearing."""
    focus = Focus()
    key("shift+F10", main_window(app).name)
    heard = []
    for _ in range(8):
        count = len(focus.heard)
        pyatspi.Registry.generateKeyboardEvent(KEY_DOWN, None, pyatspi.KEY_SYM)
        if not focus.wait(5, lambda last, count=count: len(focus.heard) > count
                          and last.getRoleName() == "menu item"):
            break
        entry = focus.heard[-1]
        heard.append(entry.name)
        if entry.name == entry_name:
            break
    if not expect(entry_name in heard,
                  f"Shift+F10 on the drive list opens the window's menu, whose entries Down "
                  f"steps to {entry_name!r}: {heard}"):
        sys.exit(f"no menu entry {entry_name!r}")
    pyatspi.Registry.generateKeyboardEvent(KEY_RETURN, None, pyatspi.KEY_SYM)
    return focus


def close_dialog(dialog, is_gone, after):
    """Close, enabled once the work is over (after it), closes the dialog."""
    button = dialog and child(dialog, "push button", "Close")
    if not expect(button is not None and button.getState().contains(pyatspi.STATE_ENABLED),
                  f"after {after} the dialog can be closed"):
        sys.exit("no Close")
    press(button)
    expect(wait_for(10, is_gone), "Close closes the dialog")


def card_listed(window, label, root):
    """The card is (back) in the drive list, mounted at root."""
    found = wait_for(15, lambda: [entry for entry in window.entry_for(label)
                                  if entry.endswith(root)])
    expect(len(found) == 1,
           f"the card is back in the drive list as {label}, mounted at {root}: "
           f"{window.entries()}")
