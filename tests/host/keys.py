#!/usr/bin/env python3
"""Keys typed on a terminal: Escape and a letter typed apart stay two keys in the live view and at
a prompt, as the letter alone does, while the two written in one go are Alt with the letter, as
the umlaut typed does; sequences that give no key stop no picture and lose no key after them;
the key that ends a film stays for the shell.

Usage: keys.py XSHOT CAPTURE PLAYER"""
import contextlib
import fcntl
import os
import shutil
import struct
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import hostrun  # noqa: E402
from desktop import GREEN, Desktop  # noqa: E402
from program_runs import RunSkipped, Verdict, skip  # noqa: E402

# Far longer than a terminal takes to write the bytes of one key, even on a loaded machine.
APART_S = 0.3
# Seven coarse lengthenings: an exposure of nearly two seconds, within which keys typed APART_S
# apart wait together for the program to read them.
LONG_EXPOSURE = "Q" * 7
EXPOSURE_VALUE = (440, 220, 479, 227)  # the exposure time, right-aligned in five characters
FILM_FRAME = 16384
# Sequences of keys that the PC lacks: F12, the start of a paste, the keypad's 1.
NO_KEYS = ("\x1b[24~", "\x1b[200~", "\x1bOq")


def exposure_shown(run, desk):
    """The pixels of the exposure time in the window, once it is drawn."""
    def shown():
        screen = desk.shot(os.path.join(run.tree.root, "last.png"))
        x0, y0, x1, y1 = EXPOSURE_VALUE
        text = b"".join(screen.line(x0, y, x1 - x0 + 1) for y in range(y0, y1 + 1))
        return text if GREEN in text else None
    return run.wait_for("the exposure time in the window", shown)


def live_view(run, desk):
    run.wait_for_output("Datei")
    run.type("\n")
    run.wait_for_output("(H)alb")
    run.type("V\n")
    run.wait_for_key_mode()
    return exposure_shown(run, desk)


def pictures(run):
    return [name for name in run.tree.pictures() if name.endswith(".BMP")]


def more_pictures(run, than):
    run.wait_for(f"more than {than} pictures", lambda: len(pictures(run)) > than)


def still(run, what, quiet_s=1.0, timeout_s=15):
    """Waits for a whole quiet_s without a new picture; a pass under way may still store one."""
    counts = [len(pictures(run))]

    def quiet():
        time.sleep(quiet_s)
        counts.append(len(pictures(run)))
        return counts[-1] == counts[-2]
    run.wait_for(what, quiet, timeout_s)


@contextlib.contextmanager
def started(binary, desk, scratch, files=None):
    """A run of binary on a terminal of its own, with the window on desk, in a fresh tree."""
    tree = hostrun.Tree(os.path.join(scratch, "tree"))
    for name, data in (files or {}).items():
        tree.put(name, data)
    run = hostrun.TerminalRun(binary, tree, display=desk.display)
    try:
        yield run
    finally:
        run.close()


def quit_capture(run, check):
    run.type("E")
    run.wait_for_line_mode()  # the wait for Enter
    run.type("\n")
    check(run.end() == 0, "capture did not end with status 0")


def new_exposure(run, desk, before):
    return run.wait_for("a new exposure time",
                        lambda: (text := exposure_shown(run, desk)) != before and text)


def shorter_exposure(desk, capture, scratch, keys, check):
    """The exposure time that capture shows after keys, typed APART_S apart at the start of a long
    exposure, with the pictures it stored."""
    with started(capture, desk, scratch) as run:
        before = live_view(run, desk)
        for key in LONG_EXPOSURE:
            run.type(key)
            before = new_exposure(run, desk, before)
        for i, key in enumerate(keys):
            if i:
                time.sleep(APART_S)
            run.type(key)
        after = new_exposure(run, desk, before)
        time.sleep(APART_S)
        stored = pictures(run)
        quit_capture(run, check)
        return after, stored


