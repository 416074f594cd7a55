#!/usr/bin/env python3
"""Walks OstraManager's window with the keyboard while the Orca screen reader runs, and checks what
a blind user hears at each step: group names with radio buttons, changed values, the texts the
screen shows, and no floods of loose labels. Every utterance goes to a transcript, step by step.

Run by scripts/speech-check.sh, inside Xvfb and a private D-Bus session, with HOME and the Orca
and speech-dispatcher settings it prepared in --work. Writes "passed failed" to WORK/result."""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, replace

# Every pattern is matched against the step's utterances joined by newlines: ".*" may span
# utterances, "^" and "$" hold one utterance.
FLAGS = re.IGNORECASE | re.MULTILINE | re.DOTALL
SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*)$")
# Orca indents the further lines of a timestamped entry (an utterance with line breaks) by 18.
CONTINUED = " " * 18
# After the utterance's closing quote: the voice it was spoken with.
VOICE = re.compile(r"'(?:\{[^{}]*\})?(?: voice=\S+)?\s*$")
FOCUS = re.compile(r"ORCA: Changing locusOfFocus from .* to \[(.*)\]\. Notify")
MARK = "OSTRA-STEP "

# Texts the window shows beside its controls (config.ini's among them). Read once with the
# control they belong to, they help; read all together when a window comes up, they bury it.
LOOSE_LABELS = (r"Time, correction, date|Start level|Start after|Stop level|Stop after"
                r"|VAS trigger level|VAS activation time|VAS switch-off|Motion sensitivity"
                r"|Write time, sec\b|\bPAL\b|\bNTSC\b")
# A section of a date or time read as a bare number, or a selection change read on its own:
# the user is not told which section it is.
BARE_SECTION = r"^\d+\.?$|^(un)?selected\.?$"
# What the next control after a date or time field is heard as.
NEXT_STOP = r"check box|push button|\btext\b|spin button|combo box"
NO_CARD = r"No card found\. Insert a card and open the drive list again"
# The windows' titles: the main window's from config.ini, a message box's the program's name.
MAIN_WINDOW = r"^OstraManager v"
MESSAGE_BOX = r"^OstraManager$"
ABOUT_BOX = r"^About OstraManager"
CARD_RUN = r"^Write every card put in$"
# What the many-card run counts while no card has come: none written, none failed, no limit.
NONE_YET = r"\b0 written, 0 failed\b"
# A card's row in the run, by its state.
CARD_ROW = r"\b(writing|verifying|checking|formatting|already written|left alone|done,)"
SELECTED = r"(?<!not )selected"
CHECKED = r"(?<!not )checked"


def shown(pattern):
    names = {LOOSE_LABELS: "the window's loose labels",
             BARE_SECTION: "a bare section of a date or time", NO_CARD: "the no-card message",
             NONE_YET: "the run's count of no card", CARD_ROW: "a card's row",
             OUR_ENGLISH: "the window's English", RU_NONE_YET: "the run's count of no card"}
    return names.get(pattern, f"/{pattern}/")


@dataclass
class Step:
    """One row of the walk: press the keys, then check what was heard after the last of them."""
    name: str
    keys: tuple = ()
    # Press the (single) key again until Orca's focus, "role | name", matches: the walk goes on
    # from the right control when the tab order changes.
    until: str = ""
    hear: tuple = ()      # patterns that must be heard
    silent: tuple = ()    # patterns that must not be heard
    most: tuple = ()      # (pattern, times): heard at most that often
    # Why the window does not do this yet: what it misses is listed as still to do, and does
    # not fail the check. Each is a fault to mend, not a wish: take it out once mended.
    gap: str = ""
    # The title of the window that must hold the X input focus before the keys are pressed: a
    # key goes where X sends it, whatever Orca has already said of a window that just opened.
    window: str = ""


