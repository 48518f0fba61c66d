#!/usr/bin/env python3
"""The bitcam command: it lists the programs, refuses an unknown one, and starts a program in
~/bitcam/work beside ~/bitcam/bilder, making both folders when they are missing, with the
options that follow; bitcam-PROGRAM on the path is bitcam PROGRAM; from the menu, a failure
keeps its terminal until Enter; bitcam list lists the pictures there.

Usage: launcher.py BITCAM"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402
from hostrun import Tree, Verdict  # noqa: E402

SERIES = 12288  # a full grey series: three frames of 4096 bytes


def run(bitcam, home, args, stdin=b"", extra=None):
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               **(extra or {}))
    env.pop("BITCAM_HOME", None)
    done = subprocess.run([bitcam, *args], input=stdin, capture_output=True, env=env,
                          cwd="/", timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def check_pause_on_error(bitcam, scratch, check):
    """A run from the menu: a status of 3 holds the terminal until Enter, a status of 0 not."""
    tree = Tree(os.path.join(scratch, "menu"))
    env = {"BITCAM_HOME": tree.root, "SDL_VIDEODRIVER": "offscreen", "SDL_AUDIODRIVER": "dummy"}
    failing = hostrun.TerminalRun(bitcam, tree, env=env, args=["--pause-on-error", "grey2film"])
    try:
        failing.wait_for_output("NAME ohne Nummer")
        failing.type("x/y\n")
        failing.wait_for_output("Press Enter")
        time.sleep(0.3)
        check(failing.process.poll() is None, "the terminal closed before Enter")
        failing.type("\n")
        status = failing.end()
        check(status == 3, f"status {status} after Enter, expected the program's 3")
        check("Runtime error 003" in failing.output(), f"no report: {failing.output()!r}")
    finally:
        failing.close()
    passing = hostrun.TerminalRun(bitcam, tree, env=env,
                                  args=["--pause-on-error", "capture", "--version"])
    try:
        status = passing.end()
        check(status == 0 and "Press Enter" not in passing.output(),
              f"a run that ends with 0: status {status}, {passing.output()!r}")
    finally:
        passing.close()


def main():
    bitcam = os.path.abspath(sys.argv[1])
    # A home with a blank in its name, so that a path the launcher splits shows.
    scratch = tempfile.mkdtemp(prefix="bitcam launcher ")
    work = os.path.join(scratch, "bitcam", "work")
    pictures = os.path.join(scratch, "bitcam", "bilder")
    verdict = Verdict()
    try:
        for args in ([], ["--help"]):
            status, out, _ = run(bitcam, scratch, args)
            check = verdict.checker(args)
            check(status == 0 and out.startswith("Usage: bitcam [--pause-on-error] PROGRAM"),
                  f"status {status}, output {out!r}")
            check(all(f"  {name} " in out
                      for name in ("capture", "grey2bmp", "grey2film", "player", "ports")),
                  f"the four programs are not all listed: {out!r}")
        verdict.check(not os.path.exists(work), "bitcam alone: made the folders")

        # The ports of the machine, whatever it has, and the simulated camera asked for; no
        # folder of pictures is made for them.
        for command, args in ((bitcam, ["ports"]),
                              (os.path.join(os.path.dirname(bitcam), "bitcam-ports"), [])):
            status, out, _ = run(command, scratch, args)
            verdict.check(status in (0, 1) and "capture would " in out,
                          f"{os.path.basename(command)} {args}: status {status}, output {out!r}")
        status, out, _ = run(bitcam, scratch, ["ports"], extra={"BITCAM_PORT": "simulated"})
        verdict.check(status == 1 and "as BITCAM_PORT=simulated asks" in out,
                      f"bitcam ports with the simulated camera: status {status}, {out!r}")
        status, out, _ = run(bitcam, scratch, ["ports", "--version"])
        verdict.check(status == 0 and out.startswith("bitcam-ports "),
                      f"bitcam ports --version: status {status}, {out!r}")
        status, _, err = run(bitcam, scratch, ["ports", "--bogus"])
        verdict.check(status == 2 and "bitcam ports --help" in err,
                      f"bitcam ports --bogus: status {status}, {err!r}")
        verdict.check(not os.path.exists(work), "bitcam ports: made the folders")

        status, out, _ = run(os.path.join(os.path.dirname(bitcam), "bitcam-capture"), scratch,
                             ["-h"])
        verdict.check(status == 0 and out.startswith("Usage: bitcam-capture"),
                      f"bitcam-capture -h: status {status}, output {out!r}")

        status, _, err = run(bitcam, scratch, ["camera"])
        verdict.check(status == 2 and "bitcam --help" in err,
                      f"unknown program: status {status}, message {err!r}")

        # A missing series is "file not found" only where ../bilder exists beside the program's
        # current folder: so the folders were made and the program runs in work/.
        status, out, _ = run(bitcam, scratch, ["grey2film"], b"hof\n")
        check = verdict.checker("fresh home")
        check(os.path.isdir(work) and os.path.isdir(pictures),
              "work/ and bilder/ were not made")
        check(status == 2 and "Runtime error 002 at open ..\\bilder\\hof00.3." in out,
              f"status {status}, output {out!r}")

        status, out, _ = run(bitcam, scratch, ["capture", "--version"])
        verdict.check(status == 0 and out.startswith("capture "),
                      f"options handed on: status {status}, output {out!r}")

        with open(os.path.join(pictures, "hof00.3"), "wb") as series:
            series.write(bytes(SERIES))
        status, out, err = run(os.path.join(os.path.dirname(bitcam), "bitcam-grey2film"), scratch,
                               [], b"hof\n\n")
        check = verdict.checker("series in bilder, bitcam-grey2film")
        check(status == 0, f"status {status}, {out!r} {err!r}")
        check(os.path.isfile(os.path.join(pictures, "hof00.4")),
              "no film frame hof00.4 in ~/bitcam/bilder")

        for args, expected_status, expected in (
                (["list"], 0, ".3  grey series  00  full frames"),
                (["list", "--long"], 0, "hof00.4  film frames  full frame"),
                (["list", "--bunt"], 2, "")):
            status, out, _ = run(bitcam, scratch, args)
            verdict.check(status == expected_status and expected in out,
                          f"{args}: status {status}, output {out!r}")

        verdict.run(lambda: check_pause_on_error(bitcam, scratch, verdict.checker("menu")))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
