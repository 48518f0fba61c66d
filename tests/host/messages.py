#!/usr/bin/env python3
"""What the terminal shows when a program stops: the run-time error report as it always was, then
the host's view of the failed file operation (its absolute path and the system's reason) on a
line of its own; and after a break the cursor at the start of a fresh line, with no empty line
where it was at one already.

Usage: messages.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402


@dataclass
class Row:
    program: str
    steps: object  # brings the run to its end
    status: int
    tail: str  # how the terminal's output ends; BILDER stands for the tree's picture folder
    pictures: bool = True  # whether the tree has its picture folder
    links: dict = field(default_factory=dict)  # picture name: what it is a symbolic link to


def name_and_mode(run):
    run.wait_for_output("Datei")
    run.type("\n")
    run.wait_for_output("(H)alb")
    run.type("V\n")
    run.wait_for_key_mode()


def missing_series(run):
    run.wait_for_output("NAME ohne Nummer")
    run.type("grau\n")


def single_picture(run):
    name_and_mode(run)
    run.type(" ")


def break_at_prompt(run):
    run.wait_for_output("Datei")
    run.type("\x03")


def break_in_live_view(run):
    name_and_mode(run)
    run.type("\x03")


ROWS = [
    ("missing picture folder", Row("grey2film", missing_series, 3,
                                   "Runtime error 003 at open ..\\bilder\\grau00.3.\r\n"
                                   "BILDER/grau00.3: No such file or directory\r\n",
                                   pictures=False)),
    ("a link under the picture's name", Row("capture", single_picture, 5,
                                            "Runtime error 005 at storePicture "
                                            "..\\bilder\\bild00.BMP.\r\n"
                                            "BILDER/bild00.BMP: Is a symbolic link, which is "
                                            "never written through\r\n",
                                            links={"bild00.BMP": "elsewhere.BMP"})),
    ("break at a prompt", Row("capture", break_at_prompt, 255, "Datei (max. 5 Zeichen) .: \r\n")),
    ("break in the live view", Row("capture", break_in_live_view, 255,
                                   "(H)alb- oder (V)ollbild : V\r\n")),
]


def check(row, binaries, screen, scratch, check_that):
    tree = hostrun.Tree(os.path.join(scratch, "tree"), with_pictures=row.pictures)
    for name, target in row.links.items():
        os.symlink(target, tree.picture(name))
    run = hostrun.TerminalRun(binaries[row.program], tree, screen.display)
    try:
        row.steps(run)
        status = run.end()
        output = run.output().replace("\x03", "")  # the terminal's echo of Ctrl+C, unseen
        tail = row.tail.replace("BILDER", os.path.realpath(tree.bilder))
        check_that(status == row.status, f"status {status}, not {row.status}")
        check_that(output.endswith(tail),
                   f"the terminal's output ends {output[-len(tail) - 20:]!r}, not {tail!r}")
    finally:
        run.close()


def main():
    hostrun.check_rows("messages-", ROWS, check)


if __name__ == "__main__":
    main()