def walk(hour):
    # The clock field shows the time the window opened; stepping its hour away from midnight
    # keeps both arrows changing it.
    first, second = ("Up", "Down") if hour < 12 else ("Down", "Up")
    tab = ("Tab",)
    return [
        Step("the window appears",
             hear=(r"OstraManager v1\.3\.2 \(demo\)", r"Load profiles.*push button"),
             silent=(LOOSE_LABELS,)),
        Step("Tab to the write button", tab, r"^push button \| Write card"),
        # Named for what it holds: the card's drive; its entry once.
        Step("Tab to the drive list", tab, r"^combo box",
             hear=(r"\b(card|drive)\b.*combo box|combo box.*\b(card|drive)\b",),
             most=((r"\bEmpty\b", 1),)),
        # Its entries are read as it opens.
        Step("open the drive list", ("alt+Down",),
             hear=(r"\bEmpty\b.*(list item|menu item|1 of 1)",), silent=(r"Text unselected",)),
        Step("close the drive list", ("Escape",), silent=(LOOSE_LABELS,),
             most=((r"\bEmpty\b", 1),)),
        Step("Tab to the reset button", tab, r"^push button \| Reset",
             silent=(r"Text unselected",)),
        # Every change of the clock is heard as the screen shows it; each field is one Tab stop,
        # its parts reached with the arrows, as the platform's own date fields have it.
        Step("Tab to the clock time", tab, r"^spin button",
             hear=(r"time|hours?", r"\b\d\d:\d\d:\d\d\b")),
        Step(f"{first} on the clock time", (first,), hear=(r"^\d\d:\d\d:\d\d$",)),
        Step(f"{second} on the clock time", (second,), hear=(r"^\d\d:\d\d:\d\d$",)),
        Step("Tab on from the clock time", tab, hear=(NEXT_STOP,), silent=(BARE_SECTION,)),
        Step("Tab to the date", tab, r"^spin button \| .*(date|day)",
             hear=(r"\b\d\d\.\d\d\.\d{4}\b",)),
        Step("Up on the date", ("Up",), hear=(r"^\d\d\.\d\d\.\d{4}$",)),
        Step("Down on the date", ("Down",), hear=(r"^\d\d\.\d\d\.\d{4}$",)),
        # The new sign is heard: in the name, or as the state of a toggle named for its sign.
        Step("Tab on from the date to the sign button", tab,
             r"^(push button|check box|toggle button) \| .*Correction",
             hear=(r"Correction.*(plus|minus)",), silent=(BARE_SECTION,)),
        Step("press the sign button", ("space",), hear=(r"minus|(?<!not )(checked|pressed)",)),
        Step("press the sign button again", ("space",), hear=(r"plus|not (checked|pressed)",),
             silent=(r"minus",)),
        Step("Tab to the profile tabs", tab, r"^page tab", hear=(r"Profiles",)),
        # The arrows go from profile to profile, each heard by its name.
        Step("Right to the next profile", ("Right",), hear=(r"^\w+ page tab", r"\b2 of 8\b")),
        Step("Left back to the first profile", ("Left",), hear=(r"^\w+ page tab", r"\b1 of 8\b")),
        # Tab enters a radio group at its selected button, and the group's title is heard.
        Step("Tab into the sample rate group", tab, r"^radio button \| \d+ kHz",
             hear=(SELECTED,), silent=(r"not selected",)),
        Step("Tab into the Compression group", tab, r"^radio button \| (Quality|High|Low)$",
             hear=(r"Compression.*(Quality|High|Low).*radio button", r"\b[1-3] of 3\b", SELECTED),
             silent=(r"not selected",)),
        Step("Tab to the VAS box", tab, r"^check box \| Vas"),
        Step("Tab into the Fps group", tab, r"^radio button \| (25|12|6|3|1)$",
             hear=(r"Fps.*\b(25|12|6|3|1)\b.*radio button", r"\b[1-5] of 5\b", SELECTED),
             silent=(r"not selected",)),
        Step("Tab into the Type of record group", tab, r"^radio button \| (Circular|Linear)$",
             hear=(r"Type of record.*(Circular|Linear).*radio button", r"\b[12] of 2\b",
                   SELECTED),
             silent=(r"not selected",)),
        Step("Tab into the Size group", tab, r"^radio button \| (PAL |NTSC )?\d+x\d+$",
             hear=(r"Size.*\b(PAL|NTSC)\b.*\d+x\d+.*radio button", r"\b[1-6] of [36]\b", SELECTED),
             silent=(r"not selected",)),
        Step("Tab to the motion box", tab, r"^check box \| Motion"),
        Step("tick the motion box", ("space",), hear=(CHECKED,)),
        # The page shows the sensitivity as 0 to 100 %; the slider's own steps are 2 to 128.
        Step("Tab to the sensitivity slider", tab, r"^slider", hear=(r"Sensitivity.*slider",)),
        Step("End on the sensitivity slider", ("End",), hear=(r"(?<![\d.])100(?![\d.])",),
             silent=(r"\b128\b",)),
        Step("Home on the sensitivity slider", ("Home",), hear=(r"(?<![\d.])[01](?![\d.])",),
             silent=(r"(?<![\d.])2(?![\d.])",)),
        Step("Tab to the write time", tab, r"^text", hear=(r"Write time.*\bsec(onds?)?\b",)),
        Step("back to the VAS box", ("shift+Tab",), r"^check box \| Vas"),
        Step("tick the VAS box", ("space",), hear=(CHECKED,)),
        # Each slider is heard by the label beside it, as config.ini words it.
        Step("Tab to the first VAS slider", tab, r"^slider", hear=(r"Start level.*slider",)),
        Step("Tab to the second VAS slider", tab, r"^slider", hear=(r"Start after.*slider",)),
        Step("Tab to the third VAS slider", tab, r"^slider", hear=(r"Stop level.*slider",)),
        Step("Tab to the fourth VAS slider", tab, r"^slider", hear=(r"Stop after.*slider",)),
        Step("Tab round to the write button", tab, r"^push button \| Write card"),
        Step("press the write button without a card", ("space",),
             hear=(NO_CARD,), most=((NO_CARD, 1),)),
        Step("close the message", ("Return",), hear=(r"Write card.*push button",),
             silent=(LOOSE_LABELS, NO_CARD), window=MESSAGE_BOX),
        Step("F1 opens the About box", ("F1",),
             hear=(r"About OstraManager", r"OstraManager Version 1\.3\.3"),
             most=((r"OstraManager Version 1\.3\.3", 1),)),
        Step("close the About box", ("Escape",), hear=(r"Write card.*push button",),
             silent=(LOOSE_LABELS, r"Version 1\.3\.3"), window=ABOUT_BOX),
        # The many-card run, from the window's menu. Without a card it starts, waits with its
        # count and an empty list, and stops: each is heard, not only shown.
        # The menu opens on no entry: it is heard from the first Down.
        Step("Shift+F10 opens the window's menu", ("shift+F10",)),
        Step("Down to the run of many cards", ("Down",), r"^menu item \| Write every card",
             hear=(r"Write every card put in",)),
        Step("open the run's dialog", ("Return",),
             hear=(r"Write every card put in.*dialog", r"Log file"), silent=(LOOSE_LABELS,)),
        Step("Tab to Start", tab, r"^push button \| Start", window=CARD_RUN),
        Step("press Start", ("space",), hear=(r"freshly formatted", r"\bYes\b.*push button"),
             window=CARD_RUN),
        # No card is in: the list of cards is heard, and no card's row in it.
        Step("answer Yes: the run waits for cards", ("Return",),
             hear=(NONE_YET, r"\bCards\b.*\b(tree|table|list)\b"), silent=(CARD_ROW,),
             window=MESSAGE_BOX),
        Step("Tab to Stop", tab, r"^push button \| Stop", window=CARD_RUN),
        Step("press Stop: the run ends", ("space",), hear=(NONE_YET, r"\bcards-"),
             most=((NONE_YET, 1),), window=CARD_RUN),
        # Back in the dialog, its count is its summary.
        Step("close the message", ("Return",),
             hear=(r"Write every card put in.*dialog", r"Close.*push button"), silent=(CARD_ROW,),
             window=MESSAGE_BOX),
        Step("close the run's dialog", ("Escape",), hear=(r"Write card.*push button",),
             silent=(LOOSE_LABELS,), window=CARD_RUN),
    ]


