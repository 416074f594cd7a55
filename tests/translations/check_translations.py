#!/usr/bin/env python3
"""Fails while a text of the window's is not translated into every shipped language.

For each translations/*.ts given:
- every text the sources hold now is in it (lupdate is run on the sources into a copy, with the
  build's own options): a new text, or one reworded, is untranslated until someone translates it;
- nothing in it is unfinished, empty or gone from the sources;
- each translation keeps its source's places (%1 ... %9) and, where the source has a keyboard
  accelerator (&), has exactly one too.

usage: check_translations.py LUPDATE SOURCES TS... -- LUPDATE_OPTIONS...
"""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACE = re.compile(r"%[1-9]")


def messages(ts):
    """(context, source) -> (translation text, translation type) for every message of ts."""
    found = {}
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, message.findtext("source"))] = (
                translation.text or "", translation.get("type", ""))
    return found


def accelerators(text):
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def problems_of(ts, lupdate, sources, options):
    problems = []
    committed = messages(ts)
    with tempfile.TemporaryDirectory() as work:
        current_ts = Path(work) / ts.name
        shutil.copy(ts, current_ts)
        subprocess.run([lupdate, *options, *sources, "-ts", str(current_ts)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        current = messages(current_ts)
    for key in sorted(set(current) - set(committed)):
        problems.append(f"new text, not in {ts.name}: [{key[0]}] {key[1]!r}")
    for key in sorted(set(committed) - set(current)):
        problems.append(f"no longer in the sources: [{key[0]}] {key[1]!r}")
    for (context, source), (text, kind) in sorted(committed.items()):
        where = f"[{context}] {source!r}"
        if kind or not text.strip():
            problems.append(f"not translated ({kind or 'empty'}): {where}")
            continue
        if sorted(PLACE.findall(source)) != sorted(PLACE.findall(text)):
            problems.append(f"places differ: {where} -> {text!r}")
        if accelerators(source) == 1 and accelerators(text) != 1:
            problems.append(f"the accelerator (&) is lost: {where} -> {text!r}")
    return problems


def main(argv):
    split = argv.index("--")
    lupdate, sources, *ts_files = argv[1:split]
    options = argv[split + 1:]
    sources = [sources]
    failed = False
    for ts in map(Path, ts_files):
        problems = problems_of(ts, lupdate, sources, options)
        for problem in problems:
            print(f"{ts.name}: {problem}")
        failed = failed or bool(problems)
    if failed:
        print("Bring the .ts files up to date with the update-translations target, then "
              "translate what is new (Qt Linguist, or by hand).")
        return 1
    print(f"{len(ts_files)} translation(s) complete")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
