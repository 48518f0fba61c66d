#!/usr/bin/env python3
"""The console on a Latin-1 terminal (a locale that names ISO-8859-1): the programs' texts reach
it in Latin-1, and what is typed there, lines and keys, comes in as the characters typed. The
names on disk stay UTF-8.

Usage: charsets.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402
import program_runs  # noqa: E402  on the path that hostrun puts it on

LOCALE = "de_DE.ISO-8859-1"
LATIN1 = "latin-1"


def make_locale(folder):
    """The Latin-1 locale in a folder of its own (LOCPATH), so the system's locales stay as
    they are. None when the system has no locale sources to make it from."""
    try:
        subprocess.run(["localedef", "-i", "de_DE", "-f", "ISO-8859-1",
                        os.path.join(folder, LOCALE)], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return {"LOCPATH": folder, "LANG": LOCALE, "LC_ALL": "", "LC_CTYPE": ""}


def heading_in_latin1(run):
    run.type("grau\n")
    return run.end() == 2, "grey2film did not stop at the missing series"


def typed_umlauts(run):
    run.wait_for_output("Datei")
    run.type("bär\n", LATIN1)  # a name with an umlaut, as a line
    run.wait_for_output("(H)alb")
    run.type("V\n")
    run.wait_for_key_mode()
    run.type("Ä", LATIN1)  # the key that turns the automatic mode on
    run.wait_for("two automatic pictures", lambda: os.path.exists(run.tree.picture("bär01.BMP")))
    run.type("Ö", LATIN1)
    run.type("E")
    run.wait_for_line_mode()
    run.type("\n")
    return run.end() == 0, "capture did not end normally"


ROWS = [
    ("grey2film: the heading in Latin-1", ("grey2film", heading_in_latin1,
                                            "für Filme mit 4 Graustufen.".encode(LATIN1))),
    ("capture: a name and the key Ä typed in Latin-1", ("capture", typed_umlauts,
                                                        "Datei (max. 5 Zeichen) .: ".encode())),
]


def main():
    locales = tempfile.mkdtemp(prefix="charsets-locale-")
    try:
        env = make_locale(locales)
        if env is None:
            print("SKIP: localedef cannot make", LOCALE, "(the package locales is missing)")
            sys.exit(program_runs.SKIP_STATUS)

        def check(row, binaries, screen, scratch, check_that):
            program, steps, shown = row
            tree = hostrun.Tree(os.path.join(scratch, "tree"))
            run = hostrun.TerminalRun(binaries[program], tree, screen.display, env=env)
            try:
                ok, message = steps(run)
                output = run.raw_output()
                check_that(ok, f"{message}; terminal: {output!r}")
                check_that(shown in output, f"{shown!r} not in {output!r}")
                check_that(b"\xc3" not in output, f"UTF-8 reached the terminal: {output!r}")
            finally:
                run.close()

        hostrun.check_rows("charsets-", ROWS, check)
    finally:
        shutil.rmtree(locales, ignore_errors=True)


if __name__ == "__main__":
    main()
