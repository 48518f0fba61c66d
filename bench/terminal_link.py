"""The screen in the terminal over a slow link, for bench/run-report: capture's live view in a
pseudo terminal that answers as a sixel terminal, its output read no faster than 1 Mbit/s, as an
SSH link would carry it; beside it, the same store key in the window under Xvfb."""
import datetime
import fcntl
import os
import select
import statistics
import struct
import subprocess
import tempfile
import termios
import time
from pathlib import Path

from kind_table import KINDS

LINK_BYTES_S = 1_000_000 // 8
LIVE_S = 10         # the live view watched for its pictures
STORES = 5          # single pictures taken, each timed from its key to its file
SIXEL_START, SIXEL_END = b"\x1bPq", b"\x1b\\"
ATTRIBUTES_QUESTION = b"\x1b[c"
VT340_ATTRIBUTES = b"\x1b[?63;1;2;4;6;9;15;22c"
# 80 columns of 8x16 pixels and 31 lines: the screen at its own size above the last line.
WINDOW_SIZE = struct.pack("HHHH", 31, 80, 640, 496)
PICTURE_GOAL_S = 5        # live-view pictures a second
PICTURE_BYTES_GOAL = 16 * 1024
SECTION = "## The screen in the terminal over a slow link"


def fresh_tree(root, name):
    work, pictures = root / name / "work", root / name / "bilder"
    work.mkdir(parents=True)
    pictures.mkdir()
    return work, pictures


