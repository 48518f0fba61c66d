#!/usr/bin/env python3
"""A break in the middle of a store and of a film, as Ctrl+C in the terminal and as the window
closed: the real program ends at once with status 255, the files it stored before are whole, the
one it was writing holds what it wrote, nothing else is touched, and the terminal is as found.

Usage: breaks.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import sys
import time
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

FRAME = 4096  # a full frame, the unit in which the series files are written
SINGLE_PICTURE = 4158
COLOUR_PICTURE = 16502
COLOUR_HEADER = 118
FILM_FRAME = 16384
BATCH = 20000  # series in a batch, all links to one file: far more than a break lets through


@dataclass
class Middle:
    name: str
    program: str
    files: dict  # pictures before the run
    steps: object  # brings the run to the middle of its work
    whole: tuple  # (prefix, extension, size): the outputs that must be whole but the last
    partial_sizes: tuple = ()  # what the output being written may hold; () when none is
    links: dict = field(default_factory=dict)  # name: the earlier file it is a hard link to


def capture_live_view(run):
    run.wait_for_output("Datei")
    run.type("\n")
    run.wait_for_output("(H)alb")
    run.type("V\n")
    run.wait_for_key_mode()


def automatic_mode(run):
    capture_live_view(run)
    run.type("Ä")
    run.wait_for("three automatic pictures", lambda: len(pictures(run, "bild", ".BMP")) >= 3)


def dither_series(run):
    capture_live_view(run)
    run.type(" ")
    run.wait_for("single picture", lambda: size_of(run, "bild00.BMP") == SINGLE_PICTURE)
    run.type("9")
    run.wait_for("dither series begun", lambda: 0 < size_of(run, "bild00.9"))


def batch(extension):
    def steps(run):
        run.wait_for_output("NAME ohne Nummer")
        run.type("grau\n")
        run.wait_for("ten outputs", lambda: len(pictures(run, "grau", extension)) >= 10)
    return steps


def film(name):
    def steps(run):
        run.wait_for_output("Datei")
        run.type(name + "\n")
        run.wait_for_output("Verzögerungszeit")
        run.type("0\n")
        run.wait_for_key_mode()  # the film has begun: it looks for a key before each frame
        time.sleep(0.3)
    return steps


def size_of(run, name):
    path = run.tree.picture(name)
    return os.path.getsize(path) if os.path.exists(path) else -1


def pictures(run, prefix, extension):
    return [name for name in run.tree.pictures()
            if name.startswith(prefix) and name.endswith(extension)]


def single_picture():
    """A full single picture: the 62-byte header of a 128 x 256 1-bit BMP, then the frame."""
    header = (b"BM" + SINGLE_PICTURE.to_bytes(4, "little") + bytes(4) + (62).to_bytes(4, "little")
              + (40).to_bytes(4, "little") + (128).to_bytes(4, "little")
              + (256).to_bytes(4, "little") + (1).to_bytes(2, "little")
              + (1).to_bytes(2, "little") + bytes(24) + bytes(4) + b"\xff\xff\xff\x00")
    return header + os.urandom(FRAME)


def earlier():
    return {"alt00.3": os.urandom(12288), "alt00.BMP": os.urandom(SINGLE_PICTURE)}


MIDDLES = [
    Middle("capture storing in the automatic mode", "capture", earlier(), automatic_mode,
           ("bild", ".BMP", SINGLE_PICTURE), (0, 62, SINGLE_PICTURE)),
    Middle("capture in a dither series", "capture", earlier(), dither_series,
           ("bild", ".BMP", SINGLE_PICTURE), tuple(FRAME * i for i in range(10))),
    Middle("grey2film in a batch", "grey2film", earlier(), batch(".4"),
           ("grau", ".4", FILM_FRAME), tuple(FRAME * i for i in range(5)),
           links={f"grau{n:02d}.3": "alt00.3" for n in range(BATCH)}),
    Middle("grey2bmp in a batch", "grey2bmp", earlier(), batch(".BMP"),
           ("grau", ".BMP", COLOUR_PICTURE), (0, COLOUR_HEADER, COLOUR_PICTURE),
           links={f"grau{n:02d}.3": "alt00.3" for n in range(BATCH)}),
    Middle("player in a film of film frames", "player",
           dict(earlier(), **{f"film{n:02d}.4": os.urandom(FILM_FRAME) for n in range(10)}),
           film("film"), ("film", ".none", 0)),
    Middle("player in a film of single pictures", "player",
           dict(earlier(), **{f"bild{n:02d}.BMP": single_picture() for n in range(10)}),
           film("bild"), ("bild", ".none", 0)),
]

BREAKS = {
    "Ctrl+C": lambda run: run.type("\x03"),
    "window closed": lambda run: run.close_window(),
}


def number_of(name, prefix, extension):
    return int(name[len(prefix):-len(extension)])


def check_outputs(middle, before, after, check):
    prefix, extension, size = middle.whole
    outputs = sorted((name for name in after if name not in before
                      and name.startswith(prefix) and name.endswith(extension)),
                     key=lambda name: number_of(name, prefix, extension))
    check(not middle.partial_sizes or len(outputs) >= 1, "no output was written")
    for position, name in enumerate(outputs):
        last = position == len(outputs) - 1
        check(number_of(name, prefix, extension) == position, f"{name} is out of turn")
        if last:
            check(len(after[name]) in middle.partial_sizes + (size,),
                  f"{name}, being written, holds {len(after[name])} bytes")
        else:
            check(len(after[name]) == size, f"{name} is not whole: {len(after[name])} bytes")
    if extension != ".none" and middle.program != "capture":
        check(len(outputs) < BATCH, "the batch had ended before the break came")


def check_middle(middle, how, binaries, screen, scratch, check):
    tree = hostrun.Tree(os.path.join(scratch, "tree"))
    for name, content in middle.files.items():
        tree.put(name, content)
    for name, target in middle.links.items():
        os.link(tree.picture(target), tree.picture(name))
    before = tree.contents(skip=middle.links)
    run = hostrun.TerminalRun(binaries[middle.program], tree, screen.display)
    try:
        middle.steps(run)
        BREAKS[how](run)
        status = run.end()
        check(status == hostrun.BREAK_STATUS, f"status {status}, not 255; {run.output()!r}")
        check(run.terminal_as_found(), "the terminal was not left as found")
        check("Runtime error" not in run.output(), f"a run-time error: {run.output()!r}")
        after = tree.contents(skip=middle.links)
        for name, content in before.items():
            check(after.get(name) == content, f"{name}, there before, changed")
        for name, target in middle.links.items():
            check(os.path.samefile(tree.picture(name), tree.picture(target)),
                  f"{name} is no longer the series it was")
        check_outputs(middle, before, after, check)
    finally:
        run.close()


def main():
    rows = [(f"{middle.name}, {how}", (middle, how)) for middle in MIDDLES for how in BREAKS]
    hostrun.check_rows("breaks-", rows,
                       lambda row, *rest: check_middle(row[0], row[1], *rest))


if __name__ == "__main__":
    main()
