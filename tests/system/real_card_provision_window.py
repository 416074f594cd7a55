#!/usr/bin/python3
"""The window's side of real_card_provision.sh: OstraManager's "Write every card put in" dialog,
driven through the accessibility bus as a screen reader user would. Each command is one step:

  open --startup-dir DIR --count N --log PATH [--firmware]
      ticks (or clears) Include firmware, opens the dialog with Ctrl+E, gives it the log and the
      count, presses Start and answers the question with Yes; exits 0 once the run waits.
  watch OUT
      writes every state the dialog's rows show, as they change, to OUT, one line each:
      ROW, card, size, mounted at, state, separated by tabs; until SIGTERM.
  stop
      presses Stop.
  end SECONDS
      waits for the message that ends the run, prints "message: TEXT" and answers it with OK.

Prints one "ok: " or "FAIL: " line a check; exits non-zero when the step could not be done."""
import argparse
import datetime
import pathlib
import signal
import sys
import time

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from atspi_tree import find_app, press, wait_for  # noqa: E402
from real_card_window import config_texts, showing, words  # noqa: E402
from window_steps import child, expect, key, main_window, message_boxes, nodes, tops  # noqa: E402

TITLE = "Write every card put in"
COLUMNS = ["Card", "Size", "Mounted at", "State"]


def run_dialog(app):
    return next((top for top in tops(app) if top.name == TITLE), None)


def rows(dialog, known=None, tree=None):
    """The dialog's rows as lists of their column texts. known: rows read before, whose card,
    size and mount point do not change, so that only their state is read again."""
    tree = tree or child(dialog, "tree", "Cards")
    if tree is None:
        return None
    table = tree.queryTable()
    known = known or []
    state = len(COLUMNS) - 1
    found = []
    for r in range(table.nRows):
        if r < len(known) and all(known[r][:state]):
            found.append(known[r][:state] + [table.getAccessibleAt(r, state).name or ""])
        else:
            found.append([table.getAccessibleAt(r, c).name or "" for c in range(len(COLUMNS))])
    return found


def open_run(args):
    texts = config_texts(args.startup_dir)
    app = find_app("OstraManager")
    window = wait_for(10, lambda: main_window(app))
    if window is None:
        sys.exit("the main window is not there")

    # The dialog of an earlier run is closed first.
    old = run_dialog(app)
    if old is not None:
        press(child(old, "push button", "Close"))
        if not wait_for(10, lambda: run_dialog(app) is None):
            sys.exit("the dialog of the earlier run does not close")

    firmware_name = texts[("Total", "CHKFirmware")].strip()
    firmware = child(window, "check box", firmware_name)
    if firmware is None:
        sys.exit(f"no check box {firmware_name!r}")
    if firmware.getState().contains(pyatspi.STATE_CHECKED) != args.firmware:
        press(firmware)
    wait_for(5, lambda: firmware.getState().contains(pyatspi.STATE_CHECKED) == args.firmware)

    key("ctrl+e", window.name)
    dialog = wait_for(10, lambda: run_dialog(app))
    if not expect(dialog is not None, f"Ctrl+E opens the dialog {TITLE!r}"):
        sys.exit("no dialog")

    log = child(dialog, "text", "Log file:")
    offered = log.queryText().getText(0, -1)
    today = datetime.date.today().isoformat()
    expect(pathlib.PurePath(offered).name == f"cards-{today}.csv",
           f"the log field offers the day's log, cards-{today}.csv: {offered!r}")
    log.queryEditableText().setTextContents(args.log)
    count = child(dialog, "spin button", "Stop after:")
    count.queryValue().currentValue = args.count
    wait_for(5, lambda: count.queryValue().currentValue == args.count)
    expect(log.queryText().getText(0, -1) == args.log
           and count.queryText().getText(0, -1) == f"{args.count} cards",
           f"the log and the count are set: {log.queryText().getText(0, -1)!r}, "
           f"{count.queryText().getText(0, -1)!r}")
    header = [n.name for r, _, n in nodes(dialog) if r == "table column header"]
    expect(header == COLUMNS, f"the list of cards has the columns {COLUMNS}: {header}")

    press(child(dialog, "push button", "Start"))
    asked = wait_for(10, lambda: message_boxes(app, "Yes", [TITLE]))
    if not expect(bool(asked), "Start asks before the run begins"):
        sys.exit("no question")
    _, text, yes = asked[0]
    question = words(texts[("Messages", "Warning1")])
    expect(question in words(text), f"the question is the start-up folder's: {text!r}")
    press(yes)

    waiting = f"0 written of {args.count}, 0 failed"
    started = wait_for(10, lambda: child(dialog, "push button", "Stop") is not None
                       and child(dialog, "label", waiting) is not None)
    if not expect(bool(started), f"the run waits: Start has become Stop, and the count says "
                  f"{waiting!r}"):
        sys.exit("the run did not start")
    expect(rows(dialog) == [], f"no row for the cards that were in before: {rows(dialog)}")


def watch(args):
    app = find_app("OstraManager")
    dialog = wait_for(10, lambda: run_dialog(app))
    if dialog is None:
        sys.exit("no dialog to watch")
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    seen = []
    tree = wait_for(10, lambda: child(dialog, "tree", "Cards"))
    with open(args.out, "a", encoding="utf-8") as out:
        while True:
            last = bool(stopping)
            try:
                shown = rows(dialog, seen, tree) or []
            except Exception:  # pylint: disable=broad-except
                shown = []  # the dialog went away meanwhile
            for number, cells in enumerate(shown):
                if number >= len(seen):
                    seen.append(None)
                if cells != seen[number]:
                    seen[number] = cells
                    out.write("\t".join([str(number)] + cells) + "\n")
                    out.flush()
            if last:
                return
            time.sleep(0.05)


def stop(_args):
    app = find_app("OstraManager")
    dialog = run_dialog(app)
    button = dialog and child(dialog, "push button", "Stop")
    if not button:
        sys.exit("no Stop button")
    press(button)


def end(args):
    app = find_app("OstraManager")
    boxes = wait_for(args.seconds, lambda: message_boxes(app, "OK", [TITLE]))
    if not boxes:
        sys.exit(f"no message within {args.seconds} s")
    box, text, ok = boxes[0]
    print(f"message: {words(text)}", flush=True)
    dialog = run_dialog(app)
    if dialog is not None:
        count = words(text).split(". ")[0]
        expect(child(dialog, "label", count) is not None,
               f"the count under the list is the message's: {count!r}")
    press(ok)
    if not wait_for(10, lambda: not showing(box)):
        sys.exit("the message does not close")


def parse_args():
    parser = argparse.ArgumentParser()
    steps = parser.add_subparsers(dest="step", required=True)
    opening = steps.add_parser("open")
    opening.add_argument("--startup-dir", required=True)
    opening.add_argument("--count", type=int, required=True)
    opening.add_argument("--log", required=True)
    opening.add_argument("--firmware", action="store_true")
    opening.set_defaults(run=open_run)
    watching = steps.add_parser("watch")
    watching.add_argument("out")
    watching.set_defaults(run=watch)
    steps.add_parser("stop").set_defaults(run=stop)
    ending = steps.add_parser("end")
    ending.add_argument("seconds", type=float)
    ending.set_defaults(run=end)
    return parser.parse_args()


if __name__ == "__main__":
    arguments = parse_args()
    arguments.run(arguments)
