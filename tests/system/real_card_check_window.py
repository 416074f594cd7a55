#!/usr/bin/python3
"""The window's side of real_card_check.sh window: OstraManager's "Check card…", driven through
the accessibility bus as a screen reader user would. Each command is one step:

  check --card LABEL DEVICE ROOT --announced BYTES --real BYTES --failure NAME
      chooses the card in the drive list with the arrow keys (by its mount point where LABEL
      is empty: the system may not read the label of a card that fails), opens the window's
      menu there with Shift+F10, chooses "Check card…", keeps Quick, presses Start and waits
      for the verdict: the text that takes the focus, read as a screen reader reads it (its
      content and its description). The card stores REAL of the ANNOUNCED bytes; NAME is how
      it fails past that (wraps, lost, io-error; null for a genuine card, as the command
      line's JSON says). Prints "verdict: TEXT" and leaves the dialog open.
  close
      closes the dialog with Close.
  listed --label LABEL --root ROOT
      waits until the drive list holds the card, mounted at ROOT.

Prints one "ok: " or "FAIL: " line a check; exits non-zero when the step could not be done."""
import argparse
import pathlib
import sys

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from atspi_tree import find_app, press, wait_for  # noqa: E402
from real_card_window import Window, words  # noqa: E402
from window_steps import (card_chosen, card_listed, child, close_dialog, expect,  # noqa: E402
                          menu_choose, nodes, tops)

TITLE = "Check card"
MENU_ENTRY = "Check card\u2026"
WARNING = "Warning: do not record onto this card."
# What each way of failing does to recordings past the real size, in the verdict's words.
PAST_IT = {
    "wraps": "Recordings past that are written over earlier ones.",
    "lost": "Recordings past that are lost.",
    "io-error": "Recordings past that are lost.",
}


def size_text(count):
    """A size as the program writes it: binary units, one decimal (whole bytes unscaled)."""
    units = ["bytes", "KB", "MB", "GB", "TB"]
    value = float(count)
    unit = 0
    while value >= 1024 and unit + 1 < len(units):
        value /= 1024
        unit += 1
    return f"{value:.0f} {units[unit]}" if unit == 0 else f"{value:.1f} {units[unit]}"


def check_dialog(app):
    return next((top for top in tops(app) if top.name == TITLE), None)


def open_dialog(app, label, root):
    """The dialog, opened from the window's menu on the card chosen with the keys, and the
    focus listener that goes on hearing."""
    card_chosen(Window(app), label, root)
    focus = menu_choose(app, MENU_ENTRY)
    dialog = wait_for(10, lambda: check_dialog(app))
    if not expect(dialog is not None, f"{MENU_ENTRY!r} opens the dialog {TITLE!r}"):
        sys.exit("no dialog")
    return dialog, focus


def verdict_said(real, announced, failure):
    """The verdict's first sentences, and whether the card is not to be used."""
    if failure == "null":
        return f"This card stores all the {size_text(announced)} it claims.", False
    return (f"This card stores only {size_text(real)} of the {size_text(announced)} it claims. "
            f"{PAST_IT[failure]} Do not use it."), True


def check_card(args):
    label, device, root = args.card
    size = size_text(args.announced)
    app = find_app("OstraManager")
    dialog, focus = open_dialog(app, label, root)

    # A card without a label is named by its device.
    named = f"({size}, {device})"
    labels = [name for role, name, _ in nodes(dialog) if role == "label"]
    expect(f"Card: {label} {named}" in labels if label
           else any(text.startswith("Card: ") and text.endswith(named) for text in labels),
           f"the dialog names the card{' ' + label if label else ''}, its size and its device "
           f"{named}: {labels}")
    quick = next((n for role, name, n in nodes(dialog)
                  if role == "radio button" and name.startswith("Quick")), None)
    expect(quick is not None and quick.getState().contains(pyatspi.STATE_CHECKED),
           "Quick is chosen as the dialog opens")
    start = child(dialog, "push button", "Start")
    if start is None:
        sys.exit(f"no button Start: {[(role, name) for role, name, _ in nodes(dialog)]}")
    press(start)

    # The verdict takes the focus when the check ends: a screen reader reads it from there.
    def verdict_focused(last):
        return (last is not None and last.getRoleName() == "text"
                and last.name == "Verdict")
    if not expect(focus.wait(60, verdict_focused),
                  f"the check ends with the focus on its verdict (the focus went to "
                  f"{[(n.getRoleName(), n.name) for n in focus.heard[-3:]]})"):
        sys.exit("no verdict within 60 s")
    verdict = focus.heard[-1]
    text = verdict.queryText().getText(0, -1)
    described = verdict.description
    print(f"verdict: {words(text)}", flush=True)
    said, warned = verdict_said(args.real, args.announced, args.failure)
    expect(words(text).startswith(said), f"the verdict says {said!r}: {words(text)!r}")
    expect(verdict.getState().contains(pyatspi.STATE_FOCUSED),
           "the verdict still has the focus once read")
    warning = [name for role, name, n in nodes(dialog) if role == "label" and name == WARNING]
    if warned:
        expect(bool(warning), f"the warning {WARNING!r} is shown: "
               f"{[name for role, name, _ in nodes(dialog) if role == 'label']}")
        expect(words(described) == words(f"{WARNING} {text}"),
               f"the verdict's description is the warning and the verdict: {described!r}")
    else:
        expect(not warning, "no warning is shown")
        expect(words(described) == words(text),
               f"the verdict's description is the verdict: {described!r}")


def close(_args):
    app = find_app("OstraManager")
    close_dialog(check_dialog(app), lambda: check_dialog(app) is None, "the check")


def listed(args):
    card_listed(Window(find_app("OstraManager")), args.label, args.root)


def parse_args():
    parser = argparse.ArgumentParser()
    steps = parser.add_subparsers(dest="step", required=True)
    checking = steps.add_parser("check")
    checking.add_argument("--card", nargs=3, metavar=("LABEL", "DEVICE", "ROOT"), required=True)
    checking.add_argument("--announced", type=int, required=True)
    checking.add_argument("--real", type=int, required=True)
    checking.add_argument("--failure", choices=["null", *PAST_IT], required=True)
    checking.set_defaults(run=check_card)
    closing = steps.add_parser("close")
    closing.set_defaults(run=close)
    listing = steps.add_parser("listed")
    listing.add_argument("--label", required=True)
    listing.add_argument("--root", required=True)
    listing.set_defaults(run=listed)
    return parser.parse_args()


if __name__ == "__main__":
    arguments = parse_args()
    arguments.run(arguments)
