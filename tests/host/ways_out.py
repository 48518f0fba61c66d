#!/usr/bin/env python3
"""Every way out of the real programs leaves the terminal as it was found and the pictures whole:
a normal end, a run-time error in text mode and in key mode, a bad number, the end of input on
the terminal (Ctrl+D) and from a pipe, no usable display and too few descriptors, each with the
reason why the window did not open.

Usage: ways_out.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

OUTSIDE = "../outside.txt"  # a picture file that is a link out of the picture directory


@dataclass
class Row:
    name: str
    program: str
    steps: list  # (what, argument): "type" text, "text" awaited output, "file" awaited picture,
    #              "key mode" / "line mode" awaited terminal mode
    status: int
    text: str = ""  # in the terminal's output
    files: dict = field(default_factory=dict)  # pictures before the run: bytes, or OUTSIDE
    written: dict = field(default_factory=dict)  # pictures the run writes whole: their sizes
    display: object = True  # the test's X screen; False: none; a name: a display with no server
    piped: str = None  # standard input from a pipe that holds this and ends
    open_files: int = None  # a limit of open descriptors from the start
    absent: tuple = ()  # not in the terminal's output
    env: dict = field(default_factory=dict)  # added to the environment


# The report of a drawing call without graphics, and the line on standard error after it.
NO_GRAPHICS = "BGI Error: Graphics not initialized (use InitGraph)\r\n"


def series(half):
    return os.urandom(6144 if half else 12288)


ROWS = [
    Row("capture: normal end", "capture",
        [("type", "\n"), ("text", "(H)alb"), ("type", "V\n"), ("key mode", None), ("type", " "),
         ("file", "bild00.BMP"), ("type", "E"), ("line mode", None), ("type", "\n")], 0,
        written={"bild00.BMP": 4158}),
    Row("grey2bmp: normal end after the overwrite question", "grey2bmp",
        [("type", "grau\n"), ("text", "Überschreiben ? "), ("key mode", None), ("type", "j"),
         ("line mode", None), ("type", "\n")], 0,
        files={"grau00.3": series(False), "grau00.BMP": os.urandom(16502)},
        written={"grau00.BMP": 16502}),
    Row("grey2film: normal end", "grey2film",
        [("type", "grau\n"), ("file", "grau01.4"), ("type", "\n")], 0,
        files={"grau00.3": series(True), "grau01.3": series(True)},
        written={"grau00.4": 8192, "grau01.4": 8192}),
    Row("player: normal end by a key", "player",
        [("type", "film\n"), ("text", "Verzögerungszeit"), ("type", "0\n"), ("key mode", None),
         ("type", " ")], 0,
        files={"film00.4": os.urandom(16384), "film01.4": os.urandom(16384)}),
    Row("grey2film: run-time error in text mode", "grey2film", [("type", "grau\n")], 2,
        "Runtime error 002 at open ..\\bilder\\grau00.3."),
    # An escape sequence that would set the terminal's title, a bell and a tab in the name: the
    # report and the host's line after it show their glyphs.
    # A NUL in a name stands for no file: capture stops at the first store, with the NUL as the
    # blank that the screen shows for it, and stores nothing under a shorter name.
    Row("capture: a NUL typed into the name", "capture", [], 3,
        "Runtime error 003 at storePicture ..\\bilder\\a b00.BMP.", piped="a\0b\nV\n "),
    Row("grey2film: run-time error for a name with control bytes", "grey2film", [], 2,
        "Runtime error 002 at open ..\\bilder\\a←]0;T•○b00.3.\r\n/", piped="a\x1b]0;T\x07\tb\n",
        absent=("\x1b]", "\x07", "\t")),
    Row("capture: run-time error in key mode, a link under the picture's name", "capture",
        [("type", "\n"), ("text", "(H)alb"), ("type", "V\n"), ("key mode", None), ("type", " ")],
        5, "Runtime error 005 at storePicture ..\\bilder\\bild00.BMP.",
        files={"bild00.BMP": OUTSIDE}),
    Row("player: bad number", "player",
        [("type", "film\n"), ("text", "Verzögerungszeit"), ("type", "abc\n")], 106,
        "Runtime error 106 at readInteger.", files={"film00.4": os.urandom(16384)}),
    Row("capture: Ctrl+D at the name prompt", "capture",
        [("text", "Datei"), ("type", "\x04")], 255),
    Row("grey2film: Ctrl+D at the end prompt", "grey2film",
        [("type", "grau\n"), ("file", "grau00.4"), ("type", "\x04")], 255,
        files={"grau00.3": series(False)}, written={"grau00.4": 16384}),
    # The window asked for: without a display the terminal does not take its place.
    Row("capture: no usable display", "capture", [("type", "\nV\n")], 1,
        NO_GRAPHICS + "capture: the window did not open: no display: DISPLAY is not set",
        display=False, env={"BITCAM_SCREEN": "window"}),
    # The terminal asked for, where input comes from a pipe: no terminal to draw in.
    Row("capture: the terminal asked for, input from a pipe", "capture", [], 1,
        NO_GRAPHICS + "capture: the terminal cannot show the screen: standard input is no "
        "terminal", piped="\nV\n", env={"BITCAM_SCREEN": "terminal"}),
    Row("capture: the display cannot be reached", "capture", [("type", "\nV\n")], 1,
        NO_GRAPHICS + "capture: the window did not open: the X display :97 could not be reached"
        " (SDL fell back to its offscreen driver, which shows no window)", display=":97"),
] + [
    Row(f"{program}: too few descriptors from the start", program, steps, 1,
        NO_GRAPHICS + f"{program}: the window did not open: too many open files", files=files,
        open_files=5)
    for program, steps, files in [
        ("capture", [("type", "\nV\n")], {}),
        ("grey2bmp", [("type", "grau\n")], {"grau00.3": series(False)}),
        ("grey2film", [("type", "grau\n")], {"grau00.3": series(False)}),
        ("player", [("type", "film\n"), ("text", "Verzögerungszeit"), ("type", "0\n")],
         {"film00.4": os.urandom(16384)}),
    ]
] + [
    Row("capture: piped input ends in the live view", "capture", [], 255,
        written={"bild00.BMP": 4158}, piped="\nV\n "),
    Row("capture: piped input ends at the store question", "capture", [], 255,
        piped="\nV\ng"),
    Row("grey2bmp: piped input ends at the overwrite question", "grey2bmp", [], 255,
        files={"grau00.3": series(False), "grau00.BMP": os.urandom(16502)}, piped="grau\n"),
    Row("player: piped input ends during the film", "player", [], 255,
        files={"film00.4": os.urandom(16384)}, piped="film\n0\n"),
]


def perform(run, steps):
    for what, argument in steps:
        if hostrun.perform_common_step(run, what, argument):
            continue
        if what == "file":
            run.wait_for(argument, lambda: os.path.exists(run.tree.picture(argument)))


def lay_out(tree, files):
    for name, content in files.items():
        if content == OUTSIDE:
            with open(tree.picture(OUTSIDE), "wb") as outside:
                outside.write(b"not a picture\n")
            os.symlink(OUTSIDE, tree.picture(name))
        else:
            tree.put(name, content)


def outside_bytes(tree):
    path = tree.picture(OUTSIDE)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as outside:
        return outside.read()


def check_row(row, binaries, screen, scratch, check):
    tree = hostrun.Tree(os.path.join(scratch, "tree"))
    lay_out(tree, row.files)
    before = tree.contents()
    outside = outside_bytes(tree)
    display = screen.display if row.display is True else row.display or None
    run = hostrun.TerminalRun(binaries[row.program], tree, display, row.piped, env=row.env,
                              open_files=row.open_files)
    try:
        perform(run, row.steps)
        status = run.end()
        check(status == row.status,
              f"status {status}, not {row.status}; terminal: {run.output()!r}")
        check(run.terminal_as_found(), "the terminal was not left as found")
        check(row.text in run.output(),
              f"{row.text!r} not in the terminal's output {run.output()!r}")
        for raw in row.absent:
            check(raw not in run.output(), f"{raw!r} reached the terminal: {run.output()!r}")
        after = tree.contents()
        check(outside_bytes(tree) == outside, "a file outside changed")
        for name, content in before.items():
            if name not in row.written:
                check(after.get(name) == content, f"{name} changed")
        for name, size in row.written.items():
            check(len(after.get(name, b"")) == size,
                  f"{name} is not whole: {len(after.get(name, b''))} bytes, not {size}")
    finally:
        run.close()


def sanitized(binary):
    with open(binary, "rb") as program:
        return b"__ubsan_handle_" in program.read()


def main():
    # The sanitizers' runtime needs descriptors of its own, so it cannot start a program at a
    # limit of 5: those rows are for the build without them.
    rows = ROWS
    if sanitized(sys.argv[1]):
        rows = [row for row in ROWS if row.open_files is None]
        for row in ROWS:
            if row.open_files is not None:
                print(f"SKIP {row.name}: the sanitizer runtime needs descriptors of its own")
    hostrun.check_rows("ways-out-", [(row.name, row) for row in rows], check_row)


if __name__ == "__main__":
    main()
