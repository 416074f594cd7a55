#!/usr/bin/python3
"""The window's side of real_card_format.sh window: OstraManager's "Format card…", driven through
the accessibility bus as a screen reader user would. Each command is one step:

  open --card LABEL SIZE DEVICE ROOT --label NEW --fs NAME --automatic NAME
      chooses the card in the drive list with the arrow keys, opens the window's menu there
      with Shift+F10, chooses "Format card…", and in the dialog gives the card the label NEW
      and the file system NAME (after checking that Automatic names the file system AUTOMATIC);
      exits 0 once the dialog is filled in.
  format --card LABEL SIZE DEVICE ROOT --fs NAME
      presses Format, checks the question's text and answers Yes, waits for the message that
      ends the format, prints "message: TEXT", answers it with OK and closes the dialog.
  listed --label NEW --root ROOT
      waits until the drive list holds the card under its new label, mounted at ROOT.

Prints one "ok: " or "FAIL: " line a check; exits non-zero when the step could not be done."""
import argparse
import pathlib
import sys

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from atspi_tree import find_app, press, wait_for  # noqa: E402
from real_card_window import Window, showing, words  # noqa: E402
from window_steps import (card_chosen, card_listed, child, close_dialog, expect,  # noqa: E402
                          key, menu_choose, message_boxes, nodes, tops)

TITLE = "Format card"
MENU_ENTRY = "Format card\u2026"


def format_dialog(app):
    return next((top for top in tops(app) if top.name == TITLE), None)


def selected_entry(combo):
    """The entry a drop-down list shows: on Linux its name is that, its label a relation."""
    return combo.name


def labelled_by(node):
    """The names of the labels the node is labelled by, as a screen reader reads them."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def give_focus(node):
    """The focus moved to the control, as a screen reader's focus command does; true once it
    is there."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "SetFocus":
            actions.doAction(i)
    return wait_for(10, lambda: node.getState().contains(pyatspi.STATE_FOCUSED))


def open_dialog(args):
    label, size, device, root = args.card
    app = find_app("OstraManager")
    card_chosen(Window(app), label, root)
    menu_choose(app, MENU_ENTRY)
    dialog = wait_for(10, lambda: format_dialog(app))
    if not expect(dialog is not None, f"{MENU_ENTRY!r} opens the dialog {TITLE!r}"):
        sys.exit("no dialog")

    named = f"{label} ({size}, {device})"
    labels = [name for role, name, _ in nodes(dialog) if role == "label"]
    expect(f"Card: {named}" in labels,
           f"the dialog names the card, its size and its device ({named}): {labels}")
    field = child(dialog, "text", "Label")
    system = next((n for role, _, n in nodes(dialog)
                   if role == "combo box" and "File system:" in labelled_by(n)), None)
    if field is None or system is None:
        sys.exit(f"no field Label or list File system: "
                 f"{[(role, name) for role, name, _ in nodes(dialog)]}")
    expect(field.queryText().getText(0, -1) == label,
           f"the label field offers the card's label {label}: "
           f"{field.queryText().getText(0, -1)!r}")
    offered = [name for role, name, _ in nodes(system) if role == "list item"]
    automatic = f"Automatic ({args.automatic})"
    expect(offered == [automatic, "FAT32", "exFAT"] and selected_entry(system) == automatic,
           f"the file system offered is {automatic!r}, then FAT32 and exFAT: {offered}, "
           f"{selected_entry(system)!r} chosen")

    # The label typed over in its field, then Tab to the list, where the arrow keys choose.
    expect(give_focus(field), "the label field has the focus")
    field.queryEditableText().setTextContents(args.label)
    key("Tab", TITLE)
    expect(wait_for(10, lambda: system.getState().contains(pyatspi.STATE_FOCUSED)),
           "Tab from the label field moves to the file system list")
    for step in ["Down"] * len(offered) + ["Up"] * len(offered):
        if selected_entry(system) == args.fs:
            break
        before = selected_entry(system)
        key(step, TITLE)
        wait_for(5, lambda before=before: selected_entry(system) != before)
    expect(field.queryText().getText(0, -1) == args.label and selected_entry(system) == args.fs,
           f"the label and the file system are set: {field.queryText().getText(0, -1)!r}, "
           f"{selected_entry(system)!r}")


def format_card(args):
    label, size, device, _ = args.card
    app = find_app("OstraManager")
    dialog = format_dialog(app)
    button = dialog and child(dialog, "push button", "Format")
    if not button:
        sys.exit("no dialog with its Format button")
    press(button)
    asked = wait_for(10, lambda: message_boxes(app, "Yes", [TITLE]))
    if not expect(bool(asked), "Format asks before it formats"):
        sys.exit("no question")
    box, text, yes = asked[0]
    question = f"Format {label} ({size}, {device})? Everything on it is lost."
    expect(words(text) == question, f"the question names the card, its size and its device "
           f"({question!r}): {words(text)!r}")
    press(yes)
    wait_for(10, lambda: not showing(box))

    ended = wait_for(120, lambda: message_boxes(app, "OK", [TITLE]))
    if not ended:
        sys.exit("no message within 120 s")
    box, text, ok = ended[0]
    print(f"message: {words(text)}", flush=True)
    said = f"{label} was formatted as {args.fs}."
    expect(words(text).startswith(said), f"the message says {said!r}: {words(text)!r}")
    press(ok)
    if not wait_for(10, lambda: not showing(box)):
        sys.exit("the message does not close")
    close_dialog(dialog, lambda: format_dialog(app) is None, "the format")


def listed(args):
    card_listed(Window(find_app("OstraManager")), args.label, args.root)


def parse_args():
    parser = argparse.ArgumentParser()
    steps = parser.add_subparsers(dest="step", required=True)
    opening = steps.add_parser("open")
    opening.add_argument("--card", nargs=4, metavar=("LABEL", "SIZE", "DEVICE", "ROOT"),
                         required=True)
    opening.add_argument("--label", required=True)
    opening.add_argument("--fs", required=True)
    opening.add_argument("--automatic", required=True)
    opening.set_defaults(run=open_dialog)
    formatting = steps.add_parser("format")
    formatting.add_argument("--card", nargs=4, metavar=("LABEL", "SIZE", "DEVICE", "ROOT"),
                            required=True)
    formatting.add_argument("--fs", required=True)
    formatting.set_defaults(run=format_card)
    listing = steps.add_parser("listed")
    listing.add_argument("--label", required=True)
    listing.add_argument("--root", required=True)
    listing.set_defaults(run=listed)
    return parser.parse_args()


if __name__ == "__main__":
    arguments = parse_args()
    arguments.run(arguments)
