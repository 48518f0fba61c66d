#!/usr/bin/env python3
"""The screen in the terminal over SSH-like conditions: a pseudo terminal, no display, a terminal
that answers as a sixel terminal does. The picture goes to the alternate screen and comes back
off it on every way out (a normal end, a run-time error whose report then stands on the normal
screen, a break, a kill, a hang-up, Ctrl+\\), with the terminal's settings as they were found;
Ctrl+Z gives the shell the normal screen while stopped, and the picture is drawn anew on going
on. A terminal that answers for kitty's protocol gets it; one that does not answer at all gets
coloured symbols. The grey series' screen of grey2bmp and the player's film are drawn too.

Usage: terminal_screen.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import fcntl
import os
import signal
import struct
import sys
import termios
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

ENTER_SCREEN = "\x1b[?1049h"
LEAVE_SCREEN = "\x1b[?1049l"
SIXEL_START = "\x1bPq"
ATTRIBUTES_QUESTION = "\x1b[c"
VT340_ATTRIBUTES = "\x1b[?63;1;2;4;6;9;15;22c"
# 80 columns of 8 pixels and 31 lines of 16: the screen at its own size above the last line.
WINDOW_SIZE = struct.pack("HHHH", 31, 80, 640, 496)

KITTY_ANSWERS = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"
KITTY_START = "\x1b_Ga=T"
SYMBOLS_START = "\x1b[0m"  # the end of the first line of symbols


def live_view(answer=VT340_ATTRIBUTES, picture=SIXEL_START):
    """The dialogue, the terminal's answer (None: none), the first picture, the live view."""
    steps = [("type", "\n"), ("text", "(H)alb"), ("type", "V\n")]
    if answer:
        steps.append(("answer", answer))
    return steps + [("text", picture), ("key mode", None)]


START_LIVE_VIEW = live_view()
NORMAL_END = [("type", "E"), ("line mode", None), ("type", "\n")]


LINK = "link"  # a picture file that is a link out of the picture directory


@dataclass
class Row:
    name: str
    steps: list  # as in ways_out.py, and ("answer", bytes) once the terminal is asked,
    #              ("signal", number) sent to the program, ("drawn anew", None) until the
    #              screen is taken again and drawn, ("resize", (lines, columns, width, height))
    status: int
    after_screen: str = ""  # on the normal screen once the picture is gone
    files: dict = field(default_factory=dict)  # pictures before the run: bytes, or LINK
    picture: str = SIXEL_START  # how the first picture begins
    program: str = "capture"
    takes: int = 1  # how often the alternate screen is taken
    stalled: bool = False  # the terminal takes no more output from the live view on


ROWS = [
    Row("normal end", START_LIVE_VIEW + NORMAL_END, 0),
    Row("kitty's protocol", live_view(KITTY_ANSWERS, KITTY_START) + NORMAL_END, 0,
        picture=KITTY_START),
    Row("a terminal that does not answer", live_view(None, SYMBOLS_START) + NORMAL_END, 0,
        picture=SYMBOLS_START),
    Row("run-time error in the live view", START_LIVE_VIEW + [("type", " ")], 5,
        "Runtime error 005 at storePicture ..\\bilder\\bild00.BMP.",
        files={"bild00.BMP": LINK}),
    # Keys typed ahead of the end prompt: the line that takes them shows them, once the picture
    # has given the normal screen back.
    Row("keys typed ahead of the end prompt", START_LIVE_VIEW + [("type", "Eab\n")], 0, "ab\r\n"),
    # Made smaller, the terminal gets the screen cleared and the whole picture scaled down into
    # its 23 lines above the last: 491x368 pixels, centred from column 10.
    Row("the terminal resized", START_LIVE_VIEW + [("resize", (24, 80, 640, 384)),
                                                   ("text", '\x1b[2J\x1b[1;10H\x1bPq"1;1;491;368')]
        + NORMAL_END, 0),
    Row("Ctrl+C", START_LIVE_VIEW + [("type", "\x03")], hostrun.BREAK_STATUS),
    Row("a kill", START_LIVE_VIEW + [("signal", signal.SIGTERM)], hostrun.BREAK_STATUS),
    Row("a hang-up", START_LIVE_VIEW + [("signal", signal.SIGHUP)], hostrun.BREAK_STATUS),
    # A link that has stalled: the screen cannot be given back, and a kill ends the program all
    # the same, its terminal's settings as found.
    Row("a kill while the terminal takes nothing", START_LIVE_VIEW + [
        ("stall", None), ("signal", signal.SIGTERM)], hostrun.BREAK_STATUS, stalled=True),
    Row("Ctrl+\\", START_LIVE_VIEW + [("type", "\x1c")], -signal.SIGQUIT),
    # The program leads a session of its own, so the kernel does not stop it (an orphaned group
    # stops not); it gives the screen back and takes it again all the same.
    Row("Ctrl+Z and on", START_LIVE_VIEW + [("type", "\x1a"), ("drawn anew", None)] + NORMAL_END,
        0, takes=2),
    Row("grey2bmp's screen", [("type", "grau\n"), ("answer", VT340_ATTRIBUTES),
                              ("text", SIXEL_START), ("line mode", None), ("type", "\n")], 0,
        files={"grau00.3": os.urandom(12288), "grau01.3": os.urandom(12288)},
        program="grey2bmp"),
    Row("the player's film", [("type", "film\n"), ("text", "Verzögerungszeit"), ("type", "0\n"),
                              ("answer", VT340_ATTRIBUTES), ("text", SIXEL_START),
                              ("key mode", None), ("type", " ")], 0,
        files={"film00.4": os.urandom(16384), "film01.4": os.urandom(16384)},
        program="player"),
]