# The Russian walk's start-up folder: the demo's, with a config.ini in Russian. The program reads
# config.ini as the recorder's own tools write it: code page 1251, CRLF line ends.
RUSSIAN_CONFIG = """; Настройки демонстрации OstraManager на русском.
[Total]
AppName=OstraManager v1.3.2 (демо)
ButtonSave=Сохранить профили
ButtonLoad=Загрузить профили
ButtonInit=Записать карту
ButtonReset=Сбросить профили
CHKFirmware=Записать и прошивку
TimeStamp=Время, поправка, дата:
MenuItemAbout=О программе OstraManager

[Profiles]
Prof1=Цвет
Prof2=Ч/б
Prof3=Полуцвет
Prof4=Полу ч/б
Prof5=Интервал, цвет
Prof6=Интервал, ч/б
Prof7=12 кадров
Prof8=12 кадров, ч/б

[Messages]
ErrInitNoCard=Карта не найдена. Вставьте карту и снова откройте список дисков.
Warning1=Карта должна быть только что отформатирована.
Warning4=Карта готова.
"""
# Our own English texts, none of which may be heard once the window speaks Russian (Orca's own
# words are its translation's business). The run's log file is named cards-DATE.csv in any
# language.
OUR_ENGLISH = (r"\b(written|failed|Cards(?!-)|Start|Stop|Log file|Write every card|Write card"
               r"|Load profiles|Yes|Close)\b")
