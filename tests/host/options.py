#!/usr/bin/env python3
"""The command line of the four programs: --help (also -h) and --version print and end with 0, anything
else is refused with a one-line message and 2, its control bytes shown as glyphs. An answer that
cannot be written ends with 1 and says so on standard error. Each run keeps its standard input open, so a
program that began its dialogue instead (and opened its window after it) would hang there.

Usage: options.py VERSION CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

HELP, VERSION, WRONG = 0, 0, 2
USAGE = "Usage: bitcam-NAME [-h | --help | --version]"


def rows(version):
    # (arguments, status, stream, first line); NAME stands for the program's name.
    return [
        (["--help"], HELP, "stdout", USAGE),
        (["-h"], HELP, "stdout", USAGE),
        (["--version"], VERSION, "stdout", f"NAME {version}"),
        (["--help", "--version"], HELP, "stdout", USAGE),
        (["-x"], WRONG, "stderr", 'NAME: unknown argument "-x" (help: NAME --help)'),
        (["bild"], WRONG, "stderr", 'NAME: unknown argument "bild" (help: NAME --help)'),
        (["--version", "x"], WRONG, "stderr", 'NAME: unknown argument "x" (help: NAME --help)'),
        ([""], WRONG, "stderr", 'NAME: unknown argument "" (help: NAME --help)'),
        # An escape that would set the terminal's title and a bell, shown as their glyphs.
        (["a\x1b]0;T\x07b"], WRONG, "stderr",
         'NAME: unknown argument "a←]0;T•b" (help: NAME --help)'),
        (["--screen=tv"], WRONG, "stderr",
         'NAME: unknown screen "--screen=tv" (window or terminal)'),
        (["--screen=window", "--version"], VERSION, "stdout", f"NAME {version}"),
    ]


# An answer that cannot be written: (arguments, the stream that fails, how, status, the line on
# standard error); a full disk is /dev/full, a closed stream is closed before the program starts.
UNWRITTEN = [
    (["--help"], 1, "full", 1, "NAME: write error: No space left on device"),
    (["--version"], 1, "full", 1, "NAME: write error: No space left on device"),
    (["--help"], 1, "closed", 1, "NAME: write error: Bad file descriptor"),
    (["--version"], 1, "closed", 1, "NAME: write error: Bad file descriptor"),
    (["-x"], 2, "full", WRONG, ""),
]


def check(program, binary, row, check_that):
    arguments, status, stream, first_line = row
    expected = first_line.replace("NAME", program)
    with subprocess.Popen([binary, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as process:
        try:
            out, err = process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            raise hostrun.RunFailed("did not end: it began its dialogue")
    texts = {"stdout": out.decode(), "stderr": err.decode()}
    other = "stderr" if stream == "stdout" else "stdout"
    check_that(process.returncode == status, f"status {process.returncode}, expected {status}")
    check_that(texts[stream].split("\n")[0] == expected,
               f"{stream} begins {texts[stream][:80]!r}, expected {expected!r}")
    check_that(texts[other] == "", f"{other} holds {texts[other]!r}")
    if status == WRONG:
        check_that(texts[stream].count("\n") == 1, "the message is not one line")
    if arguments == ["--help"]:
        check_that(f"man bitcam-{program}" in texts[stream], "the help names no man page")


def check_unwritten(binary, row, check_that):
    arguments, fd, how, status, line = row
    program = os.path.basename(binary)
    with open(os.devnull if how == "closed" else "/dev/full", "wb") as sink:
        def prepare():
            if how == "closed":
                os.close(fd)
            else:
                os.dup2(sink.fileno(), fd)
        done = subprocess.run([binary, *arguments], stdin=subprocess.PIPE, capture_output=True,
                              preexec_fn=prepare, env=dict(os.environ, LC_ALL="C"), timeout=10)
    check_that(done.returncode == status, f"status {done.returncode}, expected {status}")
    if line:
        expected = line.replace("NAME", program) + "\n"
        check_that(done.stderr.decode() == expected, f"stderr {done.stderr!r}, not {expected!r}")


def main():
    version = sys.argv[1]
    binaries = dict(zip(hostrun.PROGRAMS, map(os.path.abspath, sys.argv[2:6])))
    verdict = hostrun.Verdict()
    for program, binary in binaries.items():
        for row in rows(version):
            name = f"{program} {row[0]}"
            verdict.run(lambda: check(program, binary, row, verdict.checker(name)), name)
        for row in UNWRITTEN:
            name = f"{program} {row[0]}, its stream {row[1]} {row[2]}"
            verdict.run(lambda: check_unwritten(binary, row, verdict.checker(name)), name)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
