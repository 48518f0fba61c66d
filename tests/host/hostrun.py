"""Runs of the real programs on the host: a terminal of their own, an X screen, a picture tree."""
import ctypes
import ctypes.util
import fcntl
import os
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The scripts take their picture tree from here too.
from program_runs import (ProgramRun, RunFailed, RunSkipped, Tree, Verdict, XServer,  # noqa: E402,F401
                          skip)

BREAK_STATUS = 255
PROGRAMS = ("capture", "grey2bmp", "grey2film", "player")


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    path = ctypes.util.find_library("X11")
    if not path:
        raise RunFailed("libX11 is missing")
    x = ctypes.CDLL(path)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_XEvent)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def _window_pid(x, display, window, pid_atom):
    kind, unit = ctypes.c_ulong(), ctypes.c_int()
    count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    cardinal = 6  # XA_CARDINAL
    if x.XGetWindowProperty(display, window, pid_atom, 0, 1, 0, cardinal, ctypes.byref(kind),
                            ctypes.byref(unit), ctypes.byref(count), ctypes.byref(left),
                            ctypes.byref(data)) != 0 or not data.value:
        return None
    pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if count.value else None
    x.XFree(data)
    return pid


def windows_of(display_name, pid):
    """The top-level windows of process pid on that display."""
    x = _xlib()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RunFailed(f"cannot open the X display {display_name}")
    try:
        root = x.XDefaultRootWindow(display)
        pid_atom = x.XInternAtom(display, b"_NET_WM_PID", 0)
        root_back, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(display, root, ctypes.byref(root_back), ctypes.byref(parent),
                     ctypes.byref(children), ctypes.byref(count))
        windows = [children[i] for i in range(count.value)]
        if children:
            x.XFree(children)
        return [window for window in windows if _window_pid(x, display, window, pid_atom) == pid]
    finally:
        x.XCloseDisplay(display)


def close_window(display_name, pid):
    """Does what a window manager does when the user closes the window of process pid: sends it
    WM_DELETE_WINDOW. False when the process has no window on that display."""
    windows = windows_of(display_name, pid)
    if not windows:
        return False
    x = _xlib()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RunFailed(f"cannot open the X display {display_name}")
    try:
        protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        delete = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = windows[0]
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = delete
        event.xclient.data[1] = 0  # CurrentTime
        x.XSendEvent(display, windows[0], 0, 0, ctypes.byref(event))
        x.XFlush(display)
        return True
    finally:
        x.XCloseDisplay(display)


def _distinct_terminal_state(fd):
    """Settings that no program would set by chance, so that a terminal put back to some default
    rather than to what it was shows."""
    state = termios.tcgetattr(fd)
    state[0] &= ~(termios.IXON | termios.IMAXBEL)
    state[3] &= ~termios.ECHOCTL
    state[3] |= termios.ECHOPRT
    state[6][termios.VERASE] = b"\x08"
    state[6][termios.VKILL] = b"\x0b"
    state[6][termios.VMIN] = 3
    state[6][termios.VTIME] = 7
    termios.tcsetattr(fd, termios.TCSANOW, state)
    return termios.tcgetattr(fd)


def _take_terminal():
    # The pty becomes the program's controlling terminal, so Ctrl+C typed on it is a break.
    fcntl.ioctl(1, termios.TIOCSCTTY, 0)


def _start(open_files):
    """What the child does before the program starts: take its terminal, and where asked, start
    with a limit of open descriptors."""
    def start():
        _take_terminal()
        if open_files is not None:
            resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))
    return start


