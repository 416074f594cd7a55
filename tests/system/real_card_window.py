#!/usr/bin/python3
"""Drives OstraManager's drive list and InitCard through the accessibility bus, as a screen
reader user does, with real cards: the first card was mounted before the window opened, this
helper mounts the second while it is open, picks it with the keyboard, writes it, answers the
message boxes, and takes the first card out at the end. Run by real_card_stack.sh, which checks
the medium afterwards. Prints one "ok: " or "FAIL: " line a check; exits non-zero only when it
could not go on."""
import argparse
import pathlib
import subprocess
import sys
import time

import pyatspi

# The window checks' shared handling of the accessibility bus.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
from atspi_tree import find_app, press, wait_for, walk  # noqa: E402

EMPTY = "Empty"
KEY_DOWN = 0xFF54
KEY_UP = 0xFF52


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--startup-dir", required=True)
    parser.add_argument("--first", nargs=3, metavar=("LABEL", "SIZE", "ROOT"), required=True)
    parser.add_argument("--second", nargs=4, metavar=("LABEL", "SIZE", "ROOT", "DEVICE"),
                        required=True)
    return parser.parse_args()


def config_texts(startup_dir):
    """The button's and the messages' texts: the start-up folder's config.ini replaces the
    built-in ones, as in the window."""
    texts = {
        ("Total", "ButtonInit"): "InitCard",
        ("Total", "CHKFirmware"): "Include firmware",
        ("Messages", "Warning1"): "Device must be formatted !!! \n Continue? ",
        ("Messages", "Warning4"): "Initialization successfully complete",
    }
    try:
        with open(startup_dir.rstrip("/") + "/config.ini", encoding="utf-8",
                  errors="replace") as ini:
            lines = ini.read().splitlines()
    except OSError:
        lines = []
    section = ""
    for line in lines:
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            if (section, key.strip()) in texts and value.strip():
                texts[(section, key.strip())] = value
    return texts


def words(text):
    return " ".join(text.split())


findings = []


