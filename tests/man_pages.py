#!/usr/bin/env python3
"""The manual pages on a terminal of the C locale, which has no umlauts: every German word
with Ä, Ö, Ü or ß reads as German writes it without them (Ae, verlaengern), never with the
dots dropped, so that the keys Ä and Ö do not read as A and O.

Usage: man_pages.py MAN_FOLDER"""
import glob
import os
import re
import shutil
import subprocess
import sys

SKIP_STATUS = 77
SPELLED_OUT = str.maketrans({"Ä": "Ae", "Ö": "Oe", "Ü": "Ue", "ä": "ae", "ö": "oe", "ü": "ue",
                             "ß": "ss"})


def rendered(page, device):
    # One line for each paragraph, so that no word is broken at a line's end.
    done = subprocess.run(["groff", "-k", "-man", "-T" + device, "-rLL=2000n", "-P-cbou", page],
                          capture_output=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"groff -T{device} {page}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8" if device == "utf8" else "ascii")


def main():
    if not shutil.which("groff"):
        print("SKIP: groff is missing (scripts/setup-debian installs groff-base)")
        sys.exit(SKIP_STATUS)
    failures = []
    for page in sorted(glob.glob(os.path.join(sys.argv[1], "*.[1-8]"))):
        umlaut_words = set(re.findall(r"\w*[ÄÖÜäöüß]\w*", rendered(page, "utf8")))
        plain = rendered(page, "ascii")
        for word in sorted(umlaut_words):
            spelled = word.translate(SPELLED_OUT)
            if not re.search(rf"(?<!\w){re.escape(spelled)}(?!\w)", plain):
                failures.append(f"{os.path.basename(page)}: {word} is not {spelled} in ASCII")
    for failure in failures:
        print("FAIL:", failure)
    print("OK" if not failures else f"{len(failures)} words lose their umlauts")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