RU_CARD_RUN = r"^Запись каждой вставленной карты$"
RU_NONE_YET = r"\bЗаписано: 0, с ошибкой: 0\b"


def russian_folder(demo, work):
    folder = os.path.join(work, "демо")
    shutil.copytree(demo, folder)
    with open(os.path.join(folder, "config.ini"), "wb") as f:
        f.write(RUSSIAN_CONFIG.replace("\n", "\r\n").encode("cp1251"))
    return folder


def walk_ru():
    """The same window in Russian, shorter: a button, the window's menu, the many-card run."""
    tab = ("Tab",)
    steps = [
        Step("the window appears", hear=(r"OstraManager v1\.3\.2 \(демо\)",
                                          r"Загрузить профили.*кнопка")),
        Step("Tab to the write button", tab, r"^push button \| Записать карту",
             hear=(r"Записать карту.*кнопка",)),
        Step("Shift+F10 opens the window's menu", ("shift+F10",)),
        Step("Down to the run of many cards", ("Down",), r"^menu item \| Записывать каждую",
             hear=(r"Записывать каждую вставленную карту",)),
        Step("open the run's dialog", ("Return",),
             hear=(r"Запись каждой вставленной карты.*диалог",
                   r"Вставляйте карты после начала записи\.")),
        Step("Tab to Пуск", tab, r"^push button \| Пуск", window=RU_CARD_RUN),
        Step("press Пуск", ("space",),
             hear=(r"только что отформатирована", r"\bДа\b.*кнопка"), window=RU_CARD_RUN),
        Step("answer Да: the run waits for cards", ("Return",),
             hear=(RU_NONE_YET, r"\bКарты\b"), window=MESSAGE_BOX),
        Step("Tab to Стоп", tab, r"^push button \| Стоп", window=RU_CARD_RUN),
        Step("press Стоп: the run ends", ("space",),
             hear=(RU_NONE_YET + r"\. Журнал: .*\bcards-",), most=((RU_NONE_YET, 1),),
             window=RU_CARD_RUN),
        Step("close the message", ("Return",),
             hear=(r"Запись каждой вставленной карты.*диалог", r"Закрыть.*кнопка"),
             window=MESSAGE_BOX),
        Step("close the run's dialog", ("Escape",), hear=(r"Записать карту.*кнопка",),
             window=RU_CARD_RUN),
    ]
    return [replace(step, silent=step.silent + (OUR_ENGLISH,)) for step in steps]


