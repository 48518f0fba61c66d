#!/usr/bin/env python3
"""The bitcam command: it lists the programs, refuses an unknown one, and starts a program in
~/bitcam/work beside ~/bitcam/bilder, making both folders when they are missing, with the
options that follow.

Usage: launcher.py BITCAM"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from program_runs import Verdict  # noqa: E402

SERIES = 12288  # a full grey series: three frames of 4096 bytes


def run(bitcam, home, args, stdin=b""):
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.pop("BITCAM_HOME", None)
    done = subprocess.run([bitcam, *args], input=stdin, capture_output=True, env=env,
                          cwd="/", timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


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
            check(status == 0 and out.startswith("Usage: bitcam PROGRAM"),
                  f"status {status}, output {out!r}")
            check(all(f"  {name} " in out
                      for name in ("capture", "grey2bmp", "grey2film", "player")),
                  f"the four programs are not all listed: {out!r}")
        verdict.check(not os.path.exists(work), "bitcam alone: made the folders")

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
        status, out, err = run(bitcam, scratch, ["grey2film"], b"hof\n\n")
        check = verdict.checker("series in bilder")
        check(status == 0, f"status {status}, {out!r} {err!r}")
        check(os.path.isfile(os.path.join(pictures, "hof00.4")),
              "no film frame hof00.4 in ~/bitcam/bilder")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