def drawn_anew(output):
    return (output.count(ENTER_SCREEN) == 2
            and output.rfind(SIXEL_START) > output.rfind(ENTER_SCREEN))


def perform(run, steps):
    for what, argument in steps:
        if hostrun.perform_common_step(run, what, argument):
            continue
        if what == "answer":
            run.wait_for_output(ATTRIBUTES_QUESTION)
            run.type(argument)
        elif what == "signal":
            os.kill(run.process.pid, argument)
        elif what == "resize":
            fcntl.ioctl(run.slave, termios.TIOCSWINSZ, struct.pack("HHHH", *argument))
        elif what == "stall":
            run.stall()
        elif what == "drawn anew":
            run.wait_for("the picture drawn anew", lambda: drawn_anew(run.output()))


def check_row(row, binaries, screen, scratch, check):
    tree = hostrun.Tree(os.path.join(scratch, row.name.replace(" ", "-")))
    for name, content in row.files.items():
        if content == LINK:
            with open(tree.picture("../outside.txt"), "wb") as outside:
                outside.write(b"not a picture\n")
            os.symlink("../outside.txt", tree.picture(name))
        else:
            tree.put(name, content)
    run = hostrun.TerminalRun(binaries[row.program], tree, None, env={"TERM": "xterm-256color"},
                              open_files=None)
    fcntl.ioctl(run.slave, termios.TIOCSWINSZ, WINDOW_SIZE)
    try:
        perform(run, row.steps)
        status = run.end()
        output = run.output()
        check(status == row.status, f"status {status}, not {row.status}; terminal: {output!r}")
        check(run.terminal_as_found(), "the terminal's settings were not left as found")
        if row.stalled:
            return
        entered = output.find(ENTER_SCREEN)
        left = output.rfind(LEAVE_SCREEN)
        check(0 <= entered < output.find(row.picture) < left,
              f"no picture between entering and leaving the alternate screen: {output!r}")
        check(output.rfind(row.picture) < left and output.count(ENTER_SCREEN) == row.takes,
              "a picture after the normal screen came back")
        others = {SIXEL_START, KITTY_START} - {row.picture}
        check(not any(other in output for other in others), "pictures of another protocol")
        check(output.find(row.steps[1][1] if row.program == "capture" else "\n") < entered,
              "the dialogue is not on the normal screen")
        if row.after_screen:
            check(row.after_screen in output[left:],
                  f"{row.after_screen!r} is not on the normal screen: {output[left:]!r}")
    finally:
        run.close()


def main():
    hostrun.check_rows("terminal-screen-", [(row.name, row) for row in ROWS], check_row)


if __name__ == "__main__":
    main()