def expect(condition, what):
    print(("ok: " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        findings.append(what)
    return condition


def tree(node):
    """(role, name, node) of every node under node."""
    return [(role, name, n) for _, role, name, n in walk(node)]


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # pylint: disable=broad-except
        return False


class Window:
    def __init__(self, app):
        self.app = app
        self.combo = next((n for role, _, n in tree(app) if role == "combo box"), None)
        if self.combo is None:
            sys.exit("the window has no drive list")

    def entries(self):
        return [name for role, name, _ in tree(self.combo) if role == "list item"]

    @staticmethod
    def names(text, label, root=""):
        """The entry's text names the card labelled so (any label, when it is empty), mounted
        at root (anywhere, when it is empty)."""
        return (not label or text.startswith(label + " ")) and text.endswith(root)

    def entry_for(self, label, root=""):
        return [name for name in self.entries() if self.names(name, label, root)]

    def edit(self):
        return next((n for role, _, n in tree(self.combo) if role == "text"), None)

    def shown(self):
        """What the drive list shows in its field."""
        edit = self.edit()
        if edit is not None:
            try:
                return edit.queryText().getText(0, -1)
            except Exception:  # pylint: disable=broad-except
                pass
        return self.combo.name or ""

    def choose(self, label, root=""):
        """Chooses the card labelled so (or, without a label, mounted at root) with the
        keyboard, as a screen reader user does: the list's field has the focus, Down steps
        through the entries (then Up). True once the list shows it."""
        edit = self.edit()
        if edit is not None:
            focus = edit.queryAction()
            for i in range(focus.nActions):
                if focus.getName(i) == "SetFocus":
                    focus.doAction(i)
            wait_for(10, lambda: edit.getState().contains(pyatspi.STATE_FOCUSED))
        for key in [KEY_DOWN] * len(self.entries()) + [KEY_UP] * len(self.entries()):
            if self.names(self.shown(), label, root):
                break
            before = self.shown()
            pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
            # Each key's effect is waited for before the next: under load two keys could
            # otherwise step past the card.
            wait_for(5, lambda before=before: self.shown() != before)
        return self.names(self.shown(), label, root)

    def button(self, name):
        return next((n for role, text, n in tree(self.app)
                     if role == "push button" and text == name and showing(n)), None)

    def message_boxes(self, button_name):
        """The open message boxes with a button of that name: (box, its text, the button)."""
        boxes = []
        for top in list(self.app):
            if top is None or not showing(top):
                continue
            nodes = tree(top)
            if any(role == "combo box" for role, _, _ in nodes):
                continue  # the main window
            button = next((n for role, text, n in nodes
                           if role == "push button" and text == button_name), None)
            if button is None:
                continue
            try:
                text = top.description or ""
            except Exception:  # pylint: disable=broad-except
                text = ""
            if not text:
                text = " ".join(name for role, name, _ in nodes if role == "label")
            boxes.append((top, text, button))
        return boxes


def main():
    args = parse_args()
    texts = config_texts(args.startup_dir)
    init_name = texts[("Total", "ButtonInit")].strip()
    question = words(texts[("Messages", "Warning1")])
    success = words(texts[("Messages", "Warning4")])
    first_label, first_size, first_root = args.first
    second_label, second_size, second_root, second_device = args.second

    window = Window(find_app("OstraManager"))

    # A card that was there when the window opened.
    listed = wait_for(10, lambda: window.entry_for(first_label))
    expect(len(listed) == 1, f"the list shows the first card once: {window.entries()}")
    if listed:
        expect(first_size in listed[0] and listed[0].endswith(first_root),
               f"its entry gives the card's label, its size {first_size} and its mount point: "
               f"{listed[0]!r}")
    expect(not window.entry_for(second_label),
           f"a card not mounted yet is not listed: {window.entries()}")

    # A card put in while the window is open.
    mounted = subprocess.run(["mount", second_device, second_root], capture_output=True,
                             text=True, timeout=20)
    if mounted.returncode != 0:
        sys.exit(f"could not mount the second card: {mounted.stderr}")
    listed = wait_for(10, lambda: window.entry_for(second_label))
    if not expect(len(listed) == 1,
                  f"a card mounted while the window is open appears in the list: "
                  f"{window.entries()}"):
        sys.exit("no card to write")
    expect(second_size in listed[0] and listed[0].endswith(second_root),
           f"its entry gives the card's label, its size {second_size} and its mount point: "
           f"{listed[0]!r}")
    expect(not window.shown().startswith(second_label),
           f"the list does not choose the new card by itself (it shows {window.shown()!r})")

    if not expect(window.choose(second_label),
                  f"the new card is chosen with the arrow keys (the list shows "
                  f"{window.shown()!r})"):
        sys.exit("the card to write could not be chosen")

    init = window.button(init_name)
    if init is None:
        sys.exit(f"no button {init_name!r}")
    press(init)
    asked = wait_for(10, lambda: window.message_boxes("Yes"))
    if not expect(bool(asked), f"{init_name} asks before it writes"):
        sys.exit("no question to answer")
    box, text, yes = asked[0]
    expect(question in words(text), f"the question is the start-up folder's: {text!r}")
    press(yes)

    # Every box that follows is read and closed with OK, until the success message has come
    # and no other box follows within two seconds.
    seen = []
    deadline = time.monotonic() + 90
    quiet_since = None
    while time.monotonic() < deadline:
        boxes = window.message_boxes("OK")
        if boxes:
            box, text, ok = boxes[0]
            print(f"  message box: {text!r}", flush=True)
            seen.append(text)
            press(ok)
            wait_for(10, lambda box=box: not showing(box))
            quiet_since = None
            continue
        if any(success in words(t) for t in seen):
            quiet_since = quiet_since or time.monotonic()
            if time.monotonic() - quiet_since > 2:
                break
        time.sleep(0.2)
    expect(any(success in words(t) for t in seen),
           f"the success message {success!r} comes after the write: {seen}")
    refused = [t for t in seen if "eject" in t.lower()]
    expect(not refused, f"no message says the card could not be ejected: {refused}")

    # The written card was ejected: it leaves the list, and the list, having lost the chosen
    # card, says Empty while the first card stays.
    gone = wait_for(10, lambda: not window.entry_for(second_label))
    expect(gone, f"the ejected card leaves the list: {window.entries()}")
    expect(window.shown() == EMPTY,
           f"with the chosen card gone the list says {EMPTY} (it shows {window.shown()!r})")
    expect(len(window.entry_for(first_label)) == 1,
           f"the other card is still listed: {window.entries()}")

    # The last card taken out.
    subprocess.run(["umount", first_root], capture_output=True, timeout=20)
    empty = wait_for(10, lambda: window.entries() == [EMPTY])
    expect(empty, f"with no card left the list holds only {EMPTY}: {window.entries()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
