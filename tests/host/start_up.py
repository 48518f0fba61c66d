#!/usr/bin/env python3
"""What a program meets at its start never ends it before its first question: a file size limit
(which a sound library's shared memory outgrows) and closed standard descriptors (a closed
input is ended input: 255 at the first question, never a wait). A store that meets the limit
stops with the full disk's 101.

Usage: start_up.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import resource
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

FIRST_QUESTION = {
    "capture": "Datei (max. 5 Zeichen) .: ",
    "grey2bmp": "von welchen Dateien (NAME ohne Nummer): ",
    "grey2film": "von welchen Dateien (NAME ohne Nummer): ",
    "player": "Datei .................: ",
}
LIMIT_BYTES = 10000 * 1024  # ulimit -f 10000


def start(binary, tree, closed=(), limit_bytes=None, piped=b"", display=None):
    """Runs binary in the tree with the descriptors in closed closed and a file size limit;
    returns its status, standard output and standard error."""
    def prepare():
        if limit_bytes is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))
        for fd in closed:
            os.close(fd)
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if display:
        environment["DISPLAY"] = display
    try:
        done = subprocess.run([binary], cwd=tree.work, input=piped, capture_output=True,
                              env=environment, preexec_fn=prepare, timeout=20)
    except subprocess.TimeoutExpired:
        raise hostrun.RunFailed("did not end: it waits for input that can never come")
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def check_first_question(program, binary, tree, check, **how):
    status, out, err = start(binary, tree, **how)
    check(status == hostrun.BREAK_STATUS, f"status {status}, not 255; stderr {err!r}")
    if 1 not in how.get("closed", ()):
        check(out.endswith(FIRST_QUESTION[program]), f"output ends {out[-60:]!r}")
    # capture names the camera it uses in one line; nothing else goes to standard error.
    camera_line = program == "capture" and err.startswith(("capture: the simulated camera",
                                                            "capture: the camera on "))
    check(err == "" or (camera_line and err.count("\n") == 1), f"standard error holds {err!r}")


def check_store_at_limit(binary, tree, display, check):
    status, out, err = start(binary, tree, limit_bytes=4096, piped=b"\nV\n ", display=display)
    check(status == 101, f"status {status}, not 101; stderr {err!r}")
    check(out.endswith("Runtime error 101 at storePicture ..\\bilder\\bild00.BMP.\n"),
          f"output ends {out[-80:]!r}")
    check("File too large" in err, f"standard error gives no reason: {err!r}")
    check(tree.pictures() == ["bild00.BMP"] and len(tree.read("bild00.BMP")) == 4096,
          f"pictures {tree.pictures()}: not bild00.BMP cut at the limit")


def main():
    binaries = dict(zip(hostrun.PROGRAMS, map(os.path.abspath, sys.argv[1:5])))
    scratch = hostrun.tempfile.mkdtemp(prefix="start-up-")
    verdict = hostrun.Verdict()
    ways = [("a file size limit of 10000 blocks", {"limit_bytes": LIMIT_BYTES}),
            ("standard input closed", {"closed": (0,)}),
            ("descriptors 0, 1 and 2 closed", {"closed": (0, 1, 2)})]
    try:
        for program, binary in binaries.items():
            for way, how in ways:
                name = f"{program}: {way}"
                tree = hostrun.Tree(os.path.join(scratch, "tree"))
                verdict.run(lambda: check_first_question(program, binary, tree,
                                                         verdict.checker(name), **how), name)
        name = "capture: a store that meets the file size limit"
        if hostrun.shutil.which("Xvfb"):
            screen = hostrun.XServer()
            try:
                tree = hostrun.Tree(os.path.join(scratch, "tree"))
                verdict.run(lambda: check_store_at_limit(binaries["capture"], tree,
                                                         screen.display, verdict.checker(name)),
                            name)
            finally:
                screen.close()
        else:
            print(f"SKIP: {name}: Xvfb is not installed (scripts/setup-debian installs it)")
    finally:
        hostrun.shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
