#!/usr/bin/env python3
"""Capture's screen in real terminals. In xterm as a VT340 under Xvfb, the sixel picture beside
the live frame (the help, the exposure time and the contrast) equals the window's pixel for pixel;
in tmux, which draws no pictures, the screen comes as symbols in its colours, read back with
capture-pane. Both leave the dialogue on the normal screen."""
import os
import shutil
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import capture_e2e  # noqa: E402
from desktop import (SCREEN_HEIGHT, SCREEN_WIDTH, VGA_PALETTE, Program, RunFailed,  # noqa: E402
                     RunSkipped, XServer, decode_png, main)
from program_runs import Tree  # noqa: E402

LIVE_FRAME_RIGHT = 140  # the live frame moves with the scene; what lies right of it does not
# Sixel names colours in percent: a channel comes back a step or two off its VGA level.
TOLERANCE = 3
OFF = 0xFF
GREEN_SGR, YELLOW_SGR = "32", "93"  # the exposure time and the contrast factor as ANSI colours


def tolerant_indices(rgb):
    """The palette index of every pixel, OFF where no palette colour is near."""
    nearest = {}
    out = bytearray(len(rgb) // 3)
    for i in range(len(out)):
        pixel = rgb[3 * i:3 * i + 3]
        if pixel not in nearest:
            nearest[pixel] = next(
                (index for index, colour in enumerate(VGA_PALETTE)
                 if all(abs(pixel[c] - (colour >> (16 - 8 * c) & 0xFF)) <= TOLERANCE
                        for c in range(3))), OFF)
        out[i] = nearest[pixel]
    return bytes(out)


def picture_offset(window, width, indices, height):
    """Where the window's picture right of the live frame lies in the terminal's screenshot."""
    wanted = [window.line(LIVE_FRAME_RIGHT, y, SCREEN_WIDTH - LIVE_FRAME_RIGHT)
              for y in range(SCREEN_HEIGHT)]
    for dy in range(height - SCREEN_HEIGHT + 1):
        for dx in range(width - SCREEN_WIDTH + 1):
            def row(y):
                start = (dy + y) * width + dx + LIVE_FRAME_RIGHT
                return indices[start:start + SCREEN_WIDTH - LIVE_FRAME_RIGHT]
            if all(row(y) == wanted[y] for y in range(SCREEN_HEIGHT)):
                return dx, dy
    return None


def window_live_view(binaries, runs, desktop):
    tree = Tree(os.path.join(runs, "terminal-window"))
    capture = Program(desktop, binaries["capture"], tree)
    try:
        return capture_e2e.start(capture, ["V"], half=False)
    finally:
        capture.kill()


class XtermSession:
    """Capture started in xterm on an Xvfb screen of its own, without a display of its own, keys
    typed into xterm as a user types them. terminal_id is the terminal xterm acts as: vt340 draws
    sixel graphics, vt100 none."""

    def __init__(self, capture, work, terminal_id):
        for tool in ("xterm", "xdotool"):
            if not shutil.which(tool):
                raise RunSkipped(f"{tool} is not installed (scripts/setup-debian installs it)")
        self.screen = XServer("800x600")
        self.env = dict(os.environ, DISPLAY=self.screen.display)
        # The default font's cells of 6x13 pixels: 108 columns and 39 lines hold the screen at
        # its own size above the last line.
        self.xterm = subprocess.Popen(
            ["xterm", "-ti", terminal_id, "-geometry", "108x39+0+0", "-e", "env", "-u",
             "DISPLAY", "TERM=xterm", capture], cwd=work, env=self.env, stderr=subprocess.DEVNULL)
        time.sleep(1)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], env=self.env, check=True)

    def shot(self, xshot, path):
        """Width, height and RGB bytes of the whole screen, kept at path."""
        subprocess.run([xshot, path], env=self.env, check=True, timeout=10)
        with open(path, "rb") as file:
            return decode_png(file.read())

    def ended(self):
        return self.xterm.wait(timeout=10) == 0

    def close(self):
        if self.xterm.poll() is None:
            self.xterm.kill()
            self.xterm.wait()
        self.screen.close()


def wait_for_window_picture(session, xshot, window, shot):
    """Until the window's picture stands in xterm's; False when it does not come."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        time.sleep(0.3)
        width, height, rgb = session.shot(xshot, shot)
        if picture_offset(window, width, tolerant_indices(rgb), height) is not None:
            return True
    return False


def run_xterm(binaries, runs, desktop, verdict):
    window = window_live_view(binaries, runs, desktop)
    tree = Tree(os.path.join(runs, "terminal-xterm"))
    session = XtermSession(binaries["capture"], tree.work, "vt340")
    shot = os.path.join(tree.root, "xterm.png")
    try:
        session.type("\nV\n")
        verdict.check(wait_for_window_picture(session, binaries["xshot"], window, shot),
                      f"the window's picture is not in xterm's (last screenshot: {shot})")
        session.type("E\n")
        verdict.check(session.ended(), "xterm did not end with capture")
    finally:
        session.close()


def tmux(socket, *arguments):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *arguments], check=True,
                          capture_output=True, text=True, timeout=10).stdout


def colours_named(pane):
    """The SGR parameters of every colour change in capture-pane -e's output."""
    found = set()
    for part in pane.split("\x1b[")[1:]:
        found.update(part[:part.find("m")].split(";"))
    return found


def run_tmux(binaries, runs, desktop, verdict):
    if not shutil.which("tmux"):
        raise RunSkipped("tmux is not installed (scripts/setup-debian installs it)")
    tree = Tree(os.path.join(runs, "terminal-tmux"))
    socket = "bitcam-" + uuid.uuid4().hex
    command = f"cd {tree.work} && env -u DISPLAY {binaries['capture']}; sleep 60"
    tmux(socket, "new-session", "-d", "-x", "100", "-y", "40", command)
    try:
        def pane(*options):
            return tmux(socket, "capture-pane", "-p", *options)

        def wait(what, condition):
            deadline = time.monotonic() + 10
            while not condition():
                if time.monotonic() > deadline:
                    raise RunFailed(f"no {what} in tmux: {pane('-e')!r}")
                time.sleep(0.1)

        wait("name prompt", lambda: "Datei" in pane())
        tmux(socket, "send-keys", "Enter")
        wait("mode prompt", lambda: "(V)ollbild" in pane())
        tmux(socket, "send-keys", "V", "Enter")
        wait("live view in symbols", lambda: {GREEN_SGR, YELLOW_SGR} <= colours_named(pane("-e")))
        verdict.check(any(symbol in pane() for symbol in "▀▄█▌▐"),
                      f"no block symbols in the live view: {pane()!r}")
        tmux(socket, "send-keys", "E")
        time.sleep(0.3)
        tmux(socket, "send-keys", "Enter")
        wait("dialogue back on the normal screen", lambda: "(H)alb- oder (V)ollbild : V" in pane())
        verdict.check(not colours_named(pane("-e")) & {GREEN_SGR, YELLOW_SGR},
                      "the symbols stayed on the normal screen")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True, timeout=10)


def run(name, binaries, runs, desktop, verdict):
    {"xterm": run_xterm, "tmux": run_tmux}[name](binaries, runs, desktop, verdict)


if __name__ == "__main__":
    sys.exit(main(run))
