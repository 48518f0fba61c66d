#!/usr/bin/env python3
"""The bitcam command: it lists the programs, refuses an unknown one, and starts a program in
~/bitcam/work beside ~/bitcam/bilder, making both folders when they are missing.

Usage: launcher.py BITCAM"""
import os
import shutil
import subprocess
import sys
import tempfile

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
    failures = []

    def check(row, ok, message):
        if not ok:
            failures.append(f"{row}: {message}")

    try:
        for args in ([], ["--help"]):
            status, out, _ = run(bitcam, scratch, args)
            check(args, status == 0 and out.startswith("Usage: bitcam PROGRAM"),
                  f"status {status}, output {out!r}")
            check(args, all(f"  {name} " in out
                            for name in ("capture", "grey2bmp", "grey2film", "player")),
                  f"the four programs are not all listed: {out!r}")
        check("bitcam alone", not os.path.exists(work), "made the folders")

        status, _, err = run(bitcam, scratch, ["camera"])
        check("unknown program", status == 2 and "bitcam --help" in err,
              f"status {status}, message {err!r}")

        # A missing series is "file not found" only where ../bilder exists beside the program's
        # current folder: so the folders were made and the program runs in work/.
        status, out, _ = run(bitcam, scratch, ["grey2film"], b"hof\n")
        check("fresh home", os.path.isdir(work) and os.path.isdir(pictures),
              "work/ and bilder/ were not made")
        check("fresh home", status == 2 and "Runtime error 002 at open ..\\bilder\\hof00.3." in out,
              f"status {status}, output {out!r}")

        with open(os.path.join(pictures, "hof00.3"), "wb") as series:
            series.write(bytes(SERIES))
        status, out, err = run(bitcam, scratch, ["grey2film"], b"hof\n\n")
        check("series in bilder", status == 0, f"status {status}, {out!r} {err!r}")
        check("series in bilder", os.path.isfile(os.path.join(pictures, "hof00.4")),
              "no film frame hof00.4 in ~/bitcam/bilder")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print("OK")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
