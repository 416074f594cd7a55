"""What the window checks share of the desktop accessibility bus: finding the program, walking
its tree of controls, and pressing a button as an assistive tool does."""
import sys
import time

import pyatspi


def wait_for(seconds, probe):
    """probe's first true answer within seconds, else its last."""
    deadline = time.monotonic() + seconds
    while True:
        answer = probe()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(0.2)


def find_app(name, seconds=30):
    def probe():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        return None
    app = wait_for(seconds, probe)
    if app is None:
        sys.exit(f"{name} did not appear on the accessibility bus")
    return app


def walk(node, depth=0, out=None):
    """(depth, role, name, node) of every node under node; one that went away meanwhile (a
    closed box) is left out."""
    out = [] if out is None else out
    try:
        out.append((depth, node.getRoleName(), node.name or "", node))
        children = list(node)
    except Exception:  # pylint: disable=broad-except
        return out
    for child in children:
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
