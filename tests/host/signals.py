#!/usr/bin/env python3
"""Every signal that ends a program, sent while the terminal reads single keys: the terminal is
as it was found, field by field, and the program died of that very signal. Ctrl+\\ typed at every
place that reads single keys does the same with SIGQUIT.

Usage: signals.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import resource
import signal
import sys
import termios
import time
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

# The signals whose default ends a program, but the breaks INT, TERM and HUP (which end it
# with 255, tested elsewhere) and XFSZ, which the programs ignore (start_up.py); the real-time
# signals by their first and last.
DEADLY = ["SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGUSR1", "SIGSEGV",
          "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGSTKFLT", "SIGXCPU", "SIGVTALRM", "SIGPROF",
          "SIGPOLL", "SIGPWR", "SIGSYS"]
REAL_TIME = {"SIGRTMIN": signal.SIGRTMIN, "SIGRTMAX": signal.SIGRTMAX}
FIELDS = ["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed"]
CONTROL_CHARACTERS = {getattr(termios, name): name for name in (
    "VINTR", "VQUIT", "VERASE", "VKILL", "VEOF", "VTIME", "VMIN", "VSWTC", "VSTART", "VSTOP",
    "VSUSP", "VEOL", "VREPRINT", "VDISCARD", "VWERASE", "VLNEXT", "VEOL2")}


def single_picture():
    header = (b"BM" + (4158).to_bytes(4, "little") + bytes(56))
    return header + os.urandom(4096)


@dataclass
class Place:
    name: str
    program: str
    steps: list  # ("type", text), ("text", awaited output), ("pause", seconds)
    files: dict = field(default_factory=dict)


LIVE_VIEW = Place("capture's live view", "capture",
                  [("text", "Datei"), ("type", "\n"), ("text", "(H)alb"), ("type", "V\n")])
PLACES = [
    LIVE_VIEW,
    Place("capture's J/N question", "capture",
          LIVE_VIEW.steps + [("key mode", None), ("type", "g"), ("pause", 0.5)]),
    Place("grey2bmp's overwrite question", "grey2bmp", [("type", "grau\n"),
                                                        ("text", "Überschreiben ? ")],
          {"grau00.3": os.urandom(12288), "grau00.BMP": os.urandom(16502)}),
    Place("the player's grau question", "player", [("type", "film\n"), ("text", "grau")],
          {"film00.BMP": single_picture(), "film00.4": os.urandom(16384)}),
    Place("the player's film", "player",
          [("type", "film\n"), ("text", "Verzögerungszeit"), ("type", "0\n")],
          {"film00.4": os.urandom(16384)}),
]


def differences(found, now):
    """The terminal's settings that differ from those found, by name."""
    named = list(zip(FIELDS, found[:6], now[:6]))
    changed = [f"{name} {old:#x} became {new:#x}" for name, old, new in named if old != new]
    for index, (old, new) in enumerate(zip(found[6], now[6])):
        if old != new:
            name = CONTROL_CHARACTERS.get(index, f"cc[{index}]")
            changed.append(f"{name} {old!r} became {new!r}")
    return changed


def check_row(row, binaries, screen, scratch, check):
    place, name, number, send = row
    tree = hostrun.Tree(os.path.join(scratch, "tree"))
    for picture, content in place.files.items():
        tree.put(picture, content)
    run = hostrun.TerminalRun(binaries[place.program], tree, screen.display)
    try:
        for what, argument in place.steps:
            if not hostrun.perform_common_step(run, what, argument) and what == "pause":
                time.sleep(argument)
        run.wait_for_key_mode()
        send(run, number)
        status = run.end()
        check(status == -number,
              f"status {status}, not death by {name}; terminal: {run.output()!r}")
        changed = differences(run.found, termios.tcgetattr(run.slave))
        check(not changed, "terminal not as found: " + "; ".join(changed))
    finally:
        run.close()


def send_signal(run, number):
    os.kill(run.process.pid, number)


def type_quit(run, number):
    run.type("\x1c")  # Ctrl+\, the terminal's quit character


def main():
    # No cores from the dying programs, and a sanitizer leaves the crash signals to them.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") +
                                  ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0").lstrip(":")
    numbers = {name: getattr(signal, name) for name in DEADLY}
    numbers.update(REAL_TIME)
    rows = [(f"{name} sent", (LIVE_VIEW, name, number, send_signal))
            for name, number in numbers.items()]
    rows += [(f"Ctrl+\\ in {place.name}", (place, "SIGQUIT", signal.SIGQUIT, type_quit))
             for place in PLACES]
    hostrun.check_rows("signals-", rows, check_row)


if __name__ == "__main__":
    main()