class Session:
    """The processes of one run, each in a process group of its own, listed in WORK/pids so
    that the runner can end them if this script is stopped before it can."""

    def __init__(self, work):
        self.work = work
        self.procs = []
        self.pids = open(os.path.join(work, "pids"), "a", buffering=1)

    def start(self, name, argv, **kwargs):
        with open(os.path.join(self.work, name + ".out"), "w") as out:
            proc = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.procs.append(proc)
        self.pids.write(f"{proc.pid}\n")
        return proc

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.monotonic() + 3
        for proc in reversed(self.procs):
            try:
                proc.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
            # The group may outlive its leader: the accessibility bus's own dbus-daemon.
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class OrcaLog:
    """Orca's debug log. The customizations file reopens it line-buffered in append mode, so the
    step marks appended here fall between Orca's own lines in the order things happened."""

    def __init__(self, path):
        self.path = path

    def size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def mark(self, text):
        fd = os.open(self.path, os.O_WRONLY | os.O_APPEND)
        try:
            os.write(fd, f"{MARK}{text}\n".encode())
        finally:
            os.close(fd)

    def wait_for(self, pattern, limit, after=None):
        """Waits until a line matches, after the given mark's line if any."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            lines = self.lines()
            if after is not None:
                marks = [i for i, line in enumerate(lines) if line == MARK + after]
                lines = lines[marks[-1] + 1:] if marks else []
            if any(re.search(pattern, line) for line in lines):
                return True
            time.sleep(0.2)
        return False

    def settle(self, quiet=0.5, limit=5.0):
        """Waits until Orca has written nothing for a while: what the last key made it say is in."""
        start = time.monotonic()
        time.sleep(0.3)
        size, since = self.size(), time.monotonic()
        while time.monotonic() - start < limit:
            time.sleep(0.05)
            now = self.size()
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return

    def since_mark(self, text):
        """The utterances after the mark, and where Orca's focus went ("" when it stayed)."""
        lines = self.lines()
        at = max(i for i, line in enumerate(lines) if line == MARK + text)
        said, focus = [], ""
        lines = lines[at + 1:]
        for i, line in enumerate(lines):
            if m := SPEECH.search(line):
                text = [m.group(1)]
                for more in lines[i + 1:]:
                    if not more.startswith(CONTINUED):
                        break
                    text.append(more)
                said.append(" ".join(VOICE.sub("", "\n".join(text)).split()))
            elif m := FOCUS.search(line):
                focus = m.group(1)
        return said, focus


def press(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=10)


def x_focus():
    """The title of the window that holds the X input focus ("" for none)."""
    found = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True,
                           text=True, timeout=10)
    return found.stdout.strip() if found.returncode == 0 else ""


def x_focus_report(wm):
    """Where the X input focus is, for a step that found it on the wrong window: on a window, on
    the root window, on none or on the window under the pointer (as X leaves it when no window
    manager hands it on); which window the window manager last made active, and whether it
    still runs."""
    run = dict(capture_output=True, text=True, timeout=10)
    focus = subprocess.run(["xdotool", "getwindowfocus"], **run)
    if focus.stdout.strip().isdigit():
        window = int(focus.stdout)
        root = re.search(r"Window id: (0x[0-9a-f]+)",
                         subprocess.run(["xwininfo", "-root"], **run).stdout)
        where = ("the root window" if root and int(root.group(1), 16) == window
                 else f"window {window:#x} named {x_focus()!r}")
    else:
        special = re.search(r"focused window of (\d+)", focus.stderr)
        where = {"0": "no window", "1": "the window under the pointer (PointerRoot)"}.get(
            special.group(1) if special else "", "? " + " ".join(focus.stderr.split()[:12]))
    active = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], **run).stdout.strip()
    state = "runs" if wm.poll() is None else f"has ended ({wm.returncode})"
    return f"the focus is on {where}; {active or 'no _NET_ACTIVE_WINDOW'}; openbox {state}"


