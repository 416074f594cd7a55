#!/usr/bin/env python3
"""Lists OstraManager's controls as a screen reader sees them, through the desktop
accessibility bus, and presses two buttons. Run by scripts/accessibility-check.sh."""
import sys
import time

import pyatspi


def find_app(name, tries=40):
    for _ in range(tries):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.25)
    sys.exit(f"{name} did not appear on the accessibility bus")


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, node.getRoleName(), node.name, node))
    for child in node:
        if child is not None:
            walk(child, depth + 1, out)
    return out


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


app = find_app("OstraManager")
nodes = walk(app)
unnamed = []
for depth, role, name, _ in nodes:
    print("  " * depth + f"{role}: {name!r}")
    if role in ("push button", "check box", "radio button", "slider", "text", "combo box",
                "spin button", "page tab") and not name:
        unnamed.append(role)

sign = next(n for _, role, name, n in nodes if role == "push button" and name.startswith("Correction "))
press(sign)
time.sleep(0.5)
names = [name for _, role, name, _ in walk(app) if role == "push button"]
print("after pressing the sign button:", [n for n in names if n.startswith("Correction")])

init = next(n for _, role, name, n in nodes if role == "push button" and name in ("InitCard", "Write card"))
press(init)
time.sleep(1.0)
box = [(role, name) for _, role, name, _ in walk(app) if role in ("dialog", "alert", "label")]
print("after pressing InitCard:", box[-3:])
ok = next((n for _, role, name, n in walk(app) if role == "push button" and name == "OK"), None)
if ok is not None:
    press(ok)
    print("answered the message box with OK")
if unnamed:
    sys.exit(f"controls without a name: {unnamed}")
print("every control has a role and a name")