class SlowTerminal:
    """A pseudo terminal whose output the link carries at LINK_BYTES_S; the program waits on the
    terminal's buffer as it would on a full SSH channel."""

    def __init__(self, capture, work):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, WINDOW_SIZE)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env["TERM"] = "xterm"
        self.process = subprocess.Popen(
            [str(capture)], cwd=work, stdin=slave, stdout=slave, stderr=slave, env=env,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(1, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.received = bytearray()
        self.pictures = []  # (moment the picture was whole, its bytes)
        self.started = time.perf_counter()
        self.carried = 0
        self.answered = False

    def pump(self, seconds):
        """Carries output for a while at the link's rate, answering the terminal's questions."""
        until = time.perf_counter() + seconds
        while (now := time.perf_counter()) < until:
            allowed = int((now - self.started) * LINK_BYTES_S) - self.carried
            if allowed <= 0:
                time.sleep(0.002)
                continue
            ready, _, _ = select.select([self.master], [], [], min(0.01, until - now))
            if not ready:
                continue
            try:
                chunk = os.read(self.master, min(allowed, 4096))
            except OSError:
                return
            self.carried += len(chunk)
            self.take(chunk)

    def take(self, chunk):
        before = len(self.received)
        self.received += chunk
        if not self.answered and ATTRIBUTES_QUESTION in self.received:
            os.write(self.master, VT340_ATTRIBUTES)
            self.answered = True
        search = max(0, before - len(SIXEL_END))
        while (end := self.received.find(SIXEL_END, search)) >= 0:
            start = self.received.rfind(SIXEL_START, 0, end)
            if start >= 0 and end > before - len(SIXEL_END):
                self.pictures.append((time.perf_counter(), end + len(SIXEL_END) - start))
            search = end + 1

    def wait_for(self, text, timeout_s=10):
        until = time.perf_counter() + timeout_s
        while text not in self.received:
            if time.perf_counter() > until:
                raise SystemExit(f"capture in the terminal did not show {text!r}")
            self.pump(0.05)

    def type(self, text):
        os.write(self.master, text)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        os.close(self.master)


def store_latency(send, pictures, number, wait):
    """From the store key to the picture's file, in seconds."""
    path = pictures / f"bild{number:02d}{KINDS['singlePicture'].extension}"
    began = time.perf_counter()
    send(b" ")
    while not path.exists():
        if time.perf_counter() - began > 10:
            raise SystemExit(f"{path.name} was not stored")
        wait(0.001)
    return time.perf_counter() - began


def terminal_session(capture, root):
    work, pictures = fresh_tree(root, "terminal")
    terminal = SlowTerminal(capture, work)
    try:
        terminal.wait_for(b"Datei")
        terminal.type(b"\n")
        terminal.wait_for(b"(V)ollbild")
        terminal.type(b"V\n")
        terminal.wait_for(SIXEL_END)
        terminal.pump(1)  # the first picture is the whole screen; the live view follows
        first = len(terminal.pictures)
        terminal.pump(LIVE_S)
        live = terminal.pictures[first:]
        latencies = []
        for n in range(STORES):
            terminal.pump(0.5)
            latencies.append(store_latency(terminal.type, pictures, n, terminal.pump))
        terminal.type(b"E")
        terminal.pump(0.5)
        terminal.type(b"\n")
        terminal.pump(0.5)
        return {"pictures_per_s": len(live) / LIVE_S,
                "bytes": [size for _, size in live],
                "intervals": [b[0] - a[0] for a, b in zip(live, live[1:])],
                "latencies": latencies,
                "carried_bytes_s": terminal.carried / (time.perf_counter() - terminal.started)}
    finally:
        terminal.close()


def window_session(capture, root, display):
    work, pictures = fresh_tree(root, "window")
    process = subprocess.Popen([str(capture)], cwd=work, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, DISPLAY=display))

    def send(text):
        process.stdin.write(text)
        process.stdin.flush()

    try:
        send(b"\nV\n")
        time.sleep(1.5)
        latencies = []
        for n in range(STORES):
            time.sleep(0.5)
            latencies.append(store_latency(send, pictures, n, time.sleep))
        send(b"E\n")
        process.wait(timeout=10)
        return latencies
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def measure(capture, display, source):
    """The figures, with the moment, the load and the source they were measured at."""
    load = os.getloadavg()
    with tempfile.TemporaryDirectory(prefix="bitcam-link-") as root:
        figures = terminal_session(capture, Path(root))
        figures["window_latencies"] = window_session(capture, Path(root), display)
    figures["when"] = (f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC, "
                       f"load average {load[0]:.1f}, {source}")
    return figures


def replace_section(report, lines):
    """The report's text with this section in place of the one it had, or added at its end."""
    text = report.read_text() if report.exists() else ""
    at = text.find(SECTION)
    if at >= 0:
        following = text.find("\n## ", at + len(SECTION))
        rest = text[following + 1:] if following >= 0 else ""
        text = text[:at].rstrip("\n") + ("\n\n" + rest if rest else "")
    return text.rstrip("\n") + "\n\n" + "\n".join(lines) + "\n"


def report(figures):
    """The section of the speed report, as lines of Markdown, and the goals it missed."""
    rate = figures["pictures_per_s"]
    sizes = figures["bytes"]
    pass_s = statistics.median(figures["intervals"]) if figures["intervals"] else 0
    key_s = statistics.median(figures["latencies"])
    window_key_s = statistics.median(figures["window_latencies"])
    rows = [
        ("live-view pictures a second", f"{rate:.1f}", f"at least {PICTURE_GOAL_S}",
         rate >= PICTURE_GOAL_S),
        ("bytes a live-view picture, median", f"{statistics.median(sizes):,.0f}",
         f"at most {PICTURE_BYTES_GOAL:,}", statistics.median(sizes) <= PICTURE_BYTES_GOAL),
        ("bytes a live-view picture, largest", f"{max(sizes):,}", f"at most {PICTURE_BYTES_GOAL:,}",
         max(sizes) <= PICTURE_BYTES_GOAL),
        ("store key to its file, median of "
         f"{len(figures['latencies'])}", f"{key_s * 1e3:.0f} ms",
         f"within one pass ({pass_s * 1e3:.0f} ms) of the window's {window_key_s * 1e3:.0f} ms",
         key_s <= window_key_s + pass_s),
    ]
    lines = [SECTION, "",
             "Capture's live view (full frames, the simulated camera, exposure 100 ms) drawn in a "
             "pseudo terminal that answers as a VT340 with sixel graphics, 80 columns and 31 lines "
             "of 8x16 pixels, so the screen is sent at its own size. The benchmark reads the "
             f"terminal's output no faster than 1 Mbit/s ({LINK_BYTES_S:,} bytes a second; the "
             f"run used {figures['carried_bytes_s']:,.0f} on average), so a program that sent "
             "more would meet a full terminal buffer as on a slow SSH link. A picture is counted once its image has "
             f"crossed the link whole, over {LIVE_S} s of the live view after its first, whole "
             "screen. The store key is timed from its byte to the picture's file, here and in "
             f"the window under Xvfb. Measured {figures.get('when', 'with the rest of the report')}.",
             "",
             "| figure | over the link | goal |", "|---|---|---|"]
    misses = []
    for what, value, goal, met in rows:
        lines.append(f"| {what} | {value} | {goal} ({'met' if met else '**missed**'}) |")
        if not met:
            misses.append(f"the terminal's {what}")
    lines += ["", "Only the cells that changed are sent: in the live view the frame of the "
              "camera and nothing else, as the help and the values stand still. A picture that "
              "comes while the one before is still on its way waits, and only the latest is "
              "sent, so no queue builds up and the program never waits for the link."]
    return lines, misses