def espeak_voices(path):
    """The voices espeak-ng was set to, in order, from its speech-dispatcher module's log."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return re.findall(r'Successfully set voice to "([^"]*)"', f.read())
    except OSError:
        return []


def window_manager_runs():
    found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                           text=True, timeout=10)
    return "window id" in found.stdout


def wait_for_x_focus(title, limit=15):
    """Waits until the window with the title holds the X input focus; returns its title then,
    else the title of the window that holds it at the end."""
    deadline = time.monotonic() + limit
    while True:
        now = x_focus()
        if re.search(title, now) or time.monotonic() >= deadline:
            return now
        time.sleep(0.05)


class Walker:
    def __init__(self, log, launch, out, wm):
        self.log, self.launch, self.out, self.wm = log, launch, out, wm
        self.app = None
        self.passed = self.failed = self.gaps = 0
        self.count = 0
        self.step = self.gap = ""
        self.failures = []
        self.todo = []

    def write(self, text):
        self.out.write(text + "\n")
        self.out.flush()

    def key(self, name, label):
        """Presses one key and returns what Orca said and where its focus went."""
        self.count += 1
        mark = f"{self.count} {name}"
        self.log.mark(mark)
        if name:
            press(name)
            # Under load the window may take a while to react; a key that brings no speech at
            # all costs this wait.
            self.log.wait_for(r"SPEECH OUTPUT", 2, after=mark)
            self.log.settle()
        else:
            # No key: the window comes up, and speaks once it has registered with the bus.
            self.app = self.launch()
            self.log.wait_for(r"SPEECH OUTPUT", 20, after=mark)
            self.log.settle(quiet=1.0, limit=10)
        said, focus = self.log.since_mark(mark)
        self.write(f"-- {label}" + (f" [{name}]" if name else "")
                   + (f"  (focus: {focus})" if focus else ""))
        for line in said:
            self.write(f"     said: {line}")
        if not said:
            self.write("     (silence)")
        return said, focus

    def check(self, ok, what):
        if not ok and self.gap:
            self.write("     STILL TO DO: " + what)
            self.gaps += 1
            self.todo.append(f"{self.step}: {what} ({self.gap})")
            return
        self.write(("     ok: " if ok else "     FAIL: ") + what)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            self.failures.append(f"{self.step}: {what}")

    def run(self, step):
        """Runs one step; False when its keys could not be pressed: the X input focus is not on
        its window, and the keys of the steps after it would go astray too."""
        self.step, self.gap = step.name, step.gap
        self.write(f"\n== {step.name}")
        if step.keys:
            window = step.window or MAIN_WINDOW
            now = wait_for_x_focus(window)
            if not re.search(window, now):
                self.check(False, f"the X input focus must be on /{window}/ (it is on {now!r};"
                           f" {x_focus_report(self.wm)})")
                return False
        keys = step.keys or ("",)
        said, focus = [], ""
        if step.until:
            # Bounded: no two stops the walk visits are this far apart.
            for _ in range(15):
                said, focus = self.key(keys[0], step.name)
                if re.search(step.until, focus, FLAGS) or self.app.poll() is not None:
                    break
            self.check(re.search(step.until, focus, FLAGS) is not None,
                       f"focus must reach /{step.until}/")
        else:
            for name in keys:
                said, focus = self.key(name, step.name)
        heard = "\n".join(said)
        for pattern in step.hear:
            self.check(re.search(pattern, heard, FLAGS) is not None, f"must hear {shown(pattern)}")
        for pattern in step.silent:
            found = sorted({m.group(0) for m in re.finditer(pattern, heard, FLAGS)})
            self.check(not found, f"must not hear {shown(pattern)}"
                       + (f" (heard {', '.join(map(repr, found))})" if found else ""))
        for pattern, times in step.most:
            n = len(re.findall(pattern, heard, FLAGS))
            self.check(n <= times, f"must hear {shown(pattern)} at most {times}x (heard {n}x)")
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--transcript", required=True)
    # ru: the shorter walk in Russian, on a copy of the folder with a Russian config.ini; the
    # runner starts it with a Russian locale, and Orca speaks in that locale's language.
    parser.add_argument("--language", choices=("en", "ru"), default="en")
    args = parser.parse_args()
    # The runner's timeout ends this with SIGTERM: the processes are still ended below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by the time limit"))

    env = dict(os.environ)
    session = Session(args.work)
    log = OrcaLog(os.path.join(args.work, "orca.log"))
    result = os.path.join(args.work, "result")
    try:
        session.start("bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # Without a window manager the X input focus goes to no window once a dialog closes,
        # and every key after it is lost: the walk starts only once openbox runs. Its focus
        # decisions are logged, for a step that finds the focus astray.
        openbox = session.start("openbox", ["openbox", "--sm-disable", "--debug-focus"])
        for _ in range(75):
            if window_manager_runs() or openbox.poll() is not None:
                break
            time.sleep(0.2)
        if not window_manager_runs():
            with open(os.path.join(args.work, "openbox.out"), errors="replace") as f:
                sys.exit(f"openbox does not run ({openbox.poll()}): {f.read()[-500:]}")
        socket = os.path.join(env["XDG_RUNTIME_DIR"], "speechd.sock")
        speechd_log = os.path.join(args.work, "speechd-log")
        os.makedirs(speechd_log, exist_ok=True)
        session.start("speechd", [
            "speech-dispatcher", "--run-single", "--timeout", "0",
            "--config-dir", os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher"),
            "--log-dir", speechd_log,
            "--communication-method", "unix_socket", "--socket-path", socket])
        # Orca's speech client connects here rather than spawning a server of its own.
        env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        for _ in range(50):
            if os.path.exists(socket):
                break
            time.sleep(0.2)
        orca = session.start("orca", ["orca", "--user-prefs", os.path.join(args.work, "orca"),
                                      "--debug-file", log.path], env=env)
        if not log.wait_for(r"ORCA: Starting ATSPI registry", 30):
            sys.exit("Orca did not start within 30 s; see its log " + log.path)
        log.settle()

        folder = args.folder if args.language == "en" else russian_folder(args.folder, args.work)

        def launch():
            return session.start("app", [args.app, folder],
                                 env=dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                          QT_ACCESSIBILITY="1"))

        hour = time.localtime().tm_hour
        with open(args.transcript, "w", encoding="utf-8") as out:
            runner = Walker(log, launch, out, openbox)
            if args.language == "en":
                runner.write("What Orca said at each step of the keyboard walk through"
                             " OstraManager.")
                steps = walk(hour)
            else:
                runner.write("What Orca said at each step of the walk through OstraManager in"
                             " Russian (LANG=ru_RU.UTF-8, config.ini in Russian).")
                steps = walk_ru()
            for step in steps:
                pressed = runner.run(step)
                ended = [f"{what} ended ({proc.returncode})"
                         for what, proc in (("the window", runner.app), ("Orca", orca))
                         if proc.poll() is not None]
                if not pressed:
                    ended.append("the step's window does not hold the X input focus, and keys"
                                 " would go elsewhere")
                if ended:
                    runner.check(False, "the walk goes on: " + ", ".join(ended))
                    break
            if args.language == "ru":
                runner.step, runner.gap = "the voice", ""
                runner.write("\n== the voice")
                voices = espeak_voices(os.path.join(speechd_log, "espeak-ng.log"))
                runner.write("     espeak-ng's voices: "
                             + (", ".join(dict.fromkeys(voices)) or "(none)"))
                runner.check(bool(voices) and all(v.startswith("ru") for v in voices),
                             "espeak-ng speaks with a Russian voice, and with no other")
            if runner.failures:
                runner.write("\n== what a blind user misses, step by step")
                for line in runner.failures:
                    runner.write("  " + line)
            if runner.todo:
                runner.write("\n== still to do for a blind user (known, not failing)")
                for line in runner.todo:
                    runner.write("  " + line)
        with open(result, "w") as f:
            f.write(f"{runner.passed} {runner.failed} {runner.gaps}\n")
    finally:
        session.stop()


if __name__ == "__main__":
    main()
