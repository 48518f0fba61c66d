#!/usr/bin/env python3
"""capture's choice of port on the command line and in BITCAM_PORT: the line on standard error
that names the camera in use, a named port that cannot be used refused before the dialogue, the
help that shows the port in force, the same session with and without the choice, and the window
title as xprop reads it in the C, a UTF-8 and a Latin-1 locale.

Usage: ports.py BUILT_IN_BASE CAPTURE"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

SESSION = "\nH\nE\n"  # the default name, half frames, the end key and Enter
SIMULATED = "capture: the simulated camera, as {} asks\n"
TITLE = "capture - simulated camera"
LOCALES = [("C", None), ("en_US.UTF-8", ("en_US", "UTF-8")),
           ("de_DE.ISO-8859-1", ("de_DE", "ISO-8859-1"))]


def environment(display, extra=None):
    env = {key: value for key, value in os.environ.items()
           if key not in ("BITCAM_PORT", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy", **(extra or {}))
    return env


def session(capture, display, arguments=(), extra=None):
    """capture run through SESSION with its input piped: status, stdout, stderr, pictures."""
    with tempfile.TemporaryDirectory() as root:
        tree = hostrun.Tree(root)
        done = subprocess.run([capture, *arguments], cwd=tree.work, input=SESSION.encode(),
                              capture_output=True, env=environment(display, extra), timeout=60)
        return done.returncode, done.stdout, done.stderr.decode(), tree.contents()


def port_listed_at(base):
    try:
        for entry in os.listdir("/proc/sys/dev/parport"):
            with open(f"/proc/sys/dev/parport/{entry}/base-addr") as file:
                if file.read().split()[:1] == [str(base)]:
                    return True
    except OSError:
        pass
    return False


def same_session(capture, display, built_in, check):
    """--port simulated and BITCAM_PORT=simulated change nothing but the line on stderr; with
    neither, on a machine without a port at the built-in base, that line gives the reason."""
    plain = None
    if not port_listed_at(built_in):
        plain = session(capture, display)
        check(plain[0] == 0, f"without a choice: status {plain[0]}; {plain[2]!r}")
        check(plain[2].startswith("capture: the simulated camera: ")
              and plain[2].count("\n") == 1, f"without a choice, stderr {plain[2]!r}")
        check(plain[3] == {}, f"without a choice, the session stored {sorted(plain[3])}")
    for arguments, extra, said in ((["--port", "simulated"], None, "--port simulated"),
                                   ([], {"BITCAM_PORT": "simulated"}, "BITCAM_PORT=simulated")):
        status, out, err, pictures = session(capture, display, arguments, extra)
        check(err == SIMULATED.format(said), f"{said}: stderr {err!r}")
        if plain is not None:
            check((status, out, pictures) == plain[:2] + (plain[3],),
                  f"{said}: the session differs from the one without it: status {status}, "
                  f"stdout {out!r}")


def refused(capture, display, check):
    """A port that names nothing, or cannot be used, ends capture before its dialogue."""
    rows = [
        (["--port", "lpt9"], None, 2, "capture: --port lpt9 names no port: a device"),
        ([], {"BITCAM_PORT": "lpt9"}, 2, "capture: BITCAM_PORT=lpt9 names no port: a device"),
        (["--port"], None, 2, "capture: --port needs a port: a device"),
        (["--port=/nowhere/parport9"], None, 1,
         "capture: The camera port /nowhere/parport9 could not be opened: No such file"),
        (["--port", "parport99"], None, 1, "capture: --port parport99: the kernel lists no "
                                           "parallel port parport99"),
    ]
    for arguments, extra, status, first in rows:
        done = subprocess.run([capture, *arguments], stdin=subprocess.PIPE, capture_output=True,
                              env=environment(display, extra), timeout=20)
        name = " ".join(arguments) or str(extra)
        err = done.stderr.decode()
        check(done.returncode == status, f"{name}: status {done.returncode}, not {status}")
        check(err.startswith(first), f"{name}: stderr {err!r}")
        check(done.stdout == b"", f"{name}: the dialogue began: {done.stdout[:60]!r}")
        if status == 2:
            check(err.count("\n") == 1, f"{name}: the message is not one line")


def help_shows_the_port(capture, display, built_in, check):
    rows = [([], None, f"on the parallel port {built_in:#x}:", f"In force now: {built_in:#x}."),
            (["--port", "0xdc00"], None, "on the parallel port 0xdc00:", "In force now: 0xdc00."),
            ([], {"BITCAM_PORT": "2"}, "on the parallel port parport2:", "In force now: parport2.")]
    for arguments, extra, first, second in rows:
        done = subprocess.run([capture, *arguments, "--help"], stdin=subprocess.PIPE,
                              capture_output=True, env=environment(display, extra), timeout=20)
        text = done.stdout.decode()
        name = " ".join(arguments) or str(extra) or "plain"
        check(done.returncode == 0 and first in text and second in text,
              f"{name} --help: status {done.returncode}, {text[:300]!r}")
        check(f"Without a\nport at {built_in:#x} the camera" in text, f"{name} --help: no built-in base")


def make_locales(folder):
    """The locales the title is read in, made into folder (LOCPATH); None where they cannot be."""
    for name, source in LOCALES:
        if source and subprocess.run(["localedef", "-i", source[0], "-f", source[1],
                                      os.path.join(folder, name)],
                                     capture_output=True).returncode not in (0, 1):
            return None
    return folder


def title_in_every_locale(capture, display, check):
    """The simulated camera's title, set in each locale and read by xprop in each."""
    if not shutil.which("xprop"):
        print("SKIP (title): xprop is not installed (scripts/setup-debian installs x11-utils)")
        return
    with tempfile.TemporaryDirectory() as folder:
        if make_locales(folder) is None:
            print("SKIP (title): localedef cannot make the locales (the package locales?)")
            return
        for program_locale, _ in LOCALES:
            with tempfile.TemporaryDirectory() as root:
                tree = hostrun.Tree(root)
                extra = {"LOCPATH": folder, "LC_ALL": program_locale}
                process = subprocess.Popen([capture, "--port", "simulated"], cwd=tree.work,
                                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL,
                                           env=environment(display, extra))
                try:
                    process.stdin.write(b"\nH\n")
                    process.stdin.flush()
                    windows = []
                    deadline = time.monotonic() + 20
                    while not windows and time.monotonic() < deadline:
                        time.sleep(0.05)
                        windows = hostrun.windows_of(display, process.pid)
                    if not check(windows, f"{program_locale}: capture opened no window"):
                        continue
                    for reader_locale, _ in LOCALES:
                        said = subprocess.run(
                            ["xprop", "-id", str(windows[0]), "WM_NAME", "_NET_WM_NAME"],
                            capture_output=True, text=True, timeout=10,
                            env=environment(display, {"LOCPATH": folder,
                                                      "LC_ALL": reader_locale})).stdout
                        for line in said.splitlines():
                            check(line.endswith(f' = "{TITLE}"'),
                                  f"set in {program_locale}, read in {reader_locale}: {line!r}")
                        check(said.count(TITLE) == 2, f"{program_locale}/{reader_locale}: {said!r}")
                    process.stdin.write(b"E\n")
                    process.stdin.close()
                    check(process.wait(timeout=20) == 0, f"{program_locale}: capture's status")
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()


def main():
    built_in = int(sys.argv[1], 16)
    capture = os.path.abspath(sys.argv[2])
    verdict = hostrun.Verdict()
    server = hostrun.XServer()
    try:
        for name, step in (("same session", lambda c: same_session(capture, server.display,
                                                                    built_in, c)),
                           ("refused", lambda c: refused(capture, server.display, c)),
                           ("help", lambda c: help_shows_the_port(capture, server.display,
                                                                  built_in, c)),
                           ("title", lambda c: title_in_every_locale(capture, server.display,
                                                                     c))):
            verdict.run(lambda: step(verdict.checker(name)), name)
    finally:
        server.close()
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
