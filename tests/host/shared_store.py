#!/usr/bin/env python3
"""Four real captures at once in the automatic mode, on one picture directory and one base name,
round after round: none stops, none says a picture could not be kept, every file is a whole
single picture, and the pictures of each number lie in bildNN.BMP and its backups as runs that
each stored 00 up to a number of their own leave them (as many for 00 as captures ran, never
more for a number than for the one before). The unit test SharedStore counts every store; this
one runs the programs as users do, window, simulated camera and all.

Usage: shared_store.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

CAPTURES = 4
ROUNDS = 3
STORING_S = 4
SINGLE_PICTURE = 4158
PICTURE_NAME = re.compile(r"bild(\d+)\.BMP(\.~\d+~)?$")


def live_view(run):
    run.wait_for_output("Datei")
    run.type("\n")
    run.wait_for_output("(H)alb")
    run.type("V\n")
    run.wait_for_key_mode()


def store_at_once(tree, binaries, screen, check):
    runs = [hostrun.TerminalRun(binaries["capture"], tree, screen.display)
            for _ in range(CAPTURES)]
    try:
        for run in runs:
            live_view(run)
        for run in runs:
            # Short exposures, then the automatic mode: a picture in every pass, passes as
            # fast as the store's tone lets them come.
            run.type("AAAAAAÄ")
        time.sleep(STORING_S)
        for run in runs:
            run.type("E\r")
        for number, run in enumerate(runs):
            status = run.end(timeout_s=30)
            output = run.output()
            check(status == 0, f"capture {number} ended with {status}: {output[-300:]!r}")
            check("could not be kept" not in output, f"capture {number}: {output[-300:]!r}")
    finally:
        for run in runs:
            run.close()


def check_pictures(tree, rounds, check):
    files_of_number = {}
    for name in tree.pictures():
        match = PICTURE_NAME.match(name)
        if not check(match, f"{name} is no picture of the runs"):
            continue
        size = os.path.getsize(tree.picture(name))
        check(size == SINGLE_PICTURE, f"{name} holds {size} bytes")
        number = int(match.group(1))
        files_of_number[number] = files_of_number.get(number, 0) + 1
    expected_first = CAPTURES * rounds
    check(files_of_number.get(0) == expected_first,
          f"bild00.BMP and its backups are {files_of_number.get(0)} pictures, not {expected_first}")
    for number in range(1, max(files_of_number, default=0) + 1):
        here, before = files_of_number.get(number, 0), files_of_number.get(number - 1, 0)
        check(0 < here <= before, f"{here} pictures of number {number} after {before} of the one "
                                  f"before: a picture was lost or written over")


def check_rounds(row, binaries, screen, scratch, check):
    tree = hostrun.Tree(os.path.join(scratch, "shared"))
    for done in range(1, ROUNDS + 1):
        store_at_once(tree, binaries, screen, check)
        check_pictures(tree, done, check)


def main():
    hostrun.check_rows("shared-store-", [("four captures at once", None)], check_rounds)


if __name__ == "__main__":
    main()
