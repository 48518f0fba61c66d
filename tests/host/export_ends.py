#!/usr/bin/env python3
"""Every way bitcam-export can be cut off leaves no file behind and a status that tells: each
signal that ends it (the tool dies of it, its temporary file gone), a file size limit (status 1,
the reason said, no file), a standard output that takes nothing (status 1, the picture itself
written whole), and a film whose first frame shrinks and grows again while it is read (a whole
GIF or status 1, never a broken one).

Usage: export_ends.py BITCAM-EXPORT"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402
from signals import DEADLY, REAL_TIME  # noqa: E402

FRAME = os.urandom(16384)  # a full film frame
LONG_FILM = 300  # frames: at --scale 8 long enough to be cut off in the middle


def film(folder, frames):
    os.makedirs(folder, exist_ok=True)
    for number in range(frames):
        with open(os.path.join(folder, f"lang{number:02d}.4"), "wb") as frame:
            frame.write(FRAME)
    return os.path.join(folder, "lang")


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def check_signal(binary, base, out, number, check):
    export = subprocess.Popen([binary, "--film", base, "--scale", "8", "-o", out],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while not os.listdir(out):
        if export.poll() is not None or time.monotonic() > deadline:
            export.kill()
            export.wait()
            raise hostrun.RunFailed("the film ended or wrote nothing before the signal")
        time.sleep(0.005)
    export.send_signal(number)
    status = export.wait(timeout=20)
    check(status == -number, f"status {status}, not death by the signal")
    check(os.listdir(out) == [], f"left behind: {os.listdir(out)}")


def check_size_limit(binary, base, out, check):
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))
    done = subprocess.run([binary, "--film", base, "-o", out], capture_output=True,
                          preexec_fn=limit, timeout=60)
    err = done.stderr.decode()
    check(done.returncode == 1, f"status {done.returncode}; stderr {err!r}")
    check("(ulimit -f)" in err, f"no reason on standard error: {err!r}")
    check(os.listdir(out) == [], f"left behind: {os.listdir(out)}")


def check_output(binary, folder, how, reason, check):
    picture = os.path.join(folder, "bild00.4")
    with open(picture, "wb") as frame:
        frame.write(FRAME)
    expected = os.path.join(folder, "erwartet")
    subprocess.run([binary, picture, "-o", fresh(expected)], check=True, capture_output=True,
                   timeout=30)
    out = fresh(os.path.join(folder, "aus"))
    with open("/dev/full", "wb") as full:
        def prepare():
            if how == "closed":
                os.close(1)
            else:
                os.dup2(full.fileno(), 1)
        done = subprocess.run([binary, picture, "-o", out], stderr=subprocess.PIPE,
                              preexec_fn=prepare, timeout=30)
    err = done.stderr.decode()
    check(done.returncode == 1, f"status {done.returncode}; stderr {err!r}")
    check(err == f"bitcam-export: standard output: {reason}\n", f"stderr {err!r}")
    with open(os.path.join(out, "bild00.4.png"), "rb") as made, \
            open(os.path.join(expected, "bild00.4.png"), "rb") as whole:
        check(made.read() == whole.read(), "the picture is not the one a plain run writes")


def gif_screen(path):
    with open(path, "rb") as gif:
        header = gif.read(10)
    return int.from_bytes(header[6:8], "little"), int.from_bytes(header[8:10], "little")


def check_race(binary, folder, check):
    """Frame 00 cut to nothing and written again, over and over, while films are exported."""
    base = film(fresh(os.path.join(folder, "film")), 3)
    first = base + "00.4"
    stop = threading.Event()

    def shrink_and_grow():
        while not stop.is_set():
            os.truncate(first, 0)
            with open(first, "r+b") as frame:
                frame.write(FRAME)
    changer = threading.Thread(target=shrink_and_grow)
    changer.start()
    statuses = set()
    try:
        for _ in range(40):
            out = fresh(os.path.join(folder, "aus"))
            done = subprocess.run([binary, "--film", base, "-o", out], capture_output=True,
                                  timeout=30)
            statuses.add(done.returncode)
            made = os.listdir(out)
            if done.returncode == 0:
                check(made == ["lang.gif"], f"status 0 with {made}")
                if made == ["lang.gif"]:
                    screen = gif_screen(os.path.join(out, "lang.gif"))
                    check(screen == (128, 512), f"a GIF with a {screen} screen, status 0")
            else:
                check(done.returncode == 1 and made == [],
                      f"status {done.returncode} with {made}; stderr {done.stderr!r}")
    finally:
        stop.set()
        changer.join()
    check(statuses <= {0, 1}, f"statuses {statuses}")


def main():
    binary = os.path.abspath(sys.argv[1])
    # A sanitizer leaves the crash signals to the tool, and no cores from the deaths.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") +
                                  ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0").lstrip(":")
    os.environ["LC_ALL"] = "C.UTF-8"
    scratch = tempfile.mkdtemp(prefix="export-ends-")
    verdict = hostrun.Verdict()
    try:
        base = film(os.path.join(scratch, "lang"), LONG_FILM)
        out = os.path.join(scratch, "aus")
        numbers = {name: getattr(signal, name) for name in DEADLY + ["SIGINT", "SIGTERM", "SIGHUP"]}
        numbers.update(REAL_TIME)
        for name, number in numbers.items():
            row = f"{name} in the middle of a film"
            verdict.run(lambda: check_signal(binary, base, fresh(out), number,
                                             verdict.checker(row)), row)
        row = "a file size limit that the film meets"
        verdict.run(lambda: check_size_limit(binary, base, fresh(out), verdict.checker(row)), row)
        for how, reason in (("full", "no space left on the disk"),
                            ("closed", "not open for writing")):
            row = f"standard output {how}"
            verdict.run(lambda: check_output(binary, fresh(os.path.join(scratch, "bild")), how,
                                             reason, verdict.checker(row)), row)
        row = "frame 00 shrinking while the film is read"
        verdict.run(lambda: check_race(binary, scratch, verdict.checker(row)), row)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