def escape_then_a(desk, binaries, scratch, check):
    alone, _ = shorter_exposure(desk, binaries["capture"], scratch, ["a"], check)
    apart, stored = shorter_exposure(desk, binaries["capture"], scratch, ["\x1b", "a"], check)
    check(apart == alone, "Escape and then a gave another exposure time than a alone")
    check(stored == [], f"Escape and then a stored pictures: {stored}")


def automatic_mode_by(keys):
    """A check that keys, written in one go, start the automatic mode and change nothing else."""
    def starts(desk, binaries, scratch, check):
        with started(binaries["capture"], desk, scratch) as run:
            before = live_view(run, desk)
            run.type(keys)
            more_pictures(run, 2)
            check(exposure_shown(run, desk) == before, f"{keys!r} changed the exposure time")
            quit_capture(run, check)
    return starts


def escape_at_prompt(desk, binaries, scratch, check):
    with started(binaries["capture"], desk, scratch) as run:
        run.wait_for_output("Datei")
        run.type("x\x1b")
        time.sleep(APART_S)
        run.type("a\n")
        run.wait_for_output("(H)alb")
        run.type("V\n")
        run.wait_for_key_mode()
        run.type(" ")
        more_pictures(run, 0)
        check(pictures(run) == ["x\x1ba00.BMP"], f"the single picture is {pictures(run)}")
        quit_capture(run, check)


def no_keys_in_automatic_mode(desk, binaries, scratch, check):
    with started(binaries["capture"], desk, scratch) as run:
        live_view(run, desk)
        run.type("Ä")
        more_pictures(run, 1)
        for sequence in NO_KEYS:
            count = len(pictures(run))
            run.type(sequence)
            run.wait_for(f"pictures going on after {sequence!r}",
                         lambda: len(pictures(run)) >= count + 3)
        run.type("Ö")
        still(run, "the automatic mode's end after Ö")
        quit_capture(run, check)


def film_ends_on_the_key_after(desk, binaries, scratch, check):
    with started(binaries["player"], desk, scratch, {"film00.4": os.urandom(FILM_FRAME)}) as run:
        run.wait_for_output("Datei")
        run.type("film\n")
        run.wait_for_output("Verzögerungszeit")
        run.type("0\n")
        run.wait_for_key_mode()
        for sequence in NO_KEYS:
            run.type(sequence)
            time.sleep(APART_S)
        time.sleep(1.5)  # a film frame and the pause after the pass, in which a key would end it
        check(run.process.poll() is None, "a sequence that gives no key ended the film")
        run.type("x")
        check(run.end() == 0, "the player did not end with status 0")
        waiting = struct.unpack("i", fcntl.ioctl(run.slave, termios.FIONREAD, b"\0" * 4))[0]
        check(waiting == 1, f"{waiting} bytes wait in the terminal for the shell, not the x")


ROWS = [
    ("live view: Escape, a pause, then a is a shorter exposure", escape_then_a),
    ("live view: Ä starts the automatic mode", automatic_mode_by("Ä")),
    ("live view: Alt+A, Escape and a in one go, as Ä", automatic_mode_by("\x1ba")),
    ("live view: Alt+Shift+A as Ä", automatic_mode_by("\x1bA")),
    ("prompt: Escape and a typed apart stay two characters", escape_at_prompt),
    ("automatic mode: sequences that give no key stop nothing", no_keys_in_automatic_mode),
    ("player: sequences that give no key end nothing; the key that does stays",
     film_ends_on_the_key_after),
]


def main():
    xshot, capture, player = map(os.path.abspath, sys.argv[1:4])
    if not os.path.exists(xshot):
        skip("the screenshot tool xshot was not built (it needs the X11 development files)")
    scratch = tempfile.mkdtemp(prefix="keys-")
    try:
        desk = Desktop(xshot, scratch)
    except RunSkipped as reason:
        shutil.rmtree(scratch, ignore_errors=True)
        skip(reason)
    verdict = Verdict()
    binaries = {"capture": capture, "player": player}
    try:
        for name, check in ROWS:
            verdict.run(lambda: check(desk, binaries, scratch, verdict.checker(name)), name)
    finally:
        desk.close()
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
