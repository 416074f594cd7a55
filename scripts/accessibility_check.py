#!/usr/bin/env python3
"""Drives OstraManager as a screen reader does, through the desktop accessibility bus: lists its
controls, checks that every one has a name and that the values on the page are heard with their
numbers, ticks the VAS and motion boxes with the toggle action and checks the page's rule, and
presses two buttons. Exits non-zero on any finding. Run by scripts/accessibility-check.sh."""
import sys

import pyatspi

from atspi_tree import find_app, press, wait_for, walk


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def do_named_action(node, names):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return
    sys.exit(f"{node.getRoleName()} {node.name!r} has none of the actions {names}")


def by_name(role, prefix):
    for _, r, name, node in walk(app):
        if r == role and name.startswith(prefix):
            return node
    sys.exit(f"no {role} named {prefix!r}...")


findings = []


def expect(condition, what):
    print(("ok: " if condition else "FINDING: ") + what)
    if not condition:
        findings.append(what)



app = find_app("OstraManager")
# The tree fills in as the window is built: wait for its last control.
nodes = wait_for(30, lambda: [n for n in walk(app) if n[2] == "Correction minus"] and walk(app))
if not nodes:
    sys.exit("the window's controls did not appear on the accessibility bus")
unnamed = []
for depth, role, name, _ in nodes:
    print("  " * depth + f"{role}: {name!r}")
    if role in ("push button", "toggle button", "check box", "radio button", "slider", "text",
                "combo box", "spin button", "page tab") and not name:
        unnamed.append(role)

# The sign button is heard as a two-state control, "Correction minus", checked while the sign
# is minus.
sign = next(n for _, role, name, n in nodes if name == "Correction minus")
expect(sign.getRoleName() == "check box" and not checked(sign),
       f"the sign button is unchecked: {sign.getRoleName()}, checked={checked(sign)}")
# Each change is waited for, not slept on: under load the window takes its time.
press(sign)
expect(wait_for(10, lambda: checked(sign)),
       "after pressing it the sign button is checked: the sign is minus")
press(sign)
expect(wait_for(10, lambda: not checked(sign)), "pressed again it is unchecked: plus")

# The profile tabs are the tab list's only children, each at its place: a screen reader says a
# tab's place among them ("1 of 8") from these, and Qt's own list counted its scroll buttons too.
tab_list = next(n for _, role, _, n in nodes if role == "page tab list")
tabs = [(tab.getRoleName(), tab.getIndexInParent()) for tab in tab_list]
expect(tabs == [("page tab", i) for i in range(8)],
       f"the tab list holds the eight profile tabs alone, in order: {tabs}")

# The sliders are named by the captions the screen shows beside them (the demo's config.ini
# replaces them), and the values beside them are heard with that name and their numbers.
CAPTIONS = ("Start level", "Start after", "Stop level", "Stop after", "Sensitivity")
for caption in CAPTIONS:
    by_name("slider", caption)
    label = by_name("label", caption + ": ")
    expect(label.name[len(caption) + 2:].rstrip("%").isdigit(), f"value label {label.name!r}")

# The toggle action keeps the page's rule: VAS and motion exclude each other, and each enables
# its own controls.
vas = by_name("check box", "Vas")
motion = by_name("check box", "Motion detector")
slider = by_name("slider", "Start level")
sensitivity = by_name("slider", "Sensitivity")
for box, other, own, others in ((vas, motion, slider, sensitivity),
                                (motion, vas, sensitivity, slider)):
    if not checked(box):
        do_named_action(box, ("Toggle", "toggle"))
        wait_for(10, lambda box=box, other=other: checked(box) and not checked(other))
    expect(checked(box) and not checked(other),
           f"toggling {box.name!r} on clears {other.name!r}")
    expect(enabled(own) and not enabled(others),
           f"with {box.name!r} on, its controls are on and the others off")
do_named_action(motion, ("Toggle", "toggle"))
wait_for(10, lambda: not checked(motion) and not enabled(sensitivity))
expect(not checked(motion) and not enabled(sensitivity),
       "toggling the motion box off turns its controls off")

init = next(n for _, role, name, n in nodes if role == "push button" and name in ("InitCard", "Write card"))
press(init)


def ok_button():
    return next((n for _, role, name, n in walk(app) if role == "push button" and name == "OK"),
                None)


ok = wait_for(10, ok_button)
box = [(role, name) for _, role, name, _ in walk(app) if role in ("dialog", "alert", "label")]
print("after pressing InitCard:", box[-3:])
expect(ok is not None, "InitCard without a card answers with a message box")
if ok is not None:
    press(ok)
    expect(wait_for(10, lambda: ok_button() is None), "OK closes the message box")
expect(not unnamed, f"every control has a name (without: {unnamed})")
if findings:
    sys.exit(f"{len(findings)} accessibility findings")
print("accessibility check passed")