class TerminalRun(ProgramRun):
    """A program started in a tree's work/, on a pseudo terminal as a user's shell would start it.
    With piped_input its standard input is a pipe that holds those bytes and then ends; env adds
    to the environment (a locale, say); open_files is a limit of open descriptors from its start;
    args follow the binary on its command line."""

    poll_s = 0.005

    def __init__(self, binary, tree, display=None, piped_input=None, env=None, open_files=None,
                 args=()):
        super().__init__(binary, tree)
        self.master, self.slave = os.openpty()
        self.found = _distinct_terminal_state(self.slave)
        environment = dict(os.environ, TERM="xterm")
        for screen in ("DISPLAY", "WAYLAND_DISPLAY"):
            environment.pop(screen, None)
        if display:
            environment["DISPLAY"] = display
        environment.update(env or {})
        stdin = self.slave
        if piped_input is not None:
            stdin, feed = os.pipe()
            os.write(feed, piped_input.encode("utf-8"))
            os.close(feed)
        self.process = subprocess.Popen([binary, *args], cwd=tree.work, stdin=stdin,
                                        stdout=self.slave, stderr=self.slave, env=environment,
                                        start_new_session=True,
                                        preexec_fn=_start(open_files))
        if stdin != self.slave:
            os.close(stdin)
        self.display = display
        self._output = b""
        self._lock = threading.Lock()
        self._reading = True
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while self._reading:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            with self._lock:
                self._output += chunk

    def output(self):
        return self.raw_output().decode("utf-8", errors="replace")

    def account(self):
        return f"terminal: {self.output()!r}"

    def raw_output(self):
        with self._lock:
            return self._output

    def type(self, text, encoding="utf-8"):
        os.write(self.master, text.encode(encoding))

    def _line_mode(self):
        return bool(termios.tcgetattr(self.slave)[3] & termios.ICANON)

    def wait_for_key_mode(self):
        """Until the program reads single keys from the terminal."""
        self.wait_for("terminal in key mode", lambda: not self._line_mode())

    def wait_for_line_mode(self):
        self.wait_for("terminal in line mode", self._line_mode)

    def close_window(self):
        """Closes the program's window as a user would, once it is there."""
        self.wait_for("window", lambda: close_window(self.display, self.process.pid))

    def end(self, timeout_s=10):
        status = super().end(timeout_s)
        time.sleep(0.05)  # the last output
        return status

    def stall(self):
        """Reads no more of the program's output, as a stalled link would, and waits until the
        program's output has filled the terminal."""
        self._reading = False
        self._reader.join()

        def waiting():
            return struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, b"\0" * 4))[0]
        last = [None, time.monotonic()]

        def filled():  # as much as the terminal holds, and for a second no more
            now, count = time.monotonic(), waiting()
            if count != last[0]:
                last[:] = [count, now]
            return count >= 4095 and now - last[1] > 1
        self.wait_for("the terminal filled", filled, timeout_s=20)

    def terminal_as_found(self):
        return termios.tcgetattr(self.slave) == self.found

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self._reading = False
        self._reader.join()
        os.close(self.master)
        os.close(self.slave)


def check_rows(prefix, rows, check):
    """Runs check(row, binaries, screen, scratch, check_that) for each (name, row) on one X
    screen, with the four programs' binaries from the command line, and exits with the verdict;
    check_that(condition, message) tells a failure under the row's name."""
    binaries = dict(zip(PROGRAMS, map(os.path.abspath, sys.argv[1:5])))
    try:
        screen = XServer()
    except RunSkipped as reason:
        skip(reason)
    scratch = tempfile.mkdtemp(prefix=prefix)
    verdict = Verdict()
    try:
        for name, row in rows:
            verdict.run(lambda: check(row, binaries, screen, scratch, verdict.checker(name)), name)
    finally:
        screen.close()
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


def perform_common_step(run, what, argument):
    """A step every terminal run knows (typing, waiting for text, for key or line mode); False
    for a step of the script's own."""
    if what == "type":
        run.type(argument)
    elif what == "text":
        run.wait_for_output(argument)
    elif what == "key mode":
        run.wait_for_key_mode()
    elif what == "line mode":
        run.wait_for_line_mode()
    else:
        return False
    return True
