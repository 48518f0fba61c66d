#!/usr/bin/env python3
"""F11 in capture's window on a 1366x768 screen, with a window manager and on a bare X server:
the window covers the whole screen with the picture larger than 640x480, and F11 again puts it
back where and as large as it was, however often.

Usage: fullscreen.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402
from hostrun import RunFailed, RunSkipped, Tree, Verdict, XServer, skip  # noqa: E402

SCREEN = (1366, 768)  # too small for twice 640x480
WHOLE_SCREEN = (0, 0, *SCREEN)
TOOLS = ("openbox", "xdotool", "xwininfo", "xprop", "import")


def x_tool(display, *args):
    done = subprocess.run(list(args), env=dict(os.environ, DISPLAY=display), capture_output=True,
                          text=True, timeout=30)
    return done.stdout


def geometry(display, window):
    """(x, y, width, height) of the window's drawing area on the screen, None while unknown."""
    fields = {}
    for line in x_tool(display, "xwininfo", "-id", window).splitlines():
        name, _, value = line.strip().partition(":")
        fields[name] = value.strip()
    try:
        return tuple(int(fields[name]) for name in ("Absolute upper-left X",
                                                    "Absolute upper-left Y", "Width", "Height"))
    except (KeyError, ValueError):
        return None


def unshown_windows(display, pid):
    """The program's windows that exist but are not shown, for a window that never came."""
    windows = x_tool(display, "xdotool", "search", "--pid", str(pid)).split()
    states = [line.strip() for window in windows
              for line in x_tool(display, "xwininfo", "-id", window).splitlines() if "Map State" in line]
    return f"its windows {windows}: {states}"


def drawn_width(display):
    """How wide the screen's drawing is: the root window's picture with its black border cut."""
    described = x_tool(display, "import", "-window", "root", "-trim", "info:-").split()
    size = next((word for word in described if re.fullmatch(r"\d+x\d+", word)), "0x0")
    return int(size.split("x")[0])


def settled(run, what, condition):
    """Waits for condition() to hold, then a moment more, and returns what it gives then."""
    run.wait_for(what, condition, timeout_s=20)
    time.sleep(0.3)
    return run.wait_for(what, condition, timeout_s=20)


def check_round_trips(capture, display, scratch, check):
    tree = Tree(os.path.join(scratch, display.strip(":")))
    run = hostrun.TerminalRun(capture, tree, display, env={"SDL_AUDIODRIVER": "dummy"})
    try:
        run.wait_for_output("Datei")
        run.type("bild\n")
        run.wait_for_output("(H)alb")
        run.type("H\n")
        try:
            window = run.wait_for("window", lambda: x_tool(
                display, "xdotool", "search", "--onlyvisible", "--pid", str(run.process.pid)).split(),
                timeout_s=20)[-1]
        except RunFailed as failure:
            raise RunFailed(f"{failure}; {unshown_windows(display, run.process.pid)}") from None
        before = settled(run, "window shown", lambda: geometry(display, window))
        for trip in (1, 2):
            x_tool(display, "xdotool", "key", "--window", window, "F11")
            full = settled(run, f"trip {trip}: the whole screen's size",
                           lambda: (geometry(display, window) or ())[2:] == SCREEN and
                           geometry(display, window))
            check(full == WHOLE_SCREEN, f"trip {trip}: on the whole screen at {full}")
            width = drawn_width(display)
            check(width > 640, f"trip {trip}: the screen drawn {width} pixels wide")
            x_tool(display, "xdotool", "key", "--window", window, "F11")
            back = settled(run, f"trip {trip}: the window back", lambda: (
                geometry(display, window) or WHOLE_SCREEN) != WHOLE_SCREEN and
                geometry(display, window))
            check(back == before, f"trip {trip}: back at {back}, was at {before}")
    finally:
        run.close()


def start_window_manager(display, scratch):
    """Openbox, once it has started: it names itself on the screen before it looks after new
    windows, and a window asked for in between may never be shown (about one start in fifty on
    a loaded machine), so the run waits for the command openbox runs when it has started."""
    started = os.path.join(scratch, "window manager started")
    manager = subprocess.Popen(["openbox", "--startup", f"touch {shlex.quote(started)}"],
                               env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20 * hostrun.TerminalRun.patience
    while not os.path.exists(started):
        if time.monotonic() > deadline or manager.poll() is not None:
            manager.kill()
            manager.wait()
            raise RunFailed("openbox did not start")
        time.sleep(0.1)
    return manager


def check_screen(capture, with_manager, scratch, check):
    screen = XServer(f"{SCREEN[0]}x{SCREEN[1]}")
    manager = None
    try:
        if with_manager:
            manager = start_window_manager(screen.display, scratch)
        check_round_trips(capture, screen.display, scratch, check)
    finally:
        if manager:
            manager.kill()
            manager.wait()
        screen.close()


def main():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        skip(", ".join(missing) + " missing (scripts/setup-debian installs them)")
    capture = os.path.abspath(sys.argv[1])
    verdict = Verdict()
    scratch = tempfile.mkdtemp(prefix="bitcam fullscreen ")
    try:
        for with_manager, name in ((True, "window manager"), (False, "bare X server")):
            verdict.run(lambda: check_screen(capture, with_manager, scratch,
                                             verdict.checker(name)), name)
    except RunSkipped as reason:
        shutil.rmtree(scratch, ignore_errors=True)
        skip(reason)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
